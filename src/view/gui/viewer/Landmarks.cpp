/*
 * Keeps a list of point records and mirrors it into VTK arrays that two poly data carry to the
 * views' glyphs. Adding appends to the records and the mirrors alike, while rewriting a record
 * refills the mirrors from the records. Both then call Update, which attaches the mirrors to the
 * poly data again and marks them modified.
 */
#include "Landmarks.h"

#include <vtkPointData.h>

Landmarks::Landmarks(int type)
    : m_Type(type),
      m_PointList(vtkSmartPointer<vtkPoints>::New()),
      m_RadiusArray(vtkSmartPointer<vtkFloatArray>::New()),
      m_LabelArray(vtkSmartPointer<vtkFloatArray>::New()),
      m_LabelPolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_RadiusPolyData(vtkSmartPointer<vtkPolyData>::New()) {
  m_LabelArray->SetName("index");
  m_RadiusArray->SetName("radius");
}

Landmarks::~Landmarks() = default;

int Landmarks::GetCapacity() const {
  if (m_Type == 0 || m_Type == 1)
    return 20;
  if (m_Type == 2)
    return 300;
  return -1;
}

bool Landmarks::AddLandmark(int label, float x, float y, float z, float radius, double value) {
  const int capacity = GetCapacity();
  // A capacity of -1 skips the test. With type 0 the 20th point is accepted at size 19 and the
  // next is refused.
  if (capacity >= 0 && static_cast<int>(m_Points.size()) >= capacity)
    return false;
  LandmarkPoint point;
  point.used = true;
  point.x = x;
  point.y = y;
  point.z = z;
  point.value = value;
  point.radius = radius;
  point.label = label;
  m_Points.push_back(point);
  m_PointList->InsertNextPoint(x, y, z);
  m_RadiusArray->InsertNextValue(radius);
  m_LabelArray->InsertNextValue(static_cast<float>(label));
  Update();
  return true;
}

bool Landmarks::SetLandmark(int index, int label, float x, float y, float z, float radius, double value) {
  if (m_Type != 1 && m_Type != 2)
    return false;
  if (index < 0 || index >= static_cast<int>(m_Points.size()))
    return false;
  LandmarkPoint& point = m_Points[index];
  point.used = true;
  point.x = x;
  point.y = y;
  point.z = z;
  point.value = value;
  point.radius = radius;
  point.label = label;
  // The mirrors are refilled whole rather than patched, so their order stays that of the used
  // records.
  Rebuild();
  Update();
  return true;
}

void Landmarks::Rebuild() {
  // Reset empties the arrays but keeps their memory for the refill.
  m_PointList->Reset();
  m_RadiusArray->Reset();
  m_LabelArray->Reset();
  for (const auto& point : m_Points) {
    if (!point.used)
      continue;
    m_PointList->InsertNextPoint(point.x, point.y, point.z);
    m_RadiusArray->InsertNextValue(point.radius);
    m_LabelArray->InsertNextValue(static_cast<float>(point.label));
  }
  m_PointList->Modified();
  m_RadiusArray->Modified();
  m_LabelArray->Modified();
}

void Landmarks::Update() {
  m_LabelPolyData->SetPoints(m_PointList);
  m_LabelPolyData->GetPointData()->SetScalars(m_LabelArray);
  m_RadiusPolyData->SetPoints(m_PointList);
  m_RadiusPolyData->GetPointData()->SetScalars(m_RadiusArray);
  m_LabelPolyData->Modified();
  m_RadiusPolyData->Modified();
}

void Landmarks::Clear() {
  m_Points.clear();
  m_PointList->Reset();
  m_RadiusArray->Reset();
  m_LabelArray->Reset();
  m_PointList->Modified();
  m_RadiusArray->Modified();
  m_LabelArray->Modified();
  // Initialize drops points and scalars from the poly data; the next AddLandmark attaches them
  // again through Update.
  m_LabelPolyData->Initialize();
  m_RadiusPolyData->Initialize();
}
