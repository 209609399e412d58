#pragma once
// A typed set of placed points (0 landmarks, 1 seed points, 2 tissue points). The records are the truth;
// the point list, the two value arrays and the two poly data mirror the used records for the views' glyphs.
#include <vector>

#include <vtkFloatArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

struct LandmarkPoint {
  bool used = false;
  float x = 0, y = 0, z = 0;  // world position
  double value = 0;           // whatever the caller stores with the point
  float radius = 0;           // world units
  int label = 0;              // number shown beside the point
};

class Landmarks {
 public:
  explicit Landmarks(int type);
  ~Landmarks();
  Landmarks(const Landmarks&) = delete;
  Landmarks& operator=(const Landmarks&) = delete;

  // False, leaving the set unchanged, when the set is full (20 points for types 0 and 1, 300 for type 2).
  bool AddLandmark(int label, float x, float y, float z, float radius, double value);
  // Rewrites an existing record; refused for type 0 and for an index outside the records.
  bool SetLandmark(int index, int label, float x, float y, float z, float radius, double value);
  void Clear();
  // Hands the point list and the arrays to the two poly data and marks them modified.
  void Update();

  int GetType() const { return m_Type; }
  int GetCapacity() const;  // -1: no limit
  const std::vector<LandmarkPoint>& GetPoints() const { return m_Points; }
  size_t GetNumberOfPoints() const { return m_Points.size(); }
  // Points with the label array as scalars (crosses and numbers).
  vtkPolyData* GetLabelPolyData() const { return m_LabelPolyData; }
  // The same points with the radius array as scalars (circles).
  vtkPolyData* GetRadiusPolyData() const { return m_RadiusPolyData; }

 private:
  void Rebuild();

  int m_Type;
  std::vector<LandmarkPoint> m_Points;
  vtkSmartPointer<vtkPoints> m_PointList;
  vtkSmartPointer<vtkFloatArray> m_RadiusArray;
  vtkSmartPointer<vtkFloatArray> m_LabelArray;
  vtkSmartPointer<vtkPolyData> m_LabelPolyData;
  vtkSmartPointer<vtkPolyData> m_RadiusPolyData;
};
