#pragma once
// Modality codes of a loaded image and their display names (the items of every modality choice).

namespace QUILLON {

enum ImageModalityType {
  DEF = 0,
  T1,
  T1Gd,
  T2,
  FLAIR,
  DTI_AX,
  DTI_FA,
  DTI_RAD,
  DTI_TR,
  PERFUSION,
  DTI,
  REC,
  PP,
  CT,
  PET,
  pSR,
  PH,
  RCBV,
  SEG,
  ATLAS,
  PARAMS,
  SUDOID,
  NEAR,
  FAR,
  FFDM,
  FEAT
};

// Number of codes (0 to 25).
inline constexpr int ImageModalityCount = 26;

// Display names indexed by ImageModalityType, each in a fixed 15-character slot.
inline constexpr char ImageModalityString[ImageModalityCount][15] = {
    "DEF", "T1",  "T1Gd", "T2", "FLAIR", "DTI_AX", "DTI_FA", "DTI_RAD", "DTI_TR", "PERFUSION", "DTI", "REC",  "PP",
    "CT",  "PET", "pSR",  "PH", "RCBV",  "SEG",    "ATLAS",  "PARAMS",  "SUDOID", "NEAR",      "FAR", "FFDM", "FEAT"};

}  // namespace QUILLON

using QUILLON::ImageModalityString;
