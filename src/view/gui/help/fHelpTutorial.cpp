/*
 * Lays out the credits page above a row with the check box and the zoom controls, and queues the
 * page so that it loads on the first show. Zoom clicks and slider moves become percent values for
 * applyZoom(). The check box state is only passed on as a signal; the window itself neither stores
 * nor acts on it.
 */
#include "fHelpTutorial.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "DeferredWebPage.h"
#include "HelpPages.h"
#include "InstallationLookups.h"

fHelpTutorial::fHelpTutorial() : QDialog() {
  m_page = new DeferredWebPage(this);
  // The view does not exist yet, so the policy is kept and applied by makeView(). Expanding both
  // ways gives the page the window's spare room.
  m_page->setViewSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  m_zoom = new WebZoomControls(m_page, this);
  m_zoom->zoomSlider->setMaximumWidth(100);

  m_dataDirectory = norvid::getDataDirectory();
  m_documentationFolder = helppages::documentationFolder(m_dataDirectory);
  m_creditsPage = m_documentationFolder + "/1_credits.html";

  m_confirmationCheckBox = new QCheckBox("Never show again", this);
  m_confirmationCheckBox->setObjectName("confirmationCheckBox");
  m_confirmationCheckBox->setChecked(false);

  auto* controls = new QHBoxLayout();
  controls->addWidget(m_confirmationCheckBox);
  // The stretch takes the free width, which keeps the check box at the left and the zoom controls
  // at the right.
  controls->addStretch();
  controls->addWidget(m_zoom->zoomOutButton);
  controls->addWidget(m_zoom->zoomSlider);
  controls->addWidget(m_zoom->zoomInButton);
  controls->addWidget(m_zoom->percentLabel);
  controls->addWidget(m_zoom->percentSignLabel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_page->container());
  layout->addLayout(controls);

  setWindowTitle("About Quillon");
  // Once shown, the window blocks input to the program's other windows, but show() still returns
  // at once.
  setModal(true);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    setMinimumSize(screen->geometry().width() / 2, screen->geometry().height() / 2);

  // Connected after the initial state is set, so building the window reports no choice.
  connect(m_confirmationCheckBox, &QCheckBox::toggled, this, &fHelpTutorial::on_skipTutorialOnNextRun);
  connect(m_zoom->zoomInButton, &QPushButton::clicked, this, &fHelpTutorial::onZoomInBtnClicked);
  connect(m_zoom->zoomOutButton, &QPushButton::clicked, this, &fHelpTutorial::onZoomOutBtnClicked);
  connect(m_zoom->zoomSlider, &QSlider::valueChanged, this, &fHelpTutorial::onZoomSliderMoved);

  helppages::loadIfExists(m_page, m_creditsPage);
  QApplication::processEvents();
}

// The page, the zoom controls and the widgets are Qt children, which the base class destructor
// deletes.
fHelpTutorial::~fHelpTutorial() = default;

QWebEngineView* fHelpTutorial::webView() const {
  return m_page->view();
}

void fHelpTutorial::setVisible(bool visible) {
  // Made before the window lays itself out for the show, so it opens at the size it always had.
  if (visible)
    m_page->makeView();
  QDialog::setVisible(visible);
}

void fHelpTutorial::on_skipTutorialOnNextRun(bool flag) {
  // Relays the check box, so a receiver needs to know the window only and not its widgets.
  emit skipTutorialOnNextRun(flag);
}

void fHelpTutorial::onZoomInBtnClicked() {
  m_zoom->applyZoom(m_zoom->percent() + WebZoomControls::kStepPercent);
}

void fHelpTutorial::onZoomOutBtnClicked() {
  // At 40 this asks for 25, which is out of range, so the zoom stays at 40.
  m_zoom->applyZoom(m_zoom->percent() - WebZoomControls::kStepPercent);
}

void fHelpTutorial::onZoomSliderMoved(int position) {
  // The last position, 24, gives 40 + 24 * 15 = 400 percent.
  m_zoom->applyZoom(WebZoomControls::percentOfSliderPosition(position));
}

void fHelpTutorial::wheelEvent(QWheelEvent* event) {
  m_zoom->handleWheel(event);
}
