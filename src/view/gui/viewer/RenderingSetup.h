#pragma once
// How the views draw, chosen once at start-up for the OpenGL renderer at hand.
#include <string>

// True for a renderer that rasterises on the processor (Mesa's llvmpipe, softpipe and swrast, as under
// Xvfb, in virtual machines and on remote desktops without a GPU), from its GL_RENDERER text.
bool isSoftwareRenderer(const std::string& renderer);

// After the QApplication exists and before the first view: on a software renderer the views draw without
// multisample anti-aliasing, which there costs several times the rest of a frame, and the windows Qt
// composes with OpenGL (those with a web view) get no depth or stencil buffer of their own, which the
// renderer would allocate and clear at the window's size; with a GPU nothing changes.
void chooseViewSamplesForRenderer();

// Before the first text is measured. A view's corner annotation fits its font to the view by measuring its
// texts at every size from the last one up to 100 points, and the font cache holds one face per size: with
// room for all of them, the views after the first (and every later fit) find their faces in the cache
// instead of loading each again.
void keepAnnotationFontSizesCached();
