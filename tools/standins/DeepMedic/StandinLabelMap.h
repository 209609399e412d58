#pragma once
// A cheap stand-in for a tumour segmentation: an intensity rule on the FLAIR and T1-Gd images.
#include <string>
#include <vector>

namespace standin {

// ITK's automatic IO registration is off in this project; the stand-ins only need NIfTI.
void registerNiftiFormat();

// Writes a label map with the labels 0, 1, 2 and 4 on the grid and header of the first readable image.
// `images` lists T1, T1-Gd, T2 and FLAIR in this order; an empty or unreadable entry falls back to the first
// readable image, and with fewer than four entries the first one stands for every modality. Brain voxels
// (FLAIR > 0) brighter than the brain's mean FLAIR plus `tumourSigmas` standard deviations form the tumour
// (the top 15% when none is that bright); within it, bright T1-Gd (top 30%) is label 4, dark T1-Gd
// (bottom 30%) label 1 and the rest label 2. An image whose geometry is not finite fails the call.
bool writeTumourLabelMap(const std::vector<std::string>& images, const std::string& output, double tumourSigmas,
                         std::string& error);

}  // namespace standin
