// The OpenGL ES context under the device: surfaceless EGL for offscreen work, or an SDL window.
#pragma once

#include <memory>

#include "engine/gfx/device.h"

namespace velk::gl {

class GlContext {
 public:
  virtual ~GlContext() = default;
  /// Framebuffer 0 is the window's own; offscreen contexts have none.
  virtual bool HasDefaultFramebuffer() const = 0;
  virtual void Swap() = 0;
  /// Refreshes a swap waits for; surfaces without a display ignore it.
  virtual void SetSwapInterval(int interval) = 0;
  virtual void DrawableSize(int& width, int& height) const = 0;

  /// Throws `StateError` with the reason when no context can be made.
  static std::unique_ptr<GlContext> Create(const GraphicsDeviceOptions& options);
};

}  // namespace velk::gl
