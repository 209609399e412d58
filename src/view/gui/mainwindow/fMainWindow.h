#pragma once
// The one main window: three slice views, the tool tabs, the menus, the status bar and the slots that
// the panels, dialogs and image managers report to. Its implementation is split by concern:
// fMainWindow.cpp (construction and lifetime), fMainWindowMenus.cpp, fMainWindowLoading.cpp,
// fMainWindowMask.cpp, fMainWindowSaving.cpp, fMainWindowApplications.cpp (outside programs),
// fMainWindowTable.cpp (image table, closing, status), fMainWindowNavigation.cpp,
// fMainWindowComparison.cpp and fMainWindowPreprocessing.cpp.
#include <QMainWindow>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkImageData.h>
#include <vtkSmartPointer.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationMenuEntry.h"
#include "fDeepMedicDialog.h"
#include "fGlimraSegmentation.h"
#include "fHelpTutorial.h"
#include "fHistoMatcher.h"
#include "fMainWindowForm.h"
#include "fRegistrationDialog.h"
#include "MaskLabelVisibility.h"
#include "MaskSaveState.h"
#include "ViewWidget.h"
#include "ViewerHost.h"
#include "ImageTypes.h"
#include "PointVal.h"
#include <QVariantList>
#include <vtkDataArray.h>

class QCloseEvent;
class ImageProbe;
class ImageReadAhead;
class QTimer;
class QDragEnterEvent;
class QDropEvent;
class AppearancePage;
class PreferencesDialog;
class fDrawingPanel;
class fImagesPanel;
class fBottomImageInfoTip;
class fSegmentationPanel;
class fTrainingPanel;
class fHelpDialog;
class SlicerManager;
class Slicer;
class Landmarks;

class fMainWindow : public QMainWindow, private Ui::fMainWindow, public ViewerHost {
  Q_OBJECT

 public:
  fMainWindow();
  ~fMainWindow() override;

  // Called by main with the images that exist; loading does nothing with the two point files.
  void LoadFromCommandLine(std::vector<QString> images, bool comparisonMode, std::string maskFile,
                           std::string tumorPtFile, std::string tissuePtFile, float maskOpacity,
                           bool closeAllAfterLoading);
  // The command-line images main started probing and reading before the window existed: the next
  // LoadFromCommandLine takes their probes and drops what it did not use.
  void useImagesReadAhead(ImageReadAhead* readAhead) { m_imagesReadAhead = readAhead; }

  // Loading: one NIfTI file (also used by the in-process preprocessing), and the label mask's geometry
  // taken from the first image. Image table and view helpers shared by loading, closing and navigation.
  void LoadSlicerImages(const std::string& fileName, bool skipDuplicates);
  void setupMaskFromImage(vtkImageData* image);
  int getImageIndex(QTableWidgetItem* item);
  QTableWidgetItem* getImageTableItem(SlicerManager* manager);
  void updateViewSlider(int image, int view);
  void attachNewestImageToViews();
  void installInteractorStyles();

  // The dialogs of the preprocessing and segmentation menus, each built the first time it is asked for
  // (most sessions open none of them, and each costs the start-up its widgets) and reused after that.
  fRegistrationDialog& registrationDialog();
  fDeepMedicDialog& deepMedicDialog();
  fHistoMatcher& histoMatcher();
  fGlimraSegmentation& glimraDialog();

  // File > Preferences, built the first time it is opened around the page start-up applied the stored
  // font and theme with.
  PreferencesDialog& preferencesDialog();
  fDrawingPanel* m_drawingPanel = nullptr;
  fImagesPanel* m_imagesPanel = nullptr;
  fBottomImageInfoTip* m_infoTip = nullptr;
  fSegmentationPanel* m_segmentationPanel = nullptr;
  fTrainingPanel* m_trainingPanel = nullptr;

