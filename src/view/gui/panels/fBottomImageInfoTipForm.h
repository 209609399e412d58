/*
 * Creates the bar's widgets and lays them out in two rows. The owning widget inherits these
 * members and must call setupUi once before it touches them, since the pointers have no value
 * until then. Labels and fields are created empty and get their text later from the owner. Each
 * widget is a child of the bar and is deleted with it.
 */
#pragma once
// Form of the information bar: image size, origin and spacing on the first line; the editable cursor
// voxel, "Update" and the value under the cursor on the second.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

class Ui_fBottomImageInfoTip {
 public:
  QLabel* m_sizeLabel;
  QLabel* m_originLabel;
  QLabel* m_spacingLabel;
  QLabel* m_typeLabel;
  QLabel* m_valueLabel;
  QLineEdit* m_xField;
  QLineEdit* m_yField;
  QLineEdit* m_zField;
  QPushButton* m_updateButton;

  void setupUi(QWidget* bar) {
    // w: the width of nine hyphens in the application's font.
    const int w = QLabel().fontMetrics().horizontalAdvance("---------");

    m_sizeLabel = new QLabel(bar);
    m_originLabel = new QLabel(bar);
    m_spacingLabel = new QLabel(bar);
    m_typeLabel = new QLabel(bar);
    // Zero width keeps the label in the layout and valid for setText, but its text takes up no
    // room in the row.
    m_typeLabel->setFixedWidth(0);
    m_valueLabel = new QLabel(bar);
    // The fields are created in the order X, Y, Z, and Qt's default tab order follows creation,
    // although the row below shows them as Y, Z, X.
    m_xField = makeField(bar, QObject::tr("Right Panel"), w);
    m_yField = makeField(bar, QObject::tr("Left Panel"), w);
    m_zField = makeField(bar, QObject::tr("Center Panel"), w);
    m_updateButton = new QPushButton(QObject::tr("Update"), bar);
    m_updateButton->setFixedWidth(2 * w);

    auto* first = new QHBoxLayout();
    first->addWidget(new QLabel("[X, Y, Z]   |   Image Size:", bar));
    first->addWidget(m_sizeLabel);
    first->addWidget(new QLabel("|   Origin:", bar));
    first->addWidget(m_originLabel);
    first->addWidget(new QLabel("|   Spacing:", bar));
    first->addWidget(m_spacingLabel);
    first->addWidget(m_typeLabel);
    // The stretch takes the spare width, so the texts stay together at the left.
    first->addStretch();

    auto* second = new QHBoxLayout();
    second->addWidget(new QLabel(QObject::tr("Current Slice:"), bar));
    second->addWidget(new QLabel("Y:", bar));
    second->addWidget(m_yField);
    second->addWidget(new QLabel("Z:", bar));
    second->addWidget(m_zField);
    second->addWidget(new QLabel("X:", bar));
    second->addWidget(m_xField);
    second->addWidget(m_updateButton);
    second->addWidget(new QLabel(QObject::tr("Value:"), bar));
    second->addWidget(m_valueLabel);
    second->addStretch();

    // This layout is installed on the bar; the two rows have no parent until addLayout hands them
    // over.
    auto* rows = new QVBoxLayout(bar);
    rows->addLayout(first);
    rows->addLayout(second);
  }

 private:
  static QLineEdit* makeField(QWidget* bar, const QString& toolTip, int width) {
    auto* field = new QLineEdit(bar);
    field->setToolTip(toolTip);
    field->setFixedWidth(width);
    field->setAlignment(Qt::AlignCenter);
    return field;
  }
};

namespace Ui {
class fBottomImageInfoTip : public Ui_fBottomImageInfoTip {};
}  // namespace Ui
