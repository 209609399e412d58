#pragma once
// Keeping a NIfTI file's placement on an image written from it. ITK reads one of the two transforms a
// NIfTI header holds (the qform when both are set) and writes that one into both, so a saved image or mask
// of a file whose sform and qform disagree would no longer overlay its source in tools that place files by
// the sform. The written header takes the source's qform and sform, codes and matrices, and qfac.
#include <string>

// Rewrites the geometry of `written` (a NIfTI-1 file just written, plain or gzip-compressed) with that of
// `source` when `source` is a NIfTI file of the same three axis lengths; otherwise leaves it alone. The
// file is replaced whole (temporary name, then rename). False, with `reason`, when the rewrite failed; the
// file written before is then unchanged.
bool KeepNiftiPlacement(const std::string& source, const std::string& written, std::string* reason = nullptr);
