// Which OpenGL renderers count as software rasterisers, from the GL_RENDERER texts drivers give.
#include <gtest/gtest.h>

#include "RenderingSetup.h"

// Checks isSoftwareRenderer against a table of renderer texts; the AMD and SVGA3D rows contain
// "LLVM" yet expect false, so a match on that word alone fails here.
TEST(RenderingSetup, SoftwareRasterisersAreToldFromGpusWhoseDriversAlsoNameLlvm) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa X11 swrast", true},
      {"AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3080/PCIe/SSE2", false},
      {"SVGA3D; build: RELEASE;  LLVM;", false},
      {"", false},
  };
  // A mismatch does not stop the loop, so one run reports every wrong row, each named by its
  // streamed text.
  for (const auto& c : cases)
    EXPECT_EQ(isSoftwareRenderer(c.renderer), c.software) << c.renderer;
}
