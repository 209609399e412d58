#pragma once
// Small NIfTI fixtures written by the tests: a subject's four structural images and label maps.
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace inferencetest {

struct Grid {
  std::array<unsigned, 3> size{20, 20, 10};
  std::array<double, 3> spacing{1.0, 1.0, 1.0};
  std::array<double, 3> origin{0.0, 0.0, 0.0};
};

// The four images of a subject named prefix + ending, for the endings of T1, T1-Gd, T2 and FLAIR in this order
// (an empty ending skips that image). A bright FLAIR blob with a T1-Gd rise from its core outwards gives the
// stand-ins' rule all three tumour labels.
void writeSubjectImages(const std::string& folder, const std::string& prefix, const std::vector<std::string>& endings,
                        const Grid& grid = Grid());
// The usual four endings of the prepared data tree.
std::vector<std::string> preparedEndings();

void writeLabelMap(const std::string& path, const Grid& grid,
                   const std::function<unsigned(unsigned, unsigned, unsigned)>& label);
std::set<unsigned> labelValues(const std::string& path);
unsigned labelAt(const std::string& path, unsigned x, unsigned y, unsigned z);
Grid gridOf(const std::string& path);

}  // namespace inferencetest
