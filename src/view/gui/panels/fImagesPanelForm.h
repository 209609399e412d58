#pragma once
// Form of the images panel: the overlay-opacity controls, the "Comparison Mode", "3D Visualizer" and
// "Close All" buttons above the table of viewed images, and a second table section that is built but
// not shown.
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "InstallationLookups.h"

class Ui_fImagesPanel {
 public:
  QTableWidget* m_imagesTable;        // row i shows image i; column 2 holds the image id as user data
  QTableWidget* m_nonVisImagesTable;  // never filled; kept for the main window
  QSlider* m_opacitySlider;
  QCheckBox* m_overlayCheckBox;
  QPushButton* m_closeAllButton;
  QPushButton* m_nonVisCloseAllButton;
  QPushButton* m_velmoraButton;
  QPushButton* m_comparisonButton;
  QPushButton* m_helpButton;
  QHBoxLayout* m_panelLayout;
  QVBoxLayout* m_imagesLayout;
  QVBoxLayout* m_nonVisLayout = nullptr;  // the hidden section: no widget holds it

  void setupUi(QWidget* panel) {
    m_imagesTable = makeTable(panel, {"Close", "Type", "Name", "Modality", "Overlay"});
    m_nonVisImagesTable = makeTable(panel, {"Close", "Type", "Name"});

    m_opacitySlider = new QSlider(Qt::Horizontal, panel);
    m_opacitySlider->setRange(0, 10);
    m_opacitySlider->setValue(5);
    m_opacitySlider->setEnabled(false);

    m_overlayCheckBox = new QCheckBox(QObject::tr("Change Opacity"), panel);
    m_overlayCheckBox->setChecked(false);

    m_closeAllButton = new QPushButton(QObject::tr("Close All"), panel);
    m_nonVisCloseAllButton = new QPushButton(QObject::tr("Close All"), panel);
    m_velmoraButton = new QPushButton(QObject::tr("3D Visualizer"), panel);
    m_velmoraButton->setEnabled(false);
    m_comparisonButton = new QPushButton(QObject::tr("Comparison Mode"), panel);
    m_comparisonButton->setCheckable(true);
    m_comparisonButton->setChecked(false);

    m_helpButton = new QPushButton(panel);
    m_helpButton->setToolTip(QObject::tr("Get Help"));
    const std::string dataFolder = norvid::getDataDirectory();
    const QString iconFile = QString::fromStdString(dataFolder) + "/icons/help.png";
    if (!dataFolder.empty() && QFileInfo::exists(iconFile))
      m_helpButton->setIcon(QIcon(iconFile));

    auto* imagesRow = new QHBoxLayout();
    imagesRow->addWidget(new QLabel(QObject::tr("Images"), panel));
    imagesRow->addStretch();
    imagesRow->addWidget(m_overlayCheckBox);
    imagesRow->addWidget(m_opacitySlider);
    imagesRow->addWidget(new QLabel("|", panel));
    imagesRow->addWidget(m_comparisonButton);
    imagesRow->addWidget(m_velmoraButton);
    imagesRow->addWidget(new QLabel("|", panel));
    imagesRow->addWidget(m_closeAllButton);
    m_imagesLayout = new QVBoxLayout();
    m_imagesLayout->addLayout(imagesRow);
    m_imagesLayout->addWidget(m_imagesTable);

    // Built like the shown section but never laid out: its widgets stay hidden children of the panel.
    auto* nonVisRow = new QHBoxLayout();
    nonVisRow->addWidget(new QLabel(QObject::tr("Non Visualisation Images"), panel));
    nonVisRow->addStretch();
    nonVisRow->addWidget(new QLabel("|", panel));
    nonVisRow->addWidget(m_nonVisCloseAllButton);
    nonVisRow->addWidget(m_helpButton);
    m_nonVisLayout = new QVBoxLayout();
    m_nonVisLayout->addLayout(nonVisRow);
    m_nonVisLayout->addWidget(m_nonVisImagesTable);
    for (QWidget* hidden : {static_cast<QWidget*>(m_nonVisImagesTable), static_cast<QWidget*>(m_nonVisCloseAllButton),
                            static_cast<QWidget*>(m_helpButton)})
      hidden->hide();
    for (int i = 0; i < nonVisRow->count(); ++i) {
      if (QWidget* widget = nonVisRow->itemAt(i)->widget())
        widget->hide();
    }

    m_panelLayout = new QHBoxLayout(panel);
    m_panelLayout->addLayout(m_imagesLayout);
  }

  ~Ui_fImagesPanel() {
    // A layout that no widget holds is not deleted by Qt.
    delete m_nonVisLayout;
  }

 private:
  // Whole-row single selection; "Name" stretches, the other columns fit their header text and their cells
  // (at whatever font is chosen later: a fixed width cuts the type and the modality names at a larger one).
  static QTableWidget* makeTable(QWidget* panel, const QStringList& headers) {
    auto* table = new QTableWidget(0, headers.size(), panel);
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView* header = table->horizontalHeader();
    for (int column = 0; column < headers.size(); ++column)
      header->setSectionResizeMode(column, column == 2 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    return table;
  }
};

namespace Ui {
class fImagesPanel : public Ui_fImagesPanel {};
}  // namespace Ui
