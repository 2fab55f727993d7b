// Environment fixes for WebKitGTK, applied before GTK and WebKit start (the web processes inherit
// the environment). Each says why it exists and when it can go.
#include <unistd.h>

#include <cstdlib>

#include "platform/gtk/gtk_host.hpp"

namespace norbela::platform::gtk {

void apply_workarounds() {
  const bool has_gpu = access("/dev/dri", F_OK) == 0;
  // No GPU (virtual machines, Xvfb in tests): accelerated compositing falls back to software GL,
  // which costs memory and start-up time for nothing; the non-composited path renders the same
  // pages correctly. Remove when WebKitGTK picks this by itself without a GPU. An explicit value in
  // the environment wins.
  if (!has_gpu) setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  // Without a DRM device the DMA-BUF renderer cannot allocate buffers and the window can stay
  // blank; use the shared-memory path instead. Same removal condition.
  if (!has_gpu) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

}  // namespace norbela::platform::gtk
