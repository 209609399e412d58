// The image view manager: conversion, reslice transform, cursor and slice updates, links, time points,
// drawn-voxel lists and point placement.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkPointData.h>

#include <memory>

#include "Landmarks.h"
#include "SlicerManager.h"
#include "ViewerTestSupport.h"
#include "ViewerVoxelBuffers.h"

using namespace viewertest;

// Lets a QVariant hold these types, which is how QSignalSpy stores arguments and how the tests
// read them back with value<>().
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(VectorDouble)

namespace {

// Gives each voxel its own value while x and y stay below 100, so a swapped axis shows: (10, 20,
// 5) holds 10 + 2000 + 50000 = 52010, which a float holds exactly.
float ramp(int x, int y, int z) {
  return static_cast<float>(x + 100 * y + 10000 * z);
}

// Three different sizes, and a z spacing unlike the others; the voxel centres reach from 0 to (58,
// 78, 33).
ImageTypeFloat3D::Pointer rampImage() {
  return makeImage({30, 40, 12}, {2, 2, 3}, {0, 0, 0}, ramp);
}

// Only the side effect counts: the types are registered by name during static initialisation,
// before a test makes its first spy.
const bool kRegistered = [] {
  qRegisterMetaType<std::string>("std::string");
  qRegisterMetaType<VectorDouble>("VectorDouble");
  return true;
}();

// A time series of the size given, voxel (x, y, z) of time point t holding value(x, y, z, t).
template <typename Value>
ImageTypeFloat4D::Pointer makeSeries(int sx, int sy, int sz, int st, Value value) {
  // Spacing, origin and direction stay at ITK's defaults; a test that needs others sets them on
  // the result.
  auto series = ImageTypeFloat4D::New();
  ImageTypeFloat4D::RegionType region;
  region.SetSize({{static_cast<itk::SizeValueType>(sx), static_cast<itk::SizeValueType>(sy),
                   static_cast<itk::SizeValueType>(sz), static_cast<itk::SizeValueType>(st)}});
  series->SetRegions(region);
  series->Allocate();
  for (int t = 0; t < st; ++t)
    for (int z = 0; z < sz; ++z)
      for (int y = 0; y < sy; ++y)
        for (int x = 0; x < sx; ++x)
          series->SetPixel({{x, y, z, t}}, value(x, y, z, t));
  return series;
}

// Sets the position on one view only. The tests then call UpdateViews, UpdateLinked or
// UpdateInfoOnCursorPosition themselves, to check each effect apart.
void placeCursor(SlicerManager& manager, int view, double x, double y, double z) {
  manager.GetSlicer(view)->SetCurrentPosition(x, y, z);
}

}  // namespace

TEST(SlicerManagerConversion, KeepsOriginSpacingExtentAndValues) {
  auto image = makeImage({7, 5, 4}, {0.5, 1.25, 3}, {-10, 20.5, 3}, ramp);
  SlicerManager manager(3, nullptr, nullptr, nullptr);
  manager.SetImage(image);
  vtkImageData* data = manager.GetImage();
  int* extent = data->GetExtent();
  // An extent holds the first and last index, so 7 voxels along x end at 6.
  EXPECT_EQ(extent[1], 6);
  EXPECT_EQ(extent[3], 4);
  EXPECT_EQ(extent[5], 3);
  EXPECT_DOUBLE_EQ(data->GetSpacing()[1], 1.25);
  EXPECT_DOUBLE_EQ(data->GetOrigin()[0], -10);
  EXPECT_DOUBLE_EQ(data->GetOrigin()[1], 20.5);
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        ASSERT_FLOAT_EQ(data->GetScalarComponentAsFloat(x, y, z, 0), ramp(x, y, z));
  // The same object, not an equal one: the view must share the manager's data.
  EXPECT_EQ(manager.GetSlicer(1)->GetImage(), data);
}

