# Debian 12 packages only. ITK's UseITK is deliberately not included: it would register the
# image-IO factories in ITK's own order before main; the programs register theirs in a fixed order.
find_package(Threads REQUIRED)
find_package(yaml-cpp REQUIRED)
find_package(ITK REQUIRED)
include_directories(SYSTEM ${ITK_INCLUDE_DIRS})
find_package(GDCM REQUIRED)
# The voxels of a compressed NIfTI file are inflated in one call (several times faster than zlib).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
find_package(Qt5 REQUIRED COMPONENTS Core Gui Widgets OpenGL Test WebEngineWidgets)
find_package(VTK REQUIRED COMPONENTS
  CommonCore CommonDataModel CommonExecutionModel CommonMath CommonTransforms FiltersCore FiltersGeneral
  FiltersSources FiltersExtraction FiltersModeling ImagingCore ImagingColor ImagingGeneral ImagingMath ImagingSources
  ImagingStencil InteractionImage InteractionStyle InteractionWidgets
  RenderingAnnotation RenderingCore RenderingLabel RenderingOpenGL2 RenderingFreeType RenderingImage
  GUISupportQt IOImage)
find_package(GTest)
find_package(benchmark)
