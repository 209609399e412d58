/*
 * Formats numbers into the bar's labels and fields and reads the three voxel fields back on
 * "Update". The setters only write text and emit nothing, so a position pushed in by the window
 * does not come back as a cursor move. The one signal leaves through pixelPosButtonClicked.
 */
#include "fBottomImageInfoTip.h"

#include <cmath>

namespace {

// Each number followed by two blanks, then two more.
QString threeColumns(const QString& x, const QString& y, const QString& z) {
  return x + "  " + y + "  " + z + "  " + "  ";
}

// Truncated toward zero; a value no integer holds (NaN, overflow) is shown as it is.
QString whole(double value) {
  // The comparison is negated so that NaN, which fails it, takes this branch too. The bound stays
  // below the long long limit of about 9.22e18, which keeps the cast below defined.
  if (!(std::fabs(value) < 9.0e18))
    return QString::number(value);
  // The cast drops the fraction: 2.7 gives "2" and -2.7 gives "-2".
  return QString::number(static_cast<long long>(value));
}

QString fixed3(double value) {
  return QString::number(value, 'f', 3);
}

}  // namespace

fBottomImageInfoTip::fBottomImageInfoTip(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  connect(m_updateButton, &QPushButton::clicked, this, &fBottomImageInfoTip::pixelPosButtonClicked);
}

void fBottomImageInfoTip::setSizeInfo(double x, double y, double z) {
  m_sizeLabel->setText(threeColumns(whole(x), whole(y), whole(z)));
}

void fBottomImageInfoTip::setOriginInfo(double x, double y, double z) {
  m_originLabel->setText(threeColumns(fixed3(x), fixed3(y), fixed3(z)));
}

void fBottomImageInfoTip::setSpacingInfo(double x, double y, double z) {
  m_spacingLabel->setText(threeColumns(fixed3(x), fixed3(y), fixed3(z)));
}

void fBottomImageInfoTip::setCursorInfo(double, double, double, double voxelX, double voxelY, double voxelZ,
                                        double value) {
  m_xField->setText(whole(voxelX));
  m_yField->setText(whole(voxelY));
  m_zField->setText(whole(voxelZ));
  setIntensityValue(value);
}

void fBottomImageInfoTip::setTypeInfo(QString text) {
  m_typeLabel->setText(text);
}

// Replaces the z field alone; x, y and the shown value stay as they were.
void fBottomImageInfoTip::setZSlicePosition(int zslice) {
  m_zField->setText(QString::number(zslice));
}

// Six significant digits, with an exponent for large values: 1234567 reads "1.23457e+06".
void fBottomImageInfoTip::setIntensityValue(double value) {
  m_valueLabel->setText(QString::number(value, 'g', 6));
}

// A field that does not hold a number reads as 0.
void fBottomImageInfoTip::pixelPosButtonClicked() {
  const double x = m_xField->text().toDouble();
  const double y = m_yField->text().toDouble();
  const double z = m_zField->text().toDouble();
  emit MoveSlicerCursor(x, y, z, 1);
}