// The views show the image's voxels without a copy of their own: whichever side is let go of first, the
// other still reads the right values (a freed buffer of this size is unmapped, so a read would crash).
TEST(SlicerManagerConversion, ShownVoxelsOutliveTheImageTheManagerAndATimePointChange) {
  const auto value = [](int x, int y, int z) { return static_cast<float>(x + 7 * y + 1000 * z); };
  auto image = makeImage({200, 150, 20}, {1, 1, 1}, {0, 0, 0}, value);
  auto manager = std::make_unique<SlicerManager>(3, nullptr, nullptr, nullptr);
  manager->SetImage(image);
  // This reference keeps the VTK object alive after the manager; whether its voxels live too is
  // what the reads below check.
  vtkSmartPointer<vtkImageData> shown = manager->GetImage();
  image = nullptr;
  manager.reset();
  // With the test's image pointer cleared and the manager gone, only `shown` can still hold the
  // buffer. The value here is 199 + 1043 + 19000 = 20242.
  EXPECT_FLOAT_EQ(shown->GetScalarComponentAsFloat(199, 149, 19, 0), value(199, 149, 19));
  EXPECT_FLOAT_EQ(shown->GetScalarComponentAsFloat(3, 2, 1, 0), value(3, 2, 1));

  // The other way round: the image stays whole when the shown data goes first.
  image = makeImage({200, 150, 20}, {1, 1, 1}, {0, 0, 0}, value);
  manager = std::make_unique<SlicerManager>(3, nullptr, nullptr, nullptr);
  manager->SetImage(image);
  manager.reset();
  shown = nullptr;
  EXPECT_FLOAT_EQ(image->GetPixel({{199, 149, 19}}), value(199, 149, 19));

  // A time point change puts new voxels under the same image object; data taken before keeps the old ones.
  auto series =
      makeSeries(200, 150, 20, 2, [&value](int x, int y, int z, int t) { return 100000.0f * t + value(x, y, z); });
  manager = std::make_unique<SlicerManager>(3, nullptr, nullptr, nullptr);
  manager->SetImage(series);
  // Held across the change of time point, so that the old voxels can be read after the manager has
  // gone.
  vtkSmartPointer<vtkImageData> firstTimePoint = manager->GetImage();
  manager->SetTimePoint(1);
  // Dropped before the read, so the manager has to keep the second time point's voxels alive by
  // itself: voxel (5, 6, 7) holds 107047 there and 7047 in the first.
  series = nullptr;
  EXPECT_FLOAT_EQ(manager->GetImage()->GetScalarComponentAsFloat(5, 6, 7, 0), 100000.0f + value(5, 6, 7));
  manager.reset();
  EXPECT_FLOAT_EQ(firstTimePoint->GetScalarComponentAsFloat(5, 6, 7, 0), value(5, 6, 7));
}

// A mask set up again (all images closed, a new first image) starts empty, whatever the last one held.
TEST(SlicerManagerConversion, ZeroScalarsAreZeroAndWritableAfterALabelledMask) {
  auto mask = vtkSmartPointer<vtkImageData>::New();
  mask->SetExtent(0, 199, 0, 149, 0, 19);
  // Both rounds use the same image object: the second one starts from scalars that hold the 3s
  // written by the first.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    viewervoxels::allocateZeroFloatScalars(mask);
    auto* scalars = vtkFloatArray::SafeDownCast(mask->GetPointData()->GetScalars());
    ASSERT_NE(scalars, nullptr);
    ASSERT_EQ(scalars->GetNumberOfTuples(), 200 * 150 * 20);
    float* voxels = scalars->GetPointer(0);
    for (vtkIdType i = 0; i < scalars->GetNumberOfTuples(); ++i)
      ASSERT_EQ(voxels[i], 0.0f) << i;
    // A stride of 997 marks 602 voxels spread over the whole buffer, which also shows that it can
    // be written to its end.
    for (vtkIdType i = 0; i < scalars->GetNumberOfTuples(); i += 997)
      voxels[i] = 3.0f;  // labels the next round must not show
  }
}

