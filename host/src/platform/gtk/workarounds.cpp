// Environment fixes for WebKitGTK, applied before GTK and WebKit start (the web processes inherit
// the environment). Each says why it exists and when it can go.
#include <EGL/egl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/gtk/gtk_host.hpp"

namespace norbela::platform::gtk {

namespace {

bool set_in_environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

void apply_workarounds() {
  // Without a GPU (virtual machines, remote sessions, Xvfb in tests) every OpenGL path ends in
  // Mesa's software rasteriser, which loads LLVM (about 20 MiB of relocated code per process)
  // and starts slower, for pictures that the plain CPU paths draw just as well. A value already in
  // the environment wins. Remove when WebKitGTK makes these choices by itself without a GPU.
  if (access("/dev/dri", F_OK) == 0) return;

  // The web process paints without accelerated compositing (same as hardware acceleration policy
  // "never"); an administration screen of forms and tables needs no GPU layers.
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  // Without a DRM device the DMA-BUF renderer cannot allocate buffers and the window can stay
  // blank; use the shared-memory path instead.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  // GTK probes GLX when it opens the display, only to pick visuals for GL widgets we do not use.
  setenv("GDK_GL", "disable", 0);
  // With compositing off, this process only draws the web process's shared-memory frames with
  // cairo, yet WebKit still opens an EGL display here. The EGL dispatcher reads its list of
  // drivers once, at the first EGL call: make that call with an empty list so that this process
  // loads no driver, then restore the environment so that the web processes started later (which
  // do need EGL) find the system's drivers. Runs before any other thread exists.
  if (!set_in_environment("__EGL_VENDOR_LIBRARY_FILENAMES") && !set_in_environment("__EGL_VENDOR_LIBRARY_DIRS")) {
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null", 1);
    eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
  }
}

}  // namespace norbela::platform::gtk
