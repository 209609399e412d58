/*
 * Creates the drawing tab's widgets, arranges them in three group boxes beside a help column, and
 * keeps raw pointers to those the panel needs later. setupUi has to run before any pointer is
 * read, because none has an initial value. It ends with fitWidths, which works on the finished
 * widgets and can be repeated at any time after that. The order of the combo box entries is part
 * of the interface, since other code works with their indexes rather than their texts.
 */
#pragma once
// Form of the drawing panel: the eight tool buttons, the label, brush-size and opacity boxes, the clear
// and undo buttons, the label-value change fields and the help button.
#include <algorithm>
#include <initializer_list>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "InstallationLookups.h"
#include "PanelMetrics.h"

class Ui_fDrawingPanel {
 public:
  // The widgets belong to their Qt parents and are destroyed with the panel; these pointers own
  // nothing.
  QPushButton* m_viewModeButton;
  QPushButton* m_eraserButton;
  QPushButton* m_freeHandButton;
  QPushButton* m_lineButton;
  QPushButton* m_rectangleButton;
  QPushButton* m_circleButton;
  QPushButton* m_fillButton;
  QPushButton* m_sphereButton;
  QPushButton* m_clearSelectedLabelButton;
  QPushButton* m_clearAllLabelButton;
  QPushButton* m_undoButton;
  QComboBox* m_brushSizeComboBox;
  QComboBox* m_labelComboBox;
  QComboBox* m_opacityComboBox;
  QLineEdit* m_changeOldValues;
  QLineEdit* m_changeNewValues;
  QPushButton* m_proceedButton;
  QPushButton* m_helpButton;
  // Kept as a member because fitWidths has to set its maximum width again after each font change.
  QGroupBox* m_changeGroup;

  // The widths in the width unit of the current font, and never below what a widget's text needs: called
  // by setupUi and again whenever the font changes.
  void fitWidths() {
    const int W = panelmetrics::widthUnit();
    // One fifth wider, in whole pixels: a unit of 204 gives 204 + 40 = 244.
    const int W2 = W + W / 5;
    // The size hint is the lower bound, so a long text or large font widens the widget instead of
    // being cut off. The hint comes from content and font, not from the width fixed earlier, so a
    // repeated call can shrink a widget as well as widen it.
    auto fit = [](QWidget* widget, int width) { widget->setFixedWidth(std::max(width, widget->sizeHint().width())); };
    for (QPushButton* tool : {m_viewModeButton, m_eraserButton, m_freeHandButton, m_sphereButton, m_lineButton,
                              m_rectangleButton, m_circleButton, m_fillButton})
      fit(tool, W);
    // Of the three boxes only this one gets a fixed width; the layout sizes the label and opacity
    // boxes in the same column.
    fit(m_brushSizeComboBox, W);
    for (QWidget* wide :
         std::initializer_list<QWidget*>{m_clearSelectedLabelButton, m_clearAllLabelButton, m_undoButton,
                                         m_changeOldValues, m_changeNewValues, m_proceedButton})
      fit(wide, W2);
    // Must follow the fits above, because width() reads what setFixedWidth has just set. With W2 =
    // 240 and a field that needs 260, widest becomes 260 and the group may grow to 275.
    int widest = W2;
    for (QWidget* inside : std::initializer_list<QWidget*>{m_changeOldValues, m_changeNewValues, m_proceedButton})
      widest = std::max(widest, inside->width());
    m_changeGroup->setMaximumWidth(widest + 15);
  }

