/*
 * Gathers the findings of a run as finished comma-separated lines, in the order of the calls, so
 * that print only has to put the headings in front.
 */
#include "InferenceReports.h"

namespace halvo {

// Repeated calls are not merged: the same pair added twice gives two lines.
void InferenceReports::addMissingModality(const std::string& subject, const std::string& modality) {
  m_missingModalities += subject + "," + modality + "\n";
}

void InferenceReports::addProblem(const std::string& subject, const std::string& application,
                                  const std::string& algorithm) {
  m_problems += subject + "," + application + "," + algorithm + "\n";
}

// Printing leaves the texts in place, so a second call would write them again.
void InferenceReports::print(std::ostream& err) const {
  if (!m_missingModalities.empty()) {
    err << "\nThe following subjects did not have all the 4 structural modalities to proceed with "
           "preprocessing:\nSubjectID,Modality\n"
        << m_missingModalities;
  }
  if (!m_problems.empty()) {
    err << "\nThe following subjects were problematic:\nSubjectID,Application,Algorithm\n" << m_problems;
  }
  err.flush();
}

}  // namespace halvo