TEST(SlicerManagerConversion, TransformIsIdentityForIdentityDirectionAndRotatesAboutTheOrigin) {
  auto image = makeImage({4, 4, 4}, {1, 1, 1}, {10, 20, 30}, ramp);
  SlicerManager manager(1, nullptr, nullptr, nullptr);
  manager.SetImage(image);
  vtkMatrix4x4* m = manager.GetTransform()->GetMatrix();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(m->GetElement(i, j), i == j ? 1.0 : 0.0, 1e-4) << i << "," << j;

  // 90 degrees about z: rows (0 -1 0), (1 0 0), (0 0 1).
  ImageTypeFloat3D::DirectionType direction;
  direction.Fill(0);
  direction[0][1] = -1;
  direction[1][0] = 1;
  direction[2][2] = 1;
  image->SetDirection(direction);
  // The image is set again because the direction changed after the manager had taken it; the
  // matrix is then fetched anew.
  manager.SetImage(image);
  m = manager.GetTransform()->GetMatrix();
  const double origin[3] = {10, 20, 30};
  for (int i = 0; i < 3; ++i) {
    double rotated = 0;
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(m->GetElement(i, j), direction[i][j], 1e-9);
      rotated += direction[i][j] * origin[j];
    }
    // The translation is origin - R * origin, which leaves the origin where it is. Here R * (10,
    // 20, 30) = (-20, 10, 30), so the last column is (30, 10, 0).
    EXPECT_NEAR(m->GetElement(i, 3), origin[i] - rotated, 1e-4) << "row " << i;
  }
}

TEST(SlicerManagerViews, NoViewsGiveMinusOneWindowAndLevel) {
  SlicerManager manager(0, nullptr, nullptr, nullptr);
  EXPECT_EQ(manager.GetNumberOfSlicers(), 0);
  EXPECT_EQ(manager.GetColorWindow(), -1);
  EXPECT_EQ(manager.GetColorLevel(), -1);
}

TEST(SlicerManagerCursor, IndicesPlaceTheCursorAtPhysicalPositionsAndMoveEveryView) {
  ViewWindows windows;
  auto manager = showImage(rampImage(), windows);
  QSignalSpy position(manager.get(), &SlicerManager::UpdatePosition);
  // Voxel (10, 20, 5) at spacing (2, 2, 3) and origin 0 lies at (20, 40, 15).
  placeCursor(*manager, 0, 20, 40, 15);
  manager->UpdateViews(0);
  manager->UpdateInfoOnCursorPosition(0);
  // View 0 cuts along z, view 1 along y and view 2 along x, so one cursor gives slices 5, 20 and
  // 10.
  EXPECT_EQ(manager->GetSlicer(0)->GetSlice(), 5);
  EXPECT_EQ(manager->GetSlicer(1)->GetSlice(), 20);
  EXPECT_EQ(manager->GetSlicer(2)->GetSlice(), 10);
  EXPECT_TRUE(manager->GetSlicer(0)->IsCurrentView());
  EXPECT_FALSE(manager->GetSlicer(1)->IsCurrentView());
  EXPECT_DOUBLE_EQ(manager->GetSlicer(2)->GetCurrentPosition()[1], 40);
  ASSERT_EQ(position.count(), 1);
  const auto args = position.takeFirst();
  // Arguments 1 to 3 are the physical position, 4 to 6 the voxel and 7 the image value there,
  // 52010.
  EXPECT_DOUBLE_EQ(args[1].toDouble(), 20);
  EXPECT_DOUBLE_EQ(args[2].toDouble(), 40);
  EXPECT_DOUBLE_EQ(args[3].toDouble(), 15);
  EXPECT_DOUBLE_EQ(args[4].toDouble(), 10);
  EXPECT_DOUBLE_EQ(args[5].toDouble(), 20);
  EXPECT_DOUBLE_EQ(args[6].toDouble(), 5);
  EXPECT_DOUBLE_EQ(args[7].toDouble(), ramp(10, 20, 5));
}

TEST(SlicerManagerCursor, AFractionOutsideIsIgnoredByTheViewsWhileThePositionReportRounds) {
  ViewWindows windows;
  auto manager = showImage(rampImage(), windows);
  // Without a link, the count of zero link signals below would prove nothing.
  manager->AddLink("other");
  placeCursor(*manager, 0, 20, 40, 15);
  manager->UpdateViews(0);
  // The spies start after the first cursor is in place, so its signals are not counted.
  // UpdateSlice is overloaded, hence qOverload.
  QSignalSpy slices(manager.get(), qOverload<int, int>(&SlicerManager::UpdateSlice));
  QSignalSpy links(manager.get(), &SlicerManager::UpdateLinkManager);
  QSignalSpy position(manager.get(), &SlicerManager::UpdatePosition);
  placeCursor(*manager, 0, -0.6, 40, 15);  // 0.3 voxel before voxel 0 along x
  manager->UpdateViews(0);
  manager->UpdateLinked(0);
  manager->UpdateInfoOnCursorPosition(0);
  // Still the slice of the first cursor, x = 20: the position outside has moved no view.
  EXPECT_EQ(manager->GetSlicer(2)->GetSlice(), 10);
  EXPECT_EQ(slices.count(), 0);
  EXPECT_EQ(links.count(), 0);
  ASSERT_EQ(position.count(), 1);
  // -0.6 / 2 = -0.3 voxel, which the report rounds to voxel 0.
  EXPECT_DOUBLE_EQ(position.takeFirst()[4].toDouble(), 0);
}

