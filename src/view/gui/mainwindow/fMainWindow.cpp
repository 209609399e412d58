// Construction, destruction and closing of the main window.
#include "fMainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QMessageBox>
#include <QPushButton>

#include <fstream>

#include "AppearancePage.h"
#include "ApplicationPreferences.h"
#include "DialogHelpers.h"
#include "FileUtils.h"
#include "Landmarks.h"
#include "PreferencesDialog.h"
#include "StartupGlobals.h"
#include "StringUtils.h"
#include "SystemUtils.h"
#include "TimeUtils.h"
#include "fBottomImageInfoTip.h"
#include "fDrawingPanel.h"
#include "fHelpDialog.h"
#include "fImagesPanel.h"
#include "fSegmentationPanel.h"
#include "SlicerManager.h"
#include "ViewDigitKeys.h"
#include "ViewWidget.h"
#include "fTrainingPanel.h"

// Builds the window in dependent steps: form widgets and preferences, the three views, the panels
// in their tabs, menus, then the state that slots read, and the signal connections. Several values
// are set on purpose before their signal is connected, so moving a connect upwards can make a slot
// run during construction.
fMainWindow::fMainWindow() : QMainWindow(nullptr) {
  setupUi(this);

  ApplicationPreferences::Instance()->ReadFromSettings();
  ApplicationPreferences::Instance()->DisplayPreferences();

  // Has no owner until addLayout puts it into the central grid further down.
  m_bottomLayout = new QHBoxLayout();
  createMenus();
  setStatusBar(m_statusBar);

  // Each view widget has its render window; the image managers attach their views to them.
  m_sagittalView = new ViewWidget(m_sagittalFrame);
  m_axialView = new ViewWidget(m_axialFrame);
  m_coronalView = new ViewWidget(m_coronalFrame);
  m_sagittalRenderWindow = m_sagittalView->renderWindow();
  m_axialRenderWindow = m_axialView->renderWindow();
  m_coronalRenderWindow = m_coronalView->renderWindow();
  // Mouse tracking delivers move events to a view even while no button is held. The event filter
  // sees each view's events before the view does.
  for (auto* view : {m_sagittalView, m_axialView, m_coronalView}) {
    view->setAttribute(Qt::WA_MouseTracking);
    view->installEventFilter(new ViewDigitKeys(view));
  }
  m_sagittalFrameGrid->addWidget(m_sagittalView, 0, 0);
  m_axialFrameGrid->addWidget(m_axialView, 0, 0);
  m_coronalFrameGrid->addWidget(m_coronalView, 0, 0);

  // The stored font and theme apply now, before the panels are built; the dialog that edits them is built
  // when it is first opened.
  m_appearancePage = new AppearancePage();
  m_appearancePage->Restore();

  m_infoTip = new fBottomImageInfoTip(m_centralWidget);
  // The dock and its (still empty) tabs go into the window before the panels: each panel then joins the
  // window once, where moving the filled tabs in would restyle every widget of every panel twice. The
  // focus chain comes out the same: information bar, dock, tabs, then the panels in tab order.
  m_toolTabsDock->setWindowFlags(Qt::Window);
  // The user can neither close, move nor float the dock. It sits in the central grid as an
  // ordinary widget, not in one of the main window's dock areas.
  m_toolTabsDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  m_toolTabsDock->setWidget(m_toolTabs);
  m_centralGrid->addWidget(m_toolTabsDock, 0, 0, 1, 3);
  // The panels start without a parent, and the tab widget adopts each one as it is inserted. Their
  // tab texts are set near the end of the constructor.
  m_imagesPanel = new fImagesPanel(nullptr);
  m_toolTabs->insertTab(0, m_imagesPanel, QString());

  m_drawingPanel = new fDrawingPanel(nullptr);
  m_segmentationPanel = new fSegmentationPanel(nullptr);
  m_trainingPanel = new fTrainingPanel(nullptr);
  m_toolTabs->addTab(m_drawingPanel, QString());
  m_toolTabs->addTab(m_segmentationPanel, "Segmentation");
  m_toolTabs->addTab(m_trainingPanel, "Training");

  // Equal minimum and maximum fix the height of the tabs: a drawing panel that asks for 120 pixels
  // gives 145 for both. The drawing panel must therefore exist by now.
  m_toolTabs->setMinimumHeight(m_drawingPanel->sizeHint().height() + 25);
  m_toolTabs->setMaximumHeight(m_toolTabs->minimumHeight());

  // Grid row 3 holds the separator across all three columns; the bottom layout takes rows 4 and 5
  // below it.
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  m_centralGrid->addWidget(line, 3, 0, 1, 3);
  setCentralWidget(m_centralWidget);

  m_axialView->raise();
  m_coronalView->raise();
  m_sagittalView->raise();
  m_infoTip->raise();
  m_toolTabs->raise();

  m_helpMenu->addAction(m_usageAction);
  m_menuBar->addMenu(m_fileMenu);
  m_menuBar->addMenu(m_preprocessingMenu);
  m_menuBar->addMenu(m_helpMenu);
  setMenuBar(m_menuBar);
  m_loadMenu->addAction(m_loadImagesAction);
  m_loadMenu->addAction(m_loadMaskAction);
  m_saveMenu->addAction(m_saveImageAction);
  m_saveMenu->addAction(m_saveMaskAction);
  m_fileMenu->addMenu(m_loadMenu);
  m_fileMenu->addMenu(m_saveMenu);
  m_fileMenu->addAction(m_preferencesAction);
  m_fileMenu->addAction(m_exitAction);
  // panelChanged is connected to the tabs only later, so this selection does not call it.
  m_toolTabs->setCurrentIndex(0);

  // The stretch between the two widgets keeps the information bar at the left and the window/level
  // box at the right.
  m_bottomLayout->addWidget(m_infoTip);
  m_bottomLayout->addStretch();
  m_bottomLayout->addWidget(m_windowLevelBox);
  m_centralGrid->addLayout(m_bottomLayout, 4, 0, 2, 3);

  // The leading blank is dropped, so the seven names give eight entries: the last is blank and its
  // action is null, which a loop over the entries must allow for. The window is the parent of the
  // actions.
  m_preprocessingEntries =
      buildApplicationMenu(" Fieldmend-N3 Quietpass-SUSAN Alignor HistogramMatching Scalevane skullsift GlimraPipeline",
                           this, m_preprocessingMenu, "", false);

  // A shortcut to the panel's own table, needed by the connections below; the window must not
  // delete it.
  m_imagesTable = m_imagesPanel->m_imagesTable;
  setWindowTitle(tr("Halvo"));
  m_lastInputFolder.clear();
  m_currentImageId.clear();
  m_currentPickedImageId.clear();
  m_currentPickedImageIndex = 0;

  createTemporaryFolder();

  // The three point sets are plain heap objects told apart by the number they get, and the
  // destructor deletes them.
  m_landmarks = new Landmarks(0);
  m_seedPoints = new Landmarks(1);
  m_tissuePoints = new Landmarks(2);
  m_mask = vtkSmartPointer<vtkImageData>::New();
  m_slicerManagers.clear();

  // Set before valueChanged is connected, so imageSliderChanged does not run here.
  m_imageSlider->setEnabled(false);
  m_imageSlider->setValue(0);
  connect(m_imagesPanel, &fImagesPanel::sigOverlayCheckBoxChanged, this, &fMainWindow::overlayUseStateChanged);
  connect(m_imagesPanel, &fImagesPanel::sigOverlaySliderChanged, this, &fMainWindow::overlaySliderChanged);
  connect(m_imagesPanel, &fImagesPanel::sigOverlayChanged, this, qOverload<>(&fMainWindow::overlayChanged));
  connect(m_imagesPanel, &fImagesPanel::sigVelmoraClicked, this, &fMainWindow::ApplicationVelmora);
  connect(m_imagesPanel, &fImagesPanel::CompareModeToggled, this, &fMainWindow::EnableComparisonMode);
  connect(m_imagesPanel, &fImagesPanel::sigImageModalityChanged, this, &fMainWindow::imageModalityChanged);
  connect(m_imagesPanel, &fImagesPanel::helpClicked_Interaction, this, &fMainWindow::help_contextual);
  connect(m_imageSlider, &QSlider::valueChanged, this, &fMainWindow::imageSliderChanged);
  // Runs before currentIndexChanged is connected, so an index change made while the presets are
  // set up does not reach UpdateWindowLevel.
  SetPresetComboBox();

  m_viewSliders = {m_axialSlider, m_coronalSlider, m_sagittalSlider};
  for (auto* slider : m_viewSliders)
    slider->hide();
  connect(m_axialSlider, &QSlider::valueChanged, this, &fMainWindow::AxialViewSliderChanged);
  connect(m_coronalSlider, &QSlider::valueChanged, this, &fMainWindow::CoronalViewSliderChanged);
  connect(m_sagittalSlider, &QSlider::valueChanged, this, &fMainWindow::SaggitalViewSliderChanged);
  connect(m_loadImagesAction, &QAction::triggered, this, [this]() { openImages(); });
  connect(m_saveMaskAction, &QAction::triggered, this, &fMainWindow::SaveDrawing);
  connect(m_saveImageAction, &QAction::triggered, this, &fMainWindow::SaveImage);
  connect(m_preferencesAction, &QAction::triggered, this, &fMainWindow::OnPreferencesMenuClicked);
  connect(m_loadMaskAction, &QAction::triggered, this, &fMainWindow::LoadDrawing);
  // Leaving through the menu goes through closeEvent, so it meets the same checks as the window's
  // close button.
  connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
  connect(m_usageAction, &QAction::triggered, this, &fMainWindow::help_Interactions);
  connect(&m_helpTutorial, &fHelpTutorial::skipTutorialOnNextRun, this, &fMainWindow::skipTutorial);

  wirePreprocessingMenu();

  // Both signals are needed: a click on an item that is already selected changes no selection and
  // raises only itemClicked. A click that selects another item can raise both, so the two
  // overloads may run for one click.
  connect(m_imagesTable, &QTableWidget::itemSelectionChanged, this, qOverload<>(&fMainWindow::DisplayChanged));
  connect(m_imagesTable, &QTableWidget::itemClicked, this, qOverload<QTableWidgetItem*>(&fMainWindow::DisplayChanged));
  connect(m_imagesPanel, &fImagesPanel::sigImageTableSelectionChanged, this, qOverload<>(&fMainWindow::DisplayChanged));
  // editingFinished comes on Enter or loss of focus, so a half-typed window or level is not
  // applied. The threshold box below reports each change at once.
  connect(m_windowSpinBox, &QDoubleSpinBox::editingFinished, this, &fMainWindow::WindowLevelEdited);
  connect(m_levelSpinBox, &QDoubleSpinBox::editingFinished, this, &fMainWindow::WindowLevelEdited);
  connect(m_presetComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &fMainWindow::UpdateWindowLevel);
  connect(m_thresholdSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
          &fMainWindow::thresholdSpinBoxChanged);
  // Already connected, so a change to 20 calls thresholdSpinBoxChanged right here, while no image
  // is loaded; that slot has to cope with an empty manager list.
  m_thresholdSpinBox->setValue(20.0);
  connect(m_segmentationPanel, &fSegmentationPanel::helpClicked_SegmentationUsage, this, &fMainWindow::help_contextual);
  connect(m_trainingPanel, &fTrainingPanel::helpClicked_SegmentationUsage, this, &fMainWindow::help_contextual);
  connect(m_drawingPanel, &fDrawingPanel::clearMask, this, &fMainWindow::clearMask);
  connect(m_drawingPanel, &fDrawingPanel::CurrentBrushSizeChanged, this, &fMainWindow::ChangeBrushSize);
  connect(m_drawingPanel, &fDrawingPanel::UndoButtonClicked, this, &fMainWindow::UndoFunctionality);
  connect(m_drawingPanel, &fDrawingPanel::shapesButtonClicked, this, [this](int mode) { updateDrawMode(mode); });
  // The label number is dropped: updateDrawMode is called without a mode, unlike for the shape
  // buttons, which pass theirs.
  connect(m_drawingPanel, &fDrawingPanel::CurrentDrawingLabelChanged, this, [this](int) { updateDrawMode(); });
  connect(m_drawingPanel, &fDrawingPanel::CurrentMaskOpacityChanged, this, &fMainWindow::ChangeMaskOpacity);
  connect(m_drawingPanel, &fDrawingPanel::helpClicked_Interaction, this, &fMainWindow::help_contextual);
  connect(m_drawingPanel, &fDrawingPanel::sig_ChangeLabelValuesClicked, this, &fMainWindow::CallLabelValuesChange);
  connect(m_toolTabs, &QTabWidget::currentChanged, this, &fMainWindow::panelChanged);
  connect(m_infoTip, &fBottomImageInfoTip::MoveSlicerCursor, this, &fMainWindow::MoveSlicerCursor);

  m_axialView->hide();
  m_coronalView->hide();
  m_sagittalView->hide();
  m_infoTip->show();
  // The list type is spelled out because the pointers are of different widget classes, from which
  // a bare braced list could not deduce one type.
  for (QWidget* control :
       std::initializer_list<QWidget*>{m_windowLabel, m_windowSpinBox, m_levelSpinBox, m_levelLabel, m_thresholdLabel,
                                       m_thresholdSpinBox, m_presetLabel, m_presetComboBox}) {
    control->setEnabled(false);
  }
  setAcceptDrops(true);
  m_drawingMode = 0;

  m_statusLabel = new QLabel(":");
  m_statusBar->addPermanentWidget(m_statusLabel);
  m_progressBar = new QProgressBar(this);
  // Three quarters of the window's width at this moment, 600 for a width of 800; later resizing
  // does not change it.
  m_progressBar->setFixedWidth(static_cast<int>(width() * 0.75));
  m_statusBar->addPermanentWidget(m_progressBar);
  m_progressBar->setValue(0);

  // Has no parent, so closeEvent closes it and the destructor deletes it explicitly.
  m_helpDialog = new fHelpDialog();
  connect(m_toolTabsDock, &QDockWidget::topLevelChanged, this, &fMainWindow::toolTabDockChanged);

  retranslateMenus();
  // Tabs are looked up by their panel, so the texts stay right if the tab order changes.
  m_toolTabs->setTabText(m_toolTabs->indexOf(m_drawingPanel), tr("Drawing"));
  m_toolTabs->setTabText(m_toolTabs->indexOf(m_imagesPanel), tr("Images"));
  m_toolTabs->setTabText(m_toolTabs->indexOf(m_segmentationPanel), tr("Segmentation"));
  m_toolTabs->setTabText(m_toolTabs->indexOf(m_trainingPanel), tr("Training"));

  // Despite its prefix, m_btnComputeClicked is a signal of the panel, not a field.
  connect(m_segmentationPanel, &fSegmentationPanel::m_btnComputeClicked, this, &fMainWindow::OnSegmentationClicked);
  connect(m_trainingPanel, &fTrainingPanel::m_btnComputeClicked, this, &fMainWindow::OnTrainingClicked);
}

