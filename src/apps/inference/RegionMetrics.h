#pragma once
// Agreement of a predicted tumour label map with the ground truth, region by region.
//
// Labels: 1 is "NET", 2 is "ED", 4 is "ET"; "TC" is labels 1 and 4, "WT" labels 1, 2 and 4. Any other
// non-zero value belongs to no region and counts like background.
#include <map>
#include <string>
#include <vector>

#include "ImageTypes.h"

namespace halvo {

using MetricValues = std::map<std::string, double>;         // metric name -> value
using RegionMetrics = std::map<std::string, MetricValues>;  // "ED", "ET", "NET", "TC", "WT" -> metrics

// For every region: "Overlap", "Jaccard", "Dice", "VolumeSimilarity", "FalseNegativeError",
// "FalsePositiveError" (ITK's label-overlap measures, the truth as source), "Sensitivity", "Specificity",
// "Accuracy", "Precision" (single precision) and "Hausdorff95" (from the Hausdorff95 program; 0 when both
// sides are empty, the voxel diagonal when one is; absent when the program is not installed or its step
// could not run). Messages go to standard error. The two maps must share one voxel grid; ITK's
// exceptions for maps that do not reach the caller.
RegionMetrics computeRegionMetrics(const ImageTypeUInt3D::Pointer& truth, const ImageTypeUInt3D::Pointer& prediction);
// Regions whose Hausdorff step could not run (no temporary folder, a mask not written, the program failed
// or printed no finite number), each with the reason.
using RegionErrors = std::map<std::string, std::string>;

// The same with the Hausdorff step left out when `withHausdorff` is false (nothing printed for it). A region
// whose step could not run has no "Hausdorff95": never a made-up distance. Its reason goes into
// `hausdorffErrors` when given, else to standard error.
RegionMetrics computeRegionMetrics(const ImageTypeUInt3D::Pointer& truth, const ImageTypeUInt3D::Pointer& prediction,
                                   bool withHausdorff, RegionErrors* hausdorffErrors = nullptr);

// Masks (1 where the voxel has the value, 0 elsewhere) by voxel value, made in one pass. With `values`
// given, only masks of those values that occur are made.
std::map<unsigned int, ImageTypeUInt3D::Pointer> getUniqueLabelValues(const ImageTypeUInt3D::Pointer& labelMap,
                                                                      const std::vector<unsigned int>& values = {});
// The distinct voxel values in order of first occurrence, or ascending when `ascending` is set.
std::vector<unsigned int> getDistinctValues(const ImageTypeUInt3D::Pointer& image, bool ascending);
// A new zero-filled image with the reference's regions, spacing, origin and direction.
ImageTypeUInt3D::Pointer createImageLike(const ImageTypeUInt3D::Pointer& reference);
// "Sensitivity", "Specificity", "Accuracy" and "Precision" of the prediction mask against the truth mask
// (value 1 positive). Throws itk::ExceptionObject when the two differ in size.
std::map<std::string, float> computeBinaryAgreement(const ImageTypeUInt3D::Pointer& truthMask,
                                                    const ImageTypeUInt3D::Pointer& predictionMask);

// Where the Hausdorff95 program lies: beside the running program, else in "../hausdorff95/" from there;
// empty when neither exists.
std::string findHausdorffProgram();

}  // namespace halvo