  // Menus and actions.
  QMenuBar* m_menuBar = nullptr;
  QMenu* m_fileMenu = nullptr;
  QMenu* m_loadMenu = nullptr;
  QMenu* m_saveMenu = nullptr;
  QMenu* m_preprocessingMenu = nullptr;
  QMenu* m_helpMenu = nullptr;
  QAction* m_loadImagesAction = nullptr;
  QAction* m_loadMaskAction = nullptr;
  QAction* m_saveImageAction = nullptr;
  QAction* m_saveMaskAction = nullptr;
  QAction* m_preferencesAction = nullptr;
  QAction* m_exitAction = nullptr;
  QAction* m_usageAction = nullptr;
  std::vector<ApplicationMenuEntry> m_preprocessingEntries;

  // Views: one render window per view widget, shared by every image's view of that orientation.
  ViewWidget* m_sagittalView = nullptr;
  ViewWidget* m_axialView = nullptr;
  ViewWidget* m_coronalView = nullptr;
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> m_sagittalRenderWindow;
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> m_axialRenderWindow;
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> m_coronalRenderWindow;

  QHBoxLayout* m_bottomLayout = nullptr;
  QTableWidget* m_imagesTable = nullptr;
  std::string m_tempFolder;
  std::vector<SlicerManager*> m_slicerManagers;
  QString m_lastInputFolder;
  std::vector<QSlider*> m_viewSliders;
  std::string m_currentImageId;
  std::string m_currentPickedImageId;
  int m_currentPickedImageIndex = 0;
  bool m_advancedVisualizer = false;
  QProgressBar* m_progressBar = nullptr;
  QLabel* m_statusLabel = nullptr;
  // Clears a progress text 10 s after it was shown; an outcome text stops it (null until the first text).
  QTimer* m_statusClearTimer = nullptr;
  Landmarks* m_landmarks = nullptr;
  Landmarks* m_seedPoints = nullptr;
  Landmarks* m_tissuePoints = nullptr;
  vtkSmartPointer<vtkImageData> m_mask;
  int m_drawingMode = 0;
  int m_borderRect[5] = {0, 0, 0, 0, 0};
  fHelpDialog* m_helpDialog = nullptr;
  fHelpTutorial m_helpTutorial;
  bool m_comparisonMode = false;
  bool m_skipTutorial = false;
  std::atomic<int> m_runningApplications{0};

  // Label mask undo. Each step keeps the set-up of the mask it was recorded on: a step from before the mask
  // was set up again for a new first image is dropped, never written into the new mask.
  struct MaskUndoStep {
    std::vector<PointVal> points;
    unsigned long maskSetup = 0;
  };
  std::vector<MaskUndoStep> m_undoStack;
  void UpdateAction(std::vector<PointVal> points);
  void makeStroke(const std::vector<ImageTypeShort3D::IndexType>& indices, int value);
  ImageTypeFloat3D::Pointer getMaskImage();
  bool isMaskDefined();
  // The mask's current set-up; it changes whenever the mask's voxel array has been replaced.
  unsigned long currentMaskSetup();
  unsigned long m_maskSetup = 0;
  vtkSmartPointer<vtkDataArray> m_maskSetupScalars;

  // Label edits that no file has yet. Before an action that would lose them (closing the last image, Close
  // All, loading a mask over them, leaving) the user is asked to save, discard or cancel; true when the
  // action may go on.
  bool settleUnsavedMask();
  MaskSaveState m_maskSaveState;

  // Read by the view commands and the menu code.
  QTabWidget* toolTabs() const { return m_toolTabs; }
  QStatusBar* statusBarWidget() const { return m_statusBar; }

  // What the view commands read of the window (fMainWindowViewerHost.cpp); the slots they call are the
  // window's own slots of the same names.
  int GetDrawingMode() const override;
  int GetToolTabIndex() const override;
  int GetDrawingLabel() const override;
  int GetBrushSize() const override;
  MaskLabelVisibility* GetMaskLabelVisibility() override;
  MaskLabelVisibility m_maskLabelVisibility;  // the mask labels every view shows

