/*
 * Builds form pieces and hands the widgets back unconnected, so wiring up clicks is left to the
 * caller. Widgets get their group, panel or dialog as parent and are deleted with it. A catalogue
 * is built in a fixed order: startCatalogue makes the grid and its headers, addCatalogueRow fills
 * one row per call, and finishCatalogue adds the buttons and installs the grid in the dialog.
 */
#include "PanelFormParts.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

#include "InstallationLookups.h"
#include "PanelMetrics.h"

namespace panelparts {

void addFolderRow(QGroupBox* group, const QString& startFolder, QLineEdit*& edit, QPushButton*& browse) {
  // Constructing the layout with the group installs it there, so the group must not have a layout
  // yet.
  auto* layout = new QHBoxLayout(group);
  edit = new QLineEdit(startFolder, group);
  edit->setAlignment(Qt::AlignCenter);
  browse = new QPushButton("...", group);
  browse->setToolTip("Browse to select file");
  layout->addWidget(edit);
  layout->addWidget(browse);
}

OutputControls buildOutputGroup(QWidget* panel, const QString& startFolder, const QString& computeText,
                                const QString& computeTip) {
  const int W = panelmetrics::widthUnit();
  OutputControls controls{};
  controls.group = new QGroupBox("Output", panel);
  auto* outputLayout = new QVBoxLayout(controls.group);
  controls.gpu = new QCheckBox("Run computation on GPU", controls.group);
  controls.gpu->setToolTip("If disabled, run on CPU");
  controls.gpu->setChecked(true);
  auto* saveGroup = new QGroupBox("Save Location", controls.group);
  auto* saveLayout = new QHBoxLayout(saveGroup);
  controls.outputDirectory = new QLineEdit(startFolder, saveGroup);
  // Read-only stops typing only; code can still change the folder through setText.
  controls.outputDirectory->setReadOnly(true);
  controls.outputDirectory->setAlignment(Qt::AlignCenter);
  controls.outputDirectory->setToolTip("This cannot be edited and is always the same as the input directory");
  saveLayout->addWidget(controls.outputDirectory);
  controls.compute = new QPushButton(computeText, controls.group);
  controls.compute->setToolTip(computeTip);
  // A fifth wider than the unit, in whole pixels: W = 152 gives 152 + 30 = 182.
  controls.compute->setFixedWidth(W + W / 5);
  outputLayout->addWidget(controls.gpu);
  outputLayout->addWidget(saveGroup);
  outputLayout->addWidget(controls.compute);
  outputLayout->addStretch();
  controls.group->setMaximumWidth(3 * W);
  return controls;
}

QPushButton* buildHelpColumn(QWidget* panel, QVBoxLayout*& column) {
  auto* help = new QPushButton(panel);
  help->setIcon(QIcon(QString::fromStdString(norvid::getDataDirectory() + "/icons/" + "help.png")));
  help->setToolTip("Get Help");
  // The column has no parent until the caller adds it to a layout, while the button already
  // belongs to the panel.
  column = new QVBoxLayout();
  column->addWidget(help);
  column->addStretch();
  return help;
}

QGridLayout* startCatalogue(QDialog* dialog, const QString& architecture) {
  auto* grid = new QGridLayout();
  const char* const headers[] = {" ", "<b>No. of Subjects</b>", "<b>Timestamp</b>", "<b>Architecture</b>",
                                 "<b>Filename</b>"};
  // The bound must match the number of headers. Column 0 has a blank header and is not filled by
  // addCatalogueRow, which leaves it free for the caller.
  for (int column = 0; column < 5; ++column) {
    grid->addWidget(new QLabel(headers[column], dialog), 0, column, Qt::AlignCenter);
  }
  dialog->setWindowTitle(architecture + " Models:");
  return grid;
}

// Row 0 holds the headers, so models start at row 1. The columns used here must stay in step with
// the header order in startCatalogue.
void addCatalogueRow(QGridLayout* grid, QDialog* dialog, int row, const std::string& subjects,
                     const std::string& timestamp, const std::string& architecture, const std::string& name) {
  grid->addWidget(new QLabel(QString::fromStdString(subjects), dialog), row, 1, Qt::AlignCenter);
  grid->addWidget(new QLabel(QString::fromStdString(timestamp), dialog), row, 2, Qt::AlignCenter);
  grid->addWidget(new QLabel(QString::fromStdString(architecture), dialog), row, 3, Qt::AlignCenter);
  grid->addWidget(new QLabel(QString::fromStdString(name), dialog), row, 4, Qt::AlignCenter);
}

// buttonRow has to lie below the last model row, or the buttons share cells with its texts.
CatalogueButtons finishCatalogue(QDialog* dialog, QGridLayout* grid, int buttonRow, int rows) {
  const int W = panelmetrics::widthUnit();
  const int w2 = panelmetrics::smallWidthUnit();
  CatalogueButtons buttons{new QPushButton("Ok", dialog), new QPushButton("Cancel", dialog)};
  buttons.ok->setFixedWidth(2 * w2);
  buttons.cancel->setFixedWidth(2 * w2);
  grid->addWidget(buttons.ok, buttonRow, 3, Qt::AlignCenter);
  grid->addWidget(buttons.cancel, buttonRow, 4, Qt::AlignCenter);
  // An upper limit, not a fixed size: rows = 6 allows a height of up to six times w2.
  dialog->setMaximumSize(4 * W, rows * w2);
  dialog->setLayout(grid);
  dialog->setWindowModality(Qt::ApplicationModal);
  return buttons;
}

}  // namespace panelparts
