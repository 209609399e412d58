# Debian 12 packages only. ITK's UseITK is deliberately not included: it would register the
# image-IO factories in ITK's own order before main; the programs register theirs in a fixed order.
find_package(Threads REQUIRED)
find_package(yaml-cpp REQUIRED)
# Only the ITK modules the programs, tests and tools use: the image-file formats every program registers, the
# filters and optimisers of the algorithms, metrics and viewer.
find_package(ITK REQUIRED COMPONENTS
  ITKCommon ITKIOImageBase ITKIOBMP ITKIOBioRad ITKIOBruker ITKIOGDCM ITKIOGE ITKIOGIPL ITKIOHDF5 ITKIOJPEG ITKIOLSM
  ITKIOMINC ITKIOMRC ITKIOMeta ITKIONIFTI ITKIONRRD ITKIOPNG ITKIOStimulate ITKIOTIFF ITKIOVTK
  ITKImageFilterBase ITKImageIntensity ITKImageGrid ITKImageFeature ITKImageFunction ITKImageStatistics
  ITKThresholding ITKRegionGrowing ITKLabelVoting ITKDistanceMap ITKBiasCorrection ITKSmoothing ITKStatistics
  ITKOptimizers ITKVNL)
include_directories(SYSTEM ${ITK_INCLUDE_DIRS})
find_package(GDCM REQUIRED)
# The voxels of a compressed NIfTI file are inflated in one call (several times faster than zlib).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
# The GUI loads the font configuration on a thread of its own while it starts.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(Qt5 REQUIRED COMPONENTS Core Gui Widgets Test WebEngineWidgets)
# The VTK modules the viewer, the main window and the VTK-to-ITK conversion use, and the OpenGL and FreeType
# implementations their rendering classes are made from at run time.
find_package(VTK REQUIRED COMPONENTS
  CommonCore CommonDataModel CommonExecutionModel CommonMath CommonTransforms FiltersCore FiltersGeneral
  FiltersSources ImagingColor ImagingCore InteractionImage InteractionStyle InteractionWidgets RenderingAnnotation
  RenderingCore RenderingLabel RenderingOpenGL2 RenderingFreeType GUISupportQt)
find_package(GTest)
find_package(benchmark)