 signals:
  void SelectedImageHasChanged(SlicerManager*);
  void LandmarksFocused(bool bFocused);
  void SeedPointsFocused(bool bFocused);
  void TissuePointsFocused(bool bFocused);

 public slots:
  // Construction and lifetime.
  void skipTutorial(bool flag) { m_skipTutorial = flag; }
  void EnableAdvancedVisualizer() { m_advancedVisualizer = true; }
  int getActiveTabId();
  int getSelectedDrawLabel();
  int getSelectedDrawSize();
  bool tumorPointSelected() { return false; }

  // Menus.
  void help_Interactions();
  void ImageSkullStripping();

  // Loading.
  void openImages(QStringList files = QStringList(), bool callingFromCmd = false);
  void openDicomImages(QString folder);

  // Mask, drawing state and undo; mask loading.
  void clearMask(int label);
  void ChangeBrushSize(int size);
  void UndoFunctionality();
  void updateDrawMode(int mode = -1);
  void ChangeMaskOpacity(int opacity);
  void UpdateActionQ(QVariantList points);
  void SetOpacity();
  void LoadDrawing();
  void readMaskFile(std::string maskFileName);
  void CallLabelValuesChange(const std::string oldValues, const std::string newValues);

  // Saving.
  void SaveImage();
  void SaveImage_withFile(int indexOfInputImageToWrite, QString saveFileName);
  void SaveDrawing();
  // A two-dimensional file as a one-slice volume in the temporary folder; empty when it cannot be read.
  std::string ConversionFrom2Dto3D(std::string fileName);

  // Outside programs. Each runs through StartExternalApplication, which counts it as running meanwhile
  // and returns its status (0 is success).
  int StartExternalApplication(QString program, QStringList arguments);
  void Registration(std::string fixedFileName, std::vector<std::string> inputFileNames,
                    std::vector<std::string> outputFileNames, std::vector<std::string> matrixFileNames,
                    std::string metrics, bool rigidMode, bool affineMode, bool deformMode, std::string radii,
                    std::string iterations);
  void ApplicationVelmora();
  void ImageRegistration();
  void ImageGlimraPipeline();
  void CallGlimraPipeline(const std::string t1ceImage, const std::string t1Image, const std::string t2Image,
                          const std::string flImage, const std::string outputDir);
  void CallDeepMedicSegmentation(const std::string modelDirectory, const std::string outputDirectory);

  // Image table, closing and status.
  void updateProgress(int progress, std::string message, int max = 100);
  // How a run of an outside program whose result is not loaded ended: the progress bar full or empty, and
  // the text, which stays until the next status.
  void reportRunOutcome(bool succeeded, const std::string& text);
  void CloseImage(QTableWidgetItem* item);
  void CloseAllImages();
  void overlayUseStateChanged(int state);
  void overlaySliderChanged(int value);
  void help_contextual(std::string startPage);
  void thresholdSpinBoxChanged();
  void panelChanged(int current);
  void OnPreferencesMenuClicked();
  void OnSegmentationClicked();
  void OnTrainingClicked();

