/*
 * Builds the help browser's window around a deferred page and its zoom controls, and turns clicks
 * into calls on these two. The constructor finds the documentation and queues the home page, so
 * that page is the first in the history when the window is shown. Navigation goes to the page
 * object, while buttons, slider and wheel all end in the zoom object's applyZoom(). Showing the
 * window makes the view first and then starts the loading.
 */
#include "fHelpDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "DeferredWebPage.h"
#include "FileUtils.h"
#include "HelpPages.h"
#include "InstallationLookups.h"
#include "PathUtils.h"

fHelpDialog::fHelpDialog() : QDialog() {
  // The data folder must be known before the buttons are made, because navigationButton() reads
  // their icons from it.
  m_dataDirectory = norvid::getDataDirectory();
  m_documentationFolder = helppages::documentationFolder(m_dataDirectory);
  m_homePage = norvid::normalizePath(m_documentationFolder + "/index.html");

  // The page comes first: the zoom controls ask it for its container in their constructor.
  m_page = new DeferredWebPage(this);
  m_zoom = new WebZoomControls(m_page, this);
  m_homeButton = navigationButton("homeButton", "home.png", "Home");
  m_backButton = navigationButton("backButton", "back.png", "Back");
  m_forwardButton = navigationButton("forwardButton", "forward.png", "Forward");
  m_refreshButton = navigationButton("refreshButton", "refresh.png", "Refresh");

  auto* controls = new QHBoxLayout();
  controls->addWidget(m_backButton);
  controls->addWidget(m_forwardButton);
  controls->addWidget(m_refreshButton);
  controls->addWidget(m_homeButton);
  controls->addWidget(m_zoom->zoomOutButton);
  controls->addWidget(m_zoom->zoomSlider);
  controls->addWidget(m_zoom->zoomInButton);
  controls->addWidget(m_zoom->percentLabel);
  controls->addWidget(m_zoom->percentSignLabel);
  controls->addSpacing(800);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(m_page->container());

  setWindowTitle("Help");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // There may be no primary screen, and then no minimum is set. On a 1920 x 1080 screen the
  // minimum is 960 x 540.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    setMinimumSize(screen->geometry().width() / 2, screen->geometry().height() / 2);

  // These slots have names that connectSlotsByName() would also match. It is not called here;
  // calling it as well would run each button's slot twice per click.
  connect(m_homeButton, &QPushButton::clicked, this, &fHelpDialog::on_homeButton_clicked);
  connect(m_backButton, &QPushButton::clicked, this, &fHelpDialog::on_backButton_clicked);
  connect(m_forwardButton, &QPushButton::clicked, this, &fHelpDialog::on_forwardButton_clicked);
  connect(m_refreshButton, &QPushButton::clicked, this, &fHelpDialog::on_refreshButton_clicked);
  connect(m_zoom->zoomInButton, &QPushButton::clicked, this, &fHelpDialog::on_zoomInButton_clicked);
  connect(m_zoom->zoomOutButton, &QPushButton::clicked, this, &fHelpDialog::on_zoomOutButton_clicked);
  connect(m_zoom->zoomSlider, &QSlider::valueChanged, this, &fHelpDialog::on_zoomSliderMoved);

  helppages::loadIfExists(m_page, m_homePage);
  QApplication::processEvents();
}

fHelpDialog::~fHelpDialog() {
  // The page object is a Qt child, deleted only later by the base class destructor, so it is still
  // valid here.
  m_page->deleteView();
}

// Although const, this can load the module and create the view; the result is null when that
// fails.
QWebEngineView* fHelpDialog::webView() const {
  return m_page->view();
}

void fHelpDialog::setVisible(bool visible) {
  // Made before the window lays itself out for the show, so it opens at the size it always had.
  if (visible)
    m_page->makeView();
  // The show event sent from here reaches the page's event filter, which starts loading into the
  // view made just above.
  QDialog::setVisible(visible);
}

QPushButton* fHelpDialog::navigationButton(const char* objectName, const char* icon, const char* toolTip) {
  auto* button = new QPushButton(this);
  button->setObjectName(objectName);
  button->setMaximumSize(30, 30);
  button->setToolTip(toolTip);
  // A missing icon file leaves the button without an icon.
  const std::string iconFile = m_dataDirectory + "icons/" + icon;
  // The path is joined without a separator, so m_dataDirectory has to end in "/" for the icon to
  // be found.
  if (norvid::fileExists(iconFile))
    button->setIcon(QIcon(QString::fromStdString(iconFile)));
  button->setIconSize(QSize(30, 30));
  return button;
}

void fHelpDialog::openHelpPage(std::string page) {
  // Looked up again: the data folder may have been (re)installed since the dialog was built.
  const std::string documentationFolder = helppages::documentationFolder(norvid::getDataDirectory());
  // Before the first show this page is queued behind the home page, so Back leads home from it.
  helppages::loadIfExists(m_page, documentationFolder + "/" + page);
}

void fHelpDialog::on_homeButton_clicked() {
  // Uses the path worked out in the constructor and does not check the disk, so a missing file is
  // not logged here.
  helppages::load(m_page, m_homePage);
}

void fHelpDialog::on_backButton_clicked() {
  m_page->back();
}

void fHelpDialog::on_forwardButton_clicked() {
  m_page->forward();
}

void fHelpDialog::on_refreshButton_clicked() {
  m_page->reload();
}

void fHelpDialog::on_zoomInButton_clicked() {
  // From 100 this gives 115; at 400 the sum of 415 is out of range and nothing changes.
  m_zoom->applyZoom(m_zoom->percent() + WebZoomControls::kStepPercent);
}

void fHelpDialog::on_zoomOutButton_clicked() {
  m_zoom->applyZoom(m_zoom->percent() - WebZoomControls::kStepPercent);
}

void fHelpDialog::on_zoomSliderMoved(int position) {
  // Position 4 means 40 + 4 * 15 = 100 percent. applyZoom() moves the slider with its signals
  // blocked, so this slot is not entered again.
  m_zoom->applyZoom(WebZoomControls::percentOfSliderPosition(position));
}

void fHelpDialog::wheelEvent(QWheelEvent* event) {
  m_zoom->handleWheel(event);
}
