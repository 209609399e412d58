/*
 * Probes the OpenGL version through a temporary off-screen context and remembers a success in a
 * flag file. runOpenGLCheckOnce is the entry for start-up; it calls checkOpenGLVersion when the
 * flag file is missing. A failed probe leaves no file, so the next start probes again and makes
 * the software rendering request again.
 */
#include "OpenGLCheck.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "FileUtils.h"
#include "SystemUtils.h"

#ifndef GL_MAJOR_VERSION
// Defined here for OpenGL headers that predate version 3.0 and lack these two names.
#define GL_MAJOR_VERSION 0x821B
#define GL_MINOR_VERSION 0x821C
#endif

namespace {
std::string glText(QOpenGLFunctions* gl, GLenum name) {
  // glGetString returns null on an error, and a std::string must not be built from null.
  const GLubyte* text = gl->glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}
}  // namespace

bool checkOpenGLVersion(OpenGLInfo& info) {
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  // On this path info is left untouched, so a fresh OpenGLInfo still reads 1.0.
  if (!context.create() || !context.makeCurrent(&surface))
    return false;
  QOpenGLFunctions* gl = context.functions();
  info.version = glText(gl, GL_VERSION);
  info.renderer = glText(gl, GL_RENDERER);
  info.vendor = glText(gl, GL_VENDOR);
  // Zero marks an unanswered query: a context that does not know the names leaves both values as
  // they are.
  GLint major = 0, minor = 0;
  gl->glGetIntegerv(GL_MAJOR_VERSION, &major);
  gl->glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Contexts older than 3.0 do not know the two integers: the version text tells then.
  if (major == 0 && !info.version.empty())
    std::sscanf(info.version.c_str(), "%d.%d", &major, &minor);
  info.major = major;
  info.minor = minor;
  // The texts are already copied into info, so they stay valid after the context is gone.
  context.doneCurrent();
  // 3.1 fails, 3.2 passes, and from 4.0 on the minor number does not matter.
  return (info.major == 3 && info.minor >= 2) || info.major >= 4;
}

bool runOpenGLCheckOnce(const std::string& flagFile) {
  // The file's presence decides and its content is not read; deleting it makes the next start
  // probe again.
  if (norvid::fileExists(flagFile))
    return true;
  std::cout << "Checking for compatible OpenGL - this will happen only once.\n";
  OpenGLInfo info;
  if (checkOpenGLVersion(info)) {
    std::cout << "Compatible OpenGL was found. This check will not happen again for this machine.\n";
    std::ofstream flag(flagFile, std::ios::trunc);
    flag << "Compatible OpenGL version present.\n";
    return true;
  }
  norvid::setEnvironmentVariable("QT_OPENGL", "software");
  std::cerr << "WARNING: Trying to run Quillon GUI using software rendering - this might not work on all systems "
               "and in those cases, only the CLI will be available.\n";
  return false;
}
