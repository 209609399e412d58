#pragma once
// The start-up probe of the OpenGL version, run once per machine.
#include <string>

struct OpenGLInfo {
  std::string version;
  std::string renderer;
  std::string vendor;
  int major = 1;
  int minor = 0;
};

// Creates an off-screen context with the default format and reads its strings and version. True for
// OpenGL 3.2 or newer; false also when no context can be made current. Needs a QGuiApplication.
bool checkOpenGLVersion(OpenGLInfo& info);

// Skipped when the flag file exists; otherwise probes, and on success writes the flag file. On failure
// requests software rendering and warns on standard error. Returns the probe's result (true when skipped).
bool runOpenGLCheckOnce(const std::string& flagFile);
