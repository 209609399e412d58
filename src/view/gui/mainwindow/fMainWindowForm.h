/*
 * Builds the widgets in one pass: setupUi creates the central widget and its grid, then the image
 * slider, the window-level group and the three frames, and fills in the texts last. Two private
 * helpers make the parts that repeat, and they parent what they make to widgets setupUi has
 * already created, so the order of its statements matters. No pointer here is valid until setupUi
 * has run.
 */
#pragma once
// Form of the main window: the three view frames with their sliders, the image slider, the
// window-level group, the tool tabs with their dock, and the status bar. The window builds everything
// else around it (menus, views, panels).
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QWidget>

class Ui_fMainWindow {
 public:
  QSlider* m_imageSlider;
  QGroupBox* m_windowLevelBox;
  QWidget* m_centralWidget;
  QWidget* m_axialFrame;
  QWidget* m_sagittalFrame;
  QWidget* m_coronalFrame;
  QGridLayout* m_axialFrameGrid;
  QGridLayout* m_sagittalFrameGrid;
  QGridLayout* m_coronalFrameGrid;
  QSlider* m_sagittalSlider;
  QSlider* m_axialSlider;
  QSlider* m_coronalSlider;
  QTabWidget* m_toolTabs;
  QDockWidget* m_toolTabsDock;
  QGridLayout* m_windowLevelGrid;
  QLabel* m_thresholdLabel;
  QDoubleSpinBox* m_levelSpinBox;
  QLabel* m_presetLabel;
  QDoubleSpinBox* m_windowSpinBox;
  QLabel* m_windowLabel;
  QDoubleSpinBox* m_thresholdSpinBox;
  QComboBox* m_presetComboBox;
  QLabel* m_levelLabel;
  QStatusBar* m_statusBar;
  QGridLayout* m_centralGrid;

  void setupUi(QMainWindow* window) {
    // Comes first because makeFrame parents each frame to this widget.
    m_centralWidget = new QWidget(window);
    m_centralGrid = new QGridLayout(m_centralWidget);
    m_centralGrid->setSpacing(2);
    m_centralGrid->setContentsMargins(2, 2, 2, 2);
    m_centralGrid->setSizeConstraint(QLayout::SetMinimumSize);

    m_imageSlider = new QSlider(m_centralWidget);
    m_imageSlider->setOrientation(Qt::Horizontal);
    // Starting values only: loading a 4-D image sets the range to 0 up to its time points minus
    // one, so 20 time points give 0 to 19.
    m_imageSlider->setMaximum(45);
    m_imageSlider->setPageStep(1);
    m_imageSlider->setSliderPosition(5);
    m_centralGrid->addWidget(m_imageSlider, 1, 0, 1, 3);

    // Must exist before the first makeSpinBox call, which uses it as the parent.
    m_windowLevelBox = new QGroupBox(m_centralWidget);

    // The last argument of addWidget sets the place on screen, not the order of creation: coronal
    // is in column 0, axial in 1 and sagittal in 2.
    m_axialFrame = makeFrame(m_axialFrameGrid, m_axialSlider);
    m_centralGrid->addWidget(m_axialFrame, 2, 1);
    m_sagittalFrame = makeFrame(m_sagittalFrameGrid, m_sagittalSlider);
    m_centralGrid->addWidget(m_sagittalFrame, 2, 2);
    m_coronalFrame = makeFrame(m_coronalFrameGrid, m_coronalSlider);
    m_centralGrid->addWidget(m_coronalFrame, 2, 0);

    // The tabs, the dock and the status bar are created without a parent, so they belong to no
    // widget until the window places them.
    m_toolTabs = new QTabWidget();
    m_toolTabsDock = new QDockWidget();

    m_windowLevelGrid = new QGridLayout(m_windowLevelBox);
    m_thresholdLabel = new QLabel(m_windowLevelBox);
    m_thresholdLabel->setAlignment(Qt::AlignCenter);
    m_levelSpinBox = makeSpinBox(-66000, 66000, 10);
    m_presetLabel = new QLabel(m_windowLevelBox);
    m_windowSpinBox = makeSpinBox(-66000, 66000, 10);
    m_windowLabel = new QLabel(m_windowLevelBox);
    m_thresholdSpinBox = makeSpinBox(-99999, 99999, 1);
    m_presetComboBox = new QComboBox(m_windowLevelBox);
    m_presetComboBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // As wide as its longest preset name at any font.
    m_presetComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_levelLabel = new QLabel(m_windowLevelBox);
    m_levelLabel->setAlignment(Qt::AlignCenter);
    m_windowLevelGrid->addWidget(m_windowLabel, 0, 0);
    m_windowLevelGrid->addWidget(m_windowSpinBox, 0, 1);
    m_windowLevelGrid->addWidget(m_levelLabel, 0, 2);
    m_windowLevelGrid->addWidget(m_levelSpinBox, 0, 3);
    m_windowLevelGrid->addWidget(m_presetLabel, 1, 0);
    m_windowLevelGrid->addWidget(m_presetComboBox, 1, 1);
    m_windowLevelGrid->addWidget(m_thresholdLabel, 1, 2);
    m_windowLevelGrid->addWidget(m_thresholdSpinBox, 1, 3);

    m_statusBar = new QStatusBar();

    retranslateUi(window);
    QMetaObject::connectSlotsByName(window);
  }

  // Only sets texts and creates nothing, so it can run again after a change of language, but not
  // before setupUi.
  void retranslateUi(QMainWindow* window) {
    window->setWindowTitle(QApplication::translate("fMainWindow", "fMainWindow"));
    m_thresholdLabel->setText(QApplication::translate("fMainWindow", "Threshold"));
    m_presetLabel->setText(QApplication::translate("fMainWindow", "Preset"));
    m_windowLabel->setText(QApplication::translate("fMainWindow", "Window"));
    m_levelLabel->setText(QApplication::translate("fMainWindow", "Level"));
  }

 private:
  // Both parameters are references to pointers: the call fills in the caller's grid and slider
  // members and returns the frame.
  QWidget* makeFrame(QGridLayout*& grid, QSlider*& slider) {
    auto* frame = new QWidget(m_centralWidget);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Equal stretch in all frames shares spare width evenly, 20 of 60 or a third each.
    policy.setHorizontalStretch(20);
    policy.setVerticalStretch(20);
    frame->setSizePolicy(policy);
    frame->setMinimumSize(256, 256);
    grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    slider = new QSlider(frame);
    slider->setOrientation(Qt::Vertical);
    // Column 0 stays empty here, so the slider sits beside whatever is added there.
    grid->addWidget(slider, 0, 1);
    return frame;
  }

  QDoubleSpinBox* makeSpinBox(double minimum, double maximum, double step) {
    auto* box = new QDoubleSpinBox(m_windowLevelBox);
    // Values are rounded to three decimals and clamped to the range: 0.12345 is kept as 0.123, and
    // 70000 in the level box becomes 66000.
    box->setDecimals(3);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    return box;
  }
};

namespace Ui {
// The namespace keeps this form apart from the window class, which is also called fMainWindow.
class fMainWindow : public Ui_fMainWindow {};
}  // namespace Ui