// The per-run folder for temporary files: tmp_<thread id> in the version folder, or, when an earlier
// run left that name behind, the same name followed by the time of day.
void fMainWindow::createTemporaryFolder() {
  norvid::createDir(norvid::userVersionFolder);
  m_tempFolder = norvid::userVersionFolder + "tmp_" + norvid::threadIdString();
  if (norvid::directoryExists(m_tempFolder)) {
    // The colons are left out of the folder name: a time of 14:05:09 adds 140509 after the thread
    // id.
    for (const auto& part : norvid::stringSplit(norvid::getCurrentLocalTime(), ":"))
      m_tempFolder += part;
    m_tempFolder += "/";
  }
  norvid::createDir(m_tempFolder);
}

// Frees by hand what Qt's parent chain does not cover, in an order that matters: comparison mode,
// image managers, point sets, then the rest. Children of the window go afterwards, in the base
// class destructor.
fMainWindow::~fMainWindow() {
  // The comparison views give the windows back first; each manager then leaves the views and takes its
  // commands off the shared interaction styles before it goes, as a close does.
  if (m_comparisonMode)
    leaveComparisonMode(false);
  // Ends only because removeImageManager takes the manager out of m_slicerManagers; if it ever
  // returned without doing so, this would loop forever.
  while (!m_slicerManagers.empty())
    removeImageManager(m_slicerManagers.back());
  delete m_landmarks;
  delete m_seedPoints;
  delete m_tissuePoints;
  norvid::removeEmptyDir(m_tempFolder);
  // Written only when the user asked for it in this run. If the file cannot be opened, the choice
  // is lost without a message.
  if (m_skipTutorial) {
    std::ofstream file(norvid::tutorialFile, std::ios::trunc);
    if (file)
      file << "User doesn't need the tutorial screen.\n";
  }
  delete m_helpDialog;
  delete m_segmentationPanel;
  delete m_trainingPanel;
  ApplicationPreferences::Instance()->WriteToSettings();
  // The appearance page has exactly one owner: this window until the preferences dialog is first
  // built, that dialog afterwards. Deleting both would destroy the page twice.
  if (m_preferencesDialog)
    delete m_preferencesDialog;  // and the page it took over
  else
    delete m_appearancePage;
  // Menus have no parent: the menu bar only shows them.
  delete m_fileMenu;
  delete m_loadMenu;
  delete m_saveMenu;
  delete m_preprocessingMenu;
  delete m_helpMenu;
}

