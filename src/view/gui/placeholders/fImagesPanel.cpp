/*
 * Fills the panel with a table of five titled columns and no rows. Clicking a cell selects its
 * whole row, one row at a time.
 */
#include "fImagesPanel.h"

#include <QStringList>
#include <QVBoxLayout>

fImagesPanel::fImagesPanel(QWidget* parent) : QWidget(parent) {
  m_imagesTable = new QTableWidget(0, 5, this);
  m_imagesTable->setHorizontalHeaderLabels({"Close", "Type", "Name", "Modality", "Overlay"});
  m_imagesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_imagesTable->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_imagesTable);
}
