#pragma once
// How the views draw, chosen once at start-up for the OpenGL renderer at hand.
#include <string>

// True for a renderer that rasterises on the processor (Mesa's llvmpipe, softpipe and swrast, as under
// Xvfb, in virtual machines and on remote desktops without a GPU), from its GL_RENDERER text.
bool isSoftwareRenderer(const std::string& renderer);

// After the QApplication exists and before the first view: on a software renderer the views and the
// window draw without multisample anti-aliasing, which there costs several times the rest of a frame;
// with a GPU nothing changes.
void chooseViewSamplesForRenderer();
