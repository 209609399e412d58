/*
 * Prepares the files and the program tree that tests of fullrun work on. The two writers put down
 * a tiny image and a cohort table. A RecorderInstallation copies the real fullrun and puts one
 * recorder program under the names of its siblings, and run() then starts fullrun with a log path
 * in the environment and hands back the calls read from that log.
 */
#include "FullRunTestSupport.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace fullruntest {

namespace fs = std::filesystem;

namespace {

// The target's folder is made first because copy_file does not create it. The mode is replaced,
// not added to, so the copy ends as rwxr-x--- whatever the source had.
void copyExecutable(const std::string& from, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, fs::perm_options::replace);
}

}  // namespace

void writeOneVoxelImage(const std::string& path, bool cutShort) {
  // 348 header bytes, 4 bytes that stay zero and 1 voxel make 353. The voxel therefore sits at
  // index 352, the value also stored as the data offset.
  char bytes[353] = {};
  const std::int32_t headerSize = 348;
  const std::int16_t dims[8] = {3, 1, 1, 1, 1, 1, 1, 1};
  const std::int16_t datatype = 2, bitpix = 8;
  const float offset = 352;
  std::memcpy(bytes, &headerSize, 4);
  std::memcpy(bytes + 40, dims, sizeof(dims));
  std::memcpy(bytes + 70, &datatype, 2);
  std::memcpy(bytes + 72, &bitpix, 2);
  std::memcpy(bytes + 108, &offset, 4);
  // Four bytes are copied so that the terminating zero goes along.
  std::memcpy(bytes + 344, "n+1", 4);
  bytes[352] = 1;
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary).write(bytes, cutShort ? 100 : static_cast<std::streamsize>(sizeof(bytes)));
}

void writeRecorderCohort(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << "PatientID,T1,T1GD,T2,FLAIR\nrec,t1,t1gd,t2,flair\n";
}

std::vector<Call> readCalls(const std::string& logFile) {
  return testsupport::readStandinCalls(logFile);
}

RecorderInstallation::RecorderInstallation(const std::vector<std::string>& architectures) {
  const fs::path root = fs::path(m_dir.path()) / "site.exe tree 'q'";
  fs::create_directories(root / "bin");
  fs::create_directories(root / "data" / "halvo");
  for (const std::string& name : architectures)
    fs::create_directories(root / "data" / "halvo" / name);
  // The running program sees its folder with links resolved.
  m_root = fs::canonical(root).string();
  const std::string recorder = testsupport::binPath("fullrun_child_recorder");
  // bin() is built from m_root, so the copies can only start once m_root is set.
  copyExecutable(testsupport::binPath("fullrun"), bin() + "fullrun");
  copyExecutable(recorder, bin() + "cohortprep");
  copyExecutable(recorder, bin() + "Halvo_CLI");
  copyExecutable(recorder, bin() + "OpenFederatedLearning/venv/bin/python");
}

testsupport::ProcessResult RecorderInstallation::run(const std::vector<std::string>& args, std::vector<Call>& calls,
                                                     std::map<std::string, std::string> env) const {
  const std::string log = m_dir / "calls.log";
  // Without this a second run would also report the calls of the first.
  testsupport::removeAll(log);
  env["QUILLON_STANDIN_LOG"] = log;
  const testsupport::ProcessResult result = testsupport::runProgram(program(), args, env, m_dir.path());
  calls = readCalls(log);
  return result;
}

}  // namespace fullruntest
