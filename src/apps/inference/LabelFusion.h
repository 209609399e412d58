#pragma once
// Gathers a subject's label maps in its SegmentationsForQC folder and fuses them once per fusion method.
#include <string>

#include "InferenceReports.h"
#include "InstallationPaths.h"
#include "RunSettings.h"

namespace halvo {

// The label values every fused map is made of.
inline constexpr const char* kFusionClasses = "0,1,2,4";

std::string fusedLabelMapPath(const RunSettings& settings, const std::string& subject, const std::string& method);
std::string fusionCommand(const InstallationPaths& paths, const std::string& inputs, const std::string& method,
                          const std::string& output);

// Moves the subject's label maps ("_seg.nii.gz", not "final") into SegmentationsForQC, removes the DeepMedic
// output folder, and runs the fusion tool for every method. Only whole maps are moved, fused, or taken as a
// fused result; a damaged one is named and removed. When a map cannot be moved (the write failed), no method
// runs for the subject and each is reported. Does nothing when the framework interpreter or the fusion tool is
// not installed.
void fuseSubjectLabelMaps(const RunSettings& settings, const InstallationPaths& paths, const std::string& subject,
                          InferenceReports& reports);

}  // namespace halvo
