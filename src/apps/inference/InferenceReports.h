#pragma once
// The two reports an inference run collects and prints at its end.
#include <ostream>
#include <string>

namespace halvo {

class InferenceReports {
 public:
  // modality is one of "t1ce", "t1", "t2", "flair".
  void addMissingModality(const std::string& subject, const std::string& modality);
  // application is "inference" (with the architecture as listed) or "fusion" (with the method).
  void addProblem(const std::string& subject, const std::string& application, const std::string& algorithm);

  // A result file of this program could not be written (its message is already out): the run fails.
  void noteFailedWrite() { m_writeFailed = true; }
  bool writeFailed() const { return m_writeFailed; }

  const std::string& missingModalities() const { return m_missingModalities; }
  const std::string& problems() const { return m_problems; }

  // Writes the non-empty reports with their headings.
  void print(std::ostream& err) const;

 private:
  std::string m_missingModalities;
  std::string m_problems;
  bool m_writeFailed = false;
};

}  // namespace halvo