  // The helper lambdas capture locals by reference and are used only inside this call.
  void setupUi(QWidget* panel) {
    const QString iconFolder = QString::fromStdString(norvid::getDataDirectory()) + "/icons/";
    const QSize iconSize(32, 32);

    auto iconButton = [&](QWidget* parent, const QString& text, const QString& icon) {
      auto* button = new QPushButton(text, parent);
      button->setIcon(QIcon(iconFolder + icon));
      button->setIconSize(iconSize);
      return button;
    };
    auto toolButton = [&](QWidget* parent, const QString& text, const QString& icon) {
      auto* button = iconButton(parent, text, icon);
      // setChecked has no effect on a button that is not checkable, so fDrawingPanel::chooseTool
      // could not mark the active tool without this.
      button->setCheckable(true);
      return button;
    };
    auto centredBox = [&](QWidget* parent, const QStringList& items, const QString& current, const QString& tip) {
      auto* box = new QComboBox(parent);
      box->addItems(items);
      // The alignment is stored per entry, so an entry added after this loop would not be centred.
      for (int i = 0; i < box->count(); ++i)
        box->setItemData(i, Qt::AlignCenter, Qt::TextAlignmentRole);
      // Selects by exact text; on a box that is not editable, a text matching no entry leaves the
      // first entry current.
      box->setCurrentText(current);
      box->setToolTip(tip);
      box->setIconSize(iconSize);
      return box;
    };

    auto* tools = new QGroupBox("Drawing Tools", panel);
    auto* toolsLayout = new QGridLayout(tools);
    m_viewModeButton = toolButton(tools, "View Mode", "escape.png");
    m_eraserButton = toolButton(tools, "Eraser", "erase.png");
    m_freeHandButton = toolButton(tools, "Free-Hand", "draw.png");
    m_sphereButton = toolButton(tools, "Sphere", "sphere.png");
    m_lineButton = toolButton(tools, "Line", "line.png");
    m_rectangleButton = toolButton(tools, "Rectangle", "rectangle.png");
    m_circleButton = toolButton(tools, "Circle", "circle.png");
    m_fillButton = toolButton(tools, "Fill", "fill.png");
    m_fillButton->setToolTip("Fill Selected Region");
    toolsLayout->addWidget(m_viewModeButton, 0, 0);
    toolsLayout->addWidget(m_eraserButton, 1, 0);
    toolsLayout->addWidget(m_freeHandButton, 2, 0);
    toolsLayout->addWidget(m_sphereButton, 3, 0);
    toolsLayout->addWidget(m_lineButton, 0, 1);
    toolsLayout->addWidget(m_rectangleButton, 1, 1);
    toolsLayout->addWidget(m_circleButton, 2, 1);
    toolsLayout->addWidget(m_fillButton, 3, 1);

    auto* properties = new QGroupBox("Properties", panel);
    auto* propertiesLayout = new QVBoxLayout(properties);
    // The position decides the label: fMainWindow::GetDrawingLabel and the clear slot both add 1
    // to the index, so "4 (Blue)" at index 3 means label 4. Inserting or reordering entries would
    // change which label is drawn and cleared.
    m_labelComboBox = centredBox(properties,
                                 {"1 (Red)", "2 (Green)", "3 (Yellow)", "4 (Blue)", "5 (Magenta)", "6 (Cyan)",
                                  "7 (Lt. Red)", "8 (Lt. Green)", "9 (Lt. Blue)"},
                                 "1 (Red)", "Select the label to draw");
    // Entry i must stay the square of side 2i + 1, as the index alone is handed on: "7x7" is entry
    // 3, and 2 * 3 + 1 = 7.
    m_brushSizeComboBox =
        centredBox(properties, {"1x1", "3x3", "5x5", "7x7", "9x9"}, "1x1", "Set the size of the brush");
    // Eleven steps of one tenth, so the index is ten times the opacity: "0.7" is entry 7 and the
    // starting "1.0" is entry 10.
    m_opacityComboBox =
        centredBox(properties, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}, "1.0",
                   "Select the mask opacity");
    propertiesLayout->addWidget(new QLabel("Label Selector", properties));
    propertiesLayout->addWidget(m_labelComboBox);
    propertiesLayout->addWidget(new QLabel("Marker Size", properties));
    propertiesLayout->addWidget(m_brushSizeComboBox);
    propertiesLayout->addWidget(new QLabel("Marker Opacity", properties));
    propertiesLayout->addWidget(m_opacityComboBox);

    auto* operations = new QGroupBox("Operations", panel);
    auto* operationsLayout = new QVBoxLayout(operations);
    m_clearSelectedLabelButton = iconButton(operations, "Clear Selected Label", "eraseLabel.png");
    m_clearSelectedLabelButton->setToolTip("Clear selected label from the image");
    m_clearAllLabelButton = iconButton(operations, "Clear All Labels", "eraseAll.png");
    m_clearAllLabelButton->setToolTip("Clear all label from the image");
    m_undoButton = iconButton(operations, "Undo", "undo.png");
    m_undoButton->setToolTip("Undo previous actions");
    operationsLayout->addWidget(m_clearSelectedLabelButton);
    operationsLayout->addWidget(m_clearAllLabelButton);
    operationsLayout->addWidget(m_undoButton);

    // A group inside the Operations group: it is added to operationsLayout below the undo button.
    auto* change = new QGroupBox("Change Label Values", operations);
    m_changeGroup = change;
    auto* changeLayout = new QVBoxLayout(change);
    auto valuesField = [&](const QString& name, const QString& placeholder, const QString& tip) {
      auto* field = new QLineEdit(change);
      // The object name lets findChild or a style sheet tell the two otherwise similar fields
      // apart.
      field->setObjectName(name);
      field->setPlaceholderText(placeholder);
      field->setToolTip(tip);
      field->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignHCenter);
      return field;
    };
    m_changeOldValues = valuesField("changeOldValues", "Old Values", "Old values to change in format AxBxC");
    m_changeNewValues = valuesField("changeNewValues", "New Values", "New values to change in format AxBxC");
    m_proceedButton = new QPushButton("Proceed", change);
    m_proceedButton->setToolTip("Change the selected label sets");
    changeLayout->addWidget(m_changeOldValues);
    changeLayout->addWidget(m_changeNewValues);
    changeLayout->addWidget(m_proceedButton);
    operationsLayout->addWidget(change);

    m_helpButton = new QPushButton(panel);
    m_helpButton->setIcon(QIcon(iconFolder + "help.png"));
    m_helpButton->setToolTip("Get Help");
    // Created without a parent, like row below; addLayout hands each one to the layout that takes
    // it in.
    auto* helpColumn = new QVBoxLayout();
    helpColumn->addWidget(m_helpButton);
    // The stretch takes up the spare height and keeps the help button at the top.
    helpColumn->addStretch();

    auto* row = new QHBoxLayout();
    row->addWidget(tools);
    row->addWidget(properties);
    row->addWidget(operations);
    // Spare width collects here, which keeps the three groups together on the left and the help
    // column at the right edge.
    row->addStretch();
    row->addLayout(helpColumn);
    auto* mainLayout = new QVBoxLayout(panel);
    mainLayout->addLayout(row);
    mainLayout->addStretch();
    // Last, because it reads every button and field pointer it sizes, and the size hints count
    // only once texts, entries and icons are set.
    fitWidths();
  }
};

namespace Ui {
// The Ui namespace lets the form share its name with the panel class that inherits it.
class fDrawingPanel : public Ui_fDrawingPanel {};
}  // namespace Ui
