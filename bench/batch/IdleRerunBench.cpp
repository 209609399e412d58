// The rerun of cohortprep over a cohort that is already prepared, on BraTS-sized images (240x240x155): what
// a rerun after a killed or finished cluster job costs when nothing is left to do. Beside it, the
// whole-image checks such a rerun makes of every prepared image, against one full read (inflate) of each.
//
// The goal of the completeness check: the checks of all prepared images at most 1/100 of reading them once.
//
//   quillon_idle_rerun_bench [subjects] [repetitions]   (defaults 50 and 5)
//
// One subject is generated and prepared for real; the others are copies of it under their own names, so
// that the set-up takes seconds, not a pipeline run per subject.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PathUtils.h"
#include "ShellQuote.h"
#include "WholeImageFile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kEndings[] = {"_brain_t1ce.nii.gz", "_brain_t1.nii.gz", "_brain_t2.nii.gz", "_brain_flair.nii.gz"};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

template <typename F>
double seconds(F work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int run(const std::string& command) {
  return std::system((command + " > /dev/null").c_str());
}

// Inflates the whole file; false when it is not a complete gzip stream.
bool readWhole(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file)
    return false;
  static char buffer[1 << 20];
  int got = 0;
  while ((got = gzread(file, buffer, sizeof(buffer))) > 0) {
  }
  return gzclose(file) == Z_OK && got == 0;
}

std::string subjectId(int n) {
  char id[16];
  std::snprintf(id, sizeof(id), "S%04d", n);
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  const int subjects = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string bin = norvid::getExecutablePath();
  const std::string work = fs::temp_directory_path().string() + "/quillon_idle_rerun_bench";
  fs::remove_all(work);
  fs::create_directories(work);
  using norvid::shellQuote;

  // One real subject, prepared by the pipeline stand-in.
  if (run(shellQuote(bin + "/make_sample_cohort") + " -o " + shellQuote(work + "/in") + " -n 1") != 0 ||
      run(shellQuote(bin + "/cohortprep") + " -i " + shellQuote(work + "/in/cohort.csv") + " -o " +
          shellQuote(work + "/out")) != 0) {
    std::fprintf(stderr, "could not prepare the first subject in %s\n", work.c_str());
    return 1;
  }
  // The others: the same images under their own identifiers, all rows naming the same inputs.
  std::string csv;
  {
    const std::string text = [&] {
      std::FILE* f = std::fopen((work + "/in/cohort.csv").c_str(), "rb");
      std::string t;
      for (int c; (c = std::fgetc(f)) != EOF;)
        t += static_cast<char>(c);
      std::fclose(f);
      return t;
    }();
    const std::size_t headerEnd = text.find('\n') + 1;
    const std::string row = text.substr(text.find(',', headerEnd));
    csv = text.substr(0, headerEnd);
    const std::string qc0 = work + "/out/DataForQC/Subject001", halvo0 = work + "/out/DataForHalvo/Subject001";
    for (int n = 1; n <= subjects; ++n) {
      const std::string id = subjectId(n);
      csv += id + row;
      fs::copy(qc0, work + "/out/DataForQC/" + id, fs::copy_options::recursive);
      fs::create_directories(work + "/out/DataForHalvo/" + id);
      for (const char* ending : kEndings)
        fs::copy_file(halvo0 + "/Subject001" + ending, work + "/out/DataForHalvo/" + id + "/" + id + ending);
    }
    std::FILE* f = std::fopen((work + "/cohort.csv").c_str(), "wb");
    std::fputs(csv.c_str(), f);
    std::fclose(f);
  }
  std::vector<std::string> images;
  for (int n = 1; n <= subjects; ++n) {
    for (const char* ending : kEndings)
      images.push_back(work + "/out/DataForHalvo/" + subjectId(n) + "/" + subjectId(n) + ending);
  }

  const std::string rerun =
      shellQuote(bin + "/cohortprep") + " -i " + shellQuote(work + "/cohort.csv") + " -o " + shellQuote(work + "/out");
  std::vector<double> rerunTimes, checkTimes, readTimes;
  bool whole = true;
  for (int r = 0; r < repetitions; ++r) {
    rerunTimes.push_back(seconds([&] { whole = run(rerun) == 0 && whole; }));
    checkTimes.push_back(seconds([&] {
      for (const std::string& image : images)
        whole = norvid::isWholeImageFile(image) && whole;
    }));
    readTimes.push_back(seconds([&] {
      for (const std::string& image : images)
        whole = readWhole(image) && whole;
    }));
  }
  std::printf("%d subjects, %zu prepared images of 240x240x155, %d repetitions (medians, wall-clock seconds)\n",
              subjects, images.size(), repetitions);
  std::printf("idle rerun of cohortprep      %10.4f\n", median(rerunTimes));
  std::printf("whole-image checks, all       %10.4f\n", median(checkTimes));
  std::printf("full read of every image      %10.4f\n", median(readTimes));
  std::printf("checks / full read            %10.5f   (goal: at most 0.01)\n", median(checkTimes) / median(readTimes));
  if (!whole)
    std::printf("note: a run or a check failed; the figures do not describe an idle rerun\n");
  fs::remove_all(work);
  return 0;
}