  // Navigation, linking and window level.
  void overlayChanged();
  void imageModalityChanged(int value);
  void imageSliderChanged();
  void AxialViewSliderChanged();
  void CoronalViewSliderChanged();
  void SaggitalViewSliderChanged();
  void DisplayChanged();
  void DisplayChanged(QTableWidgetItem* item);
  void WindowLevelEdited();
  void UpdateWindowLevel();
  void SetPresetComboBox();
  void MoveSlicerCursor(double x, double y, double z, int mode = 0);
  void toolTabDockChanged(bool bUnDocked);
  void CurrentImageChanged(std::string& id);
  void CurrentPickedImageChanged(std::string id);
  void MousePositionChanged(int visibility, double x, double y, double z, double X, double Y, double Z, double value);
  void UpdateLinkManager(std::string id, int slicer, double x, double y, double z);
  void UpdateLinkedNavigation(Slicer* refSlicer);
  void AddLink(std::string image1, std::string image2);
  void RemoveLink(std::string image1, std::string image2);
  void SetImageInfoIntensityValue(double value);
  void SetImageInfoZSlicePosition(int zslice);
  void UpdateSliceRange(int slicer, int min, int max);
  void UpdateSlice(int slicer, int slice);
  void propogateSlicerPosition(int slicerId = 0, int imageId = -1);
  void ChangeImageWithOrder(SlicerManager* sm, int order);
  void ImageInfoChanged();
  void UpdateRenderWindows();
  void ResetTransformationToIdentity();
  void overlayChanged(QTableWidgetItem* item);
  void WindowLevelChanged();
  void SetWindowLevel(double w, double l);
  void UpdateBorderWidget(double startX, double startY, double endX, double endY);
  void UpdateBorderWidget(double startZ, double endZ);

  // Comparison mode.
  void EnableComparisonMode(bool on);
  void OnSliderMovedInComparisonMode(int value);

 public:
  // With exactly two or three images loaded, that many comparison views; otherwise none.
  std::vector<vtkSmartPointer<Slicer>> GetComparisonViewers();
  // The three comparison views, made by the first switch-on and kept with the window.
  std::vector<vtkSmartPointer<Slicer>> m_comparisonViewers;

 private:
  std::unique_ptr<fRegistrationDialog> m_registrationDialog;
  std::unique_ptr<fDeepMedicDialog> m_deepMedicDialog;
  std::unique_ptr<fHistoMatcher> m_histoMatcher;
  std::unique_ptr<fGlimraSegmentation> m_glimraDialog;
  AppearancePage* m_appearancePage = nullptr;  // owned by the preferences dialog once there is one
  PreferencesDialog* m_preferencesDialog = nullptr;

  void enterComparisonMode();
  // `showImages` shows the images again at once; a load or close in progress does that itself.
  void leaveComparisonMode(bool showImages);

 public slots:

  // In-process preprocessing.
  void ImageDenoising();
  void ImageBiasCorrection();
  void ImageHistogramMatching();
  void CallImageHistogramMatching(const std::string referenceImage, const std::string inputImageFile,
                                  const std::string outputImageFile);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void createMenus();
  void wirePreprocessingMenu();
  void retranslateMenus();
  void createTemporaryFolder();
  void connectTableRows();

  // Loading, table and navigation state.
  void connectImageManager(SlicerManager* manager);
  void showLoadError(const std::string& fileName, const std::string& reason);
  // Each load takes the file's probe (its one header read); `gridChecked`: the caller has compared the
  // probe's grid with the first image's already.
  bool loadImageFile(ImageProbe& probe, bool skipDuplicates, bool gridChecked = false);
  bool refuseByName(const std::string& fileName);
  bool loadDicomFolder(ImageProbe& probe, bool gridChecked = false);
  void finishImageLoad(SlicerManager* manager, const std::string& fileName, bool byName);
  void undoImageLoad(SlicerManager* manager, int rowsBefore);
  void removeImageManager(SlicerManager* manager);
  void closeImageRow(QTableWidgetItem* item);
  // SaveDrawing's work; true when the mask was written.
  bool saveDrawing();
  SlicerManager* selectedImage();
  int m_loadDepth = 0;                  // loads in progress (drops wait for none)
  unsigned long m_nextImageNumber = 0;  // image identifiers never repeat within a run
  int m_lastAxialSliderValue = -1;
  int m_lastCoronalSliderValue = -1;
  int m_lastSagittalSliderValue = -1;
  int m_lastImageSliderValue = -1;
  // While set, loads list their failures here instead of showing them.
  std::string* m_loadFailures = nullptr;
  ImageReadAhead* m_imagesReadAhead = nullptr;
  void showStatus(const QString& text, bool clearLater);
};