// A close passes three gates in turn: no outside program running, the unsaved mask settled, and
// the user's confirmation. Ignoring the event at any of them keeps the window open.
void fMainWindow::closeEvent(QCloseEvent* event) {
  // StartExternalApplication holds this counter above zero while a program runs. Testing it first
  // spares the user the mask question for a close that cannot happen.
  if (m_runningApplications > 0) {
    norvid::ShowErrorMessage("Please close all external applications before exiting.", "Error");
    event->ignore();
    return;
  }
  // Comes before the test for the confirmation file, so switching off the confirmation does not
  // skip the question of an unsaved mask.
  if (!settleUnsavedMask()) {
    event->ignore();
    return;
  }
  // Only the file's existence counts, its text is never read here; deleting the file brings the
  // confirmation back.
  if (norvid::fileExists(norvid::closeFile)) {
    // The help dialog is a top-level window of its own; left open, it would keep Qt from ending
    // the event loop when the main window closes.
    m_helpDialog->close();
    event->accept();
    return;
  }
  QMessageBox box;
  box.setWindowTitle("Close Confirmation!");
  box.setText("Are you certain you would like to exit?");
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  // Enter therefore keeps the program open, and so does Escape, which Qt maps to the single No
  // button.
  box.setDefaultButton(QMessageBox::No);
  // Among the buttons, but with its signals blocked so that ticking it does not close the box.
  auto* neverAsk = new QCheckBox("Never ask again");
  neverAsk->blockSignals(true);
  // The box takes ownership of the check box but outlives exec(), so its state can still be read
  // below.
  box.addButton(neverAsk, QMessageBox::ActionRole);
  if (box.exec() == QMessageBox::Yes) {
    // The tick counts only together with Yes; ticking it and answering No stores nothing.
    if (neverAsk->isChecked()) {
      std::ofstream file(norvid::closeFile, std::ios::trunc);
      if (file)
        file << "User doesn't want close confirmation.\n";
    }
    m_helpDialog->close();
    event->accept();
  } else {
    event->ignore();
  }
}

// The number is the tab's position, not a fixed id: images 0, drawing 1, segmentation 2, training
// 3. Inserting a tab before these shifts the numbers for every caller.
int fMainWindow::getActiveTabId() {
  return m_toolTabs->currentIndex();
}

// The drawing panel holds the selection and the window keeps no copy, so the answer is current at
// each call.
int fMainWindow::getSelectedDrawLabel() {
  return m_drawingPanel->getSelectedDrawLabel();
}

// Read from the panel in the same way, so it is valid only once the constructor has built the
// drawing panel.
int fMainWindow::getSelectedDrawSize() {
  return m_drawingPanel->getSelectedDrawSize();
}
