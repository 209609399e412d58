#pragma once
// Pieces the segmentation and training panels build alike: the folder row, the output group, the help
// column and the model catalogue dialog listing the models of one architecture.
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

namespace panelparts {

// A line edit holding startFolder and a "..." browse button, side by side in group.
void addFolderRow(QGroupBox* group, const QString& startFolder, QLineEdit*& edit, QPushButton*& browse);

// The "Output" group: GPU choice, the read-only save location (always the input folder) and the compute button.
struct OutputControls {
  QGroupBox* group;
  QCheckBox* gpu;
  QLineEdit* outputDirectory;
  QPushButton* compute;
};
OutputControls buildOutputGroup(QWidget* panel, const QString& startFolder, const QString& computeText,
                                const QString& computeTip);

// The help button at the top of a column of its own; the caller adds the column to the panel's layout.
QPushButton* buildHelpColumn(QWidget* panel, QVBoxLayout*& column);

// A catalogue dialog: a grid with the column headers in row 0, filled by addCatalogueRow and closed by
// finishCatalogue.
QGridLayout* startCatalogue(QDialog* dialog, const QString& architecture);
void addCatalogueRow(QGridLayout* grid, QDialog* dialog, int row, const std::string& subjects,
                     const std::string& timestamp, const std::string& architecture, const std::string& name);

// Ok and Cancel in buttonRow; the dialog is sized for `rows` rows of models, laid out and made modal.
struct CatalogueButtons {
  QPushButton* ok;
  QPushButton* cancel;
};
CatalogueButtons finishCatalogue(QDialog* dialog, QGridLayout* grid, int buttonRow, int rows);

}  // namespace panelparts
