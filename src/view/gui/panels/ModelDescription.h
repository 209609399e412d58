#pragma once
// One entry of an architecture folder as the model catalogues show it. An entry that is not a
// readable YAML mapping with the three text values (a sub-folder, a weights file, a broken
// description) gives "N.A." for every field it cannot supply; each problem is written to the log.
#include <string>

struct ModelDescription {
  std::string subjects;
  std::string timestamp;
  std::string architecture;

  // Reads the YAML description at `path`; never throws.
  static ModelDescription read(const std::string& path);
};
