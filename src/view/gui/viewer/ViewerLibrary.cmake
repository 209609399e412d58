# The slice viewer's classes as a library of their own, for the viewer's tests, test program and
# benchmarks (the Quillon program compiles the same sources into quillon_gui).
if(NOT TARGET quillon_viewer)
  set(_viewer_dir ${CMAKE_SOURCE_DIR}/src/view/gui/viewer)
  file(GLOB _viewer_sources CONFIGURE_DEPENDS ${_viewer_dir}/*.cpp ${_viewer_dir}/*.h)
  add_library(quillon_viewer STATIC ${_viewer_sources})
  set_target_properties(quillon_viewer PROPERTIES AUTOMOC ON)
  target_include_directories(quillon_viewer PUBLIC ${_viewer_dir})
  set(_viewer_libs norvid_core)
  if(TARGET norvid_imageio)
    list(APPEND _viewer_libs norvid_imageio)
  endif()
  target_link_libraries(quillon_viewer PUBLIC ${_viewer_libs} ITKCommon Qt5::Core Qt5::Gui Qt5::Widgets
                                              ${VTK_LIBRARIES})
  vtk_module_autoinit(TARGETS quillon_viewer MODULES ${VTK_LIBRARIES})
endif()