TEST(SlicerManagerCursor, UpdateSliceEmitsOnlyOnChange) {
  ViewWindows windows;
  auto manager = showImage(rampImage(), windows);
  QSignalSpy slices(manager.get(), qOverload<int, int>(&SlicerManager::UpdateSlice));
  manager->GetSlicer(0)->SetSlice(0);
  manager->UpdateSlice(0);
  EXPECT_EQ(slices.count(), 0);  // the remembered slice starts at 0
  manager->GetSlicer(0)->SetSlice(3);
  manager->UpdateSlice(0);
  manager->UpdateSlice(0);
  // The first call at slice 3 reports it, the second finds it unchanged and stays silent.
  ASSERT_EQ(slices.count(), 1);
  EXPECT_EQ(slices[0][0].toInt(), 0);
  EXPECT_EQ(slices[0][1].toInt(), 3);
}

TEST(SlicerManagerLinks, AdjacentDuplicatesDropAndEveryLinkIsReportedInOrder) {
  ViewWindows windows;
  auto manager = showImage(rampImage(), windows);
  manager->AddLink("a");
  manager->AddLink("a");
  manager->AddLink("b");
  manager->AddLink("a");
  // Only a link equal to the one just before it is dropped, so the last "a", which follows "b",
  // stays.
  EXPECT_EQ(manager->GetLinks(), (std::vector<std::string>{"a", "b", "a"}));
  QSignalSpy links(manager.get(), &SlicerManager::UpdateLinkManager);
  placeCursor(*manager, 1, 20, 40, 15);
  manager->UpdateLinked(1);
  // One signal for each entry of the list, so "a" is reported twice. Argument 0 is the link, 1 the
  // view and 4 the z position.
  ASSERT_EQ(links.count(), 3);
  EXPECT_EQ(links[1][0].value<std::string>(), "b");
  EXPECT_EQ(links[1][1].toInt(), 1);
  EXPECT_DOUBLE_EQ(links[1][4].toDouble(), 15);
  // Removal takes out both entries of "a", not just the first.
  manager->RemoveLink("a");
  EXPECT_EQ(manager->GetLinks(), (std::vector<std::string>{"b"}));
}

TEST(SlicerManagerTimeSeries, ATimePointKeepsTheGeometryOfTheSeries) {
  auto series = makeSeries(5, 4, 3, 2, [](int x, int y, int z, int t) { return 1000.0f * t + ramp(x, y, z); });
  ImageTypeFloat4D::SpacingType spacing;
  spacing[0] = 1.5, spacing[1] = 2, spacing[2] = 2.5, spacing[3] = 1;
  series->SetSpacing(spacing);
  ImageTypeFloat4D::DirectionType direction;
  direction.SetIdentity();
  direction[0][0] = -1;  // a flipped x axis
  direction[1][1] = -1;
  series->SetDirection(direction);
  SlicerManager manager(3, nullptr, nullptr, nullptr);
  manager.SetImage(series);
  const auto first = manager.GetITKImage()->GetDirection();
  manager.SetTimePoint(1);
  // Compares with the direction at the first time point, not with the one given to the series.
  EXPECT_EQ(manager.GetITKImage()->GetDirection(), first);
  EXPECT_DOUBLE_EQ(manager.GetImage()->GetSpacing()[2], 2.5);
  // Voxel (2, 3, 1) of time point 1 holds 1000 + 2 + 300 + 10000 = 11302.
  EXPECT_FLOAT_EQ(manager.GetImage()->GetScalarComponentAsFloat(2, 3, 1, 0), 1000.0f + ramp(2, 3, 1));
  vtkMatrix4x4* m = manager.GetTransform()->GetMatrix();
  // Expected to be 1 although the series has -1 there, unlike the 3D image above, whose direction
  // appears in the matrix.
  EXPECT_NEAR(m->GetElement(0, 0), 1.0, 1e-9);
}

