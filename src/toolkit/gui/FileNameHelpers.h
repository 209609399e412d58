#pragma once
// File-name helpers of the GUI: the NIfTI default extension and the modality guess.
#include <string>

#include "ImageModality.h"

namespace norvid {

// The name with ".nii.gz" appended when it has no extension; any extension is kept as it is.
std::string ensureNiftiExtension(const std::string& fileName);

// Modality guessed from the lower-cased last component of the path (extension included), by the
// first matching rule. A path that names nothing gives QUILLON::DEF.
QUILLON::ImageModalityType GuessImageType(const std::string& fileName);

}  // namespace norvid