TEST(SlicerManagerDrawing, ActionAddedCarriesEveryRecordInOrderAndEmptyListsToo) {
  SlicerManager manager(1, nullptr, nullptr, nullptr);
  QSignalSpy actions(&manager, &SlicerManager::UpdateActionInMain);
  std::vector<PointVal> none;
  manager.ActionAdded(none);
  // The record of four -1 is one that IsOutside() recognises. It must keep its place between the
  // two others, not be filtered out.
  std::vector<PointVal> stroke = {{1, 2, 3, 4}, {-1, -1, -1, -1}, {5, 6, 7, 0}};
  manager.ActionAdded(stroke);
  // The empty list is sent too, as a signal of its own with an empty argument.
  ASSERT_EQ(actions.count(), 2);
  EXPECT_TRUE(actions[0][0].toList().isEmpty());
  const QVariantList list = actions[1][0].toList();
  ASSERT_EQ(list.size(), 3);
  EXPECT_STREQ(list[0].typeName(), "PointVal");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(list[i].value<PointVal>(), stroke[i]);
  EXPECT_TRUE(list[1].value<PointVal>().IsOutside());
}

TEST(SlicerManagerPoints, PlacementNeedsAnActiveSetAndSnapsToVoxels) {
  Landmarks landmarks(0), seeds(1), tissue(2);
  auto image = rampImage();
  SlicerManager manager(3, &landmarks, &seeds, &tissue);
  manager.SetImage(image);
  manager.AddLandmark(20, 40, 15);
  // No set has been made active yet, so the point goes nowhere.
  EXPECT_EQ(landmarks.GetNumberOfPoints(), 0u);

  QSignalSpy tissueCounts(&manager, qOverload<int, VectorDouble>(&SlicerManager::UpdateNumberOfPoints));
  // The first argument picks the set, here tissue, and the second is the label its new points get.
  manager.SetActiveLandmarksType(2, 3, 0);
  // 20.9 / 2 = 10.45 and 40.2 / 2 = 20.1 round to voxel 10 and 20. The point is stored at the
  // voxel's centre, x = 20, not where it was asked for.
  manager.AddLandmark(20.9f, 40.2f, 15.0f);  // snaps to voxel (10, 20, 5)
  manager.AddLandmark(20.4f, 40.0f, 15.0f);  // the same voxel: ignored
  ASSERT_EQ(tissue.GetNumberOfPoints(), 1u);
  EXPECT_FLOAT_EQ(tissue.GetPoints()[0].x, 20.0f);
  EXPECT_EQ(tissue.GetPoints()[0].label, 3);
  // The ignored duplicate sends no count.
  ASSERT_EQ(tissueCounts.count(), 1);
  const auto counts = tissueCounts[0][1].value<VectorDouble>();
  ASSERT_EQ(counts.size(), 15u);
  // Label n is counted at index n - 1, so the one point of label 3 stands at index 2.
  EXPECT_DOUBLE_EQ(counts[2], 1);

  manager.SetActiveLandmarksType(1, -1, 0);
  manager.AddLandmark(2, 2, 3);
  manager.AddLandmark(4, 4, 3);
  ASSERT_EQ(seeds.GetNumberOfPoints(), 2u);
  // Rows count from 0, and the point added last is the active one; the radius and placement calls
  // below act on it.
  EXPECT_EQ(manager.GetActiveLandmarksRow(), 1);
  // The radius is the distance from the active point at (4, 4, 3) to the position given.
  manager.SetLandmarkRadius(4, 10, 3);  // 6 world units away along y
  EXPECT_FLOAT_EQ(seeds.GetPoints()[1].radius, 6.0f);
  // Moves the active point to (8, 8, 6), itself a voxel centre, and must leave its radius alone.
  manager.PlaceLandmark(8, 8, 6);
  EXPECT_FLOAT_EQ(seeds.GetPoints()[1].x, 8.0f);
  EXPECT_FLOAT_EQ(seeds.GetPoints()[1].radius, 6.0f);
  manager.AddLandmark(1000, 0, 0);  // outside: nothing
  EXPECT_EQ(seeds.GetNumberOfPoints(), 2u);
}
