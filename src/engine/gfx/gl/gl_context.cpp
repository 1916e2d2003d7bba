/*
 * Makes an OpenGL ES context current on the calling thread, either through EGL without any surface
 * or on an SDL window. The factory picks the class from the requested surface kind, and the
 * constructors do the whole setup, so a finished object is ready for GL calls. The destructor of a
 * half-built object does not run, so a constructor that fails part way releases what it holds
 * before it throws `StateError`.
 */
#include "engine/gfx/gl/gl_context.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string>

#include "engine/base/error.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace velk::gl {
namespace {

std::string EglErrorText(const char* what) {
  return fmt::format("{} failed (EGL error 0x{:x})", what, eglGetError());
}

/// A context without any surface: the device renders into framebuffers of its own.
class SurfacelessContext final : public GlContext {
 public:
  explicit SurfacelessContext(const GraphicsDeviceOptions& options)
      : _width(options.width), _height(options.height) {
    // EGL_NO_DISPLAY asks for client extensions, which can be queried before any display exists.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless") &&
        !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base")) {
      throw StateError("EGL has no surfaceless platform");
    }
    _display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (_display == EGL_NO_DISPLAY) throw StateError(EglErrorText("eglGetPlatformDisplayEXT"));
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(_display, &major, &minor)) {
      throw StateError(EglErrorText("eglInitialize"));
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
      Terminate();
      throw StateError(EglErrorText("eglBindAPI"));
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(_display, configAttributes, &config, 1, &configCount) ||
        configCount == 0) {
      // Surfaceless displays may offer no configs at all; a context without one still works.
      config = EGL_NO_CONFIG_KHR;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 1,
                                        EGL_NONE};
    _context = eglCreateContext(_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (_context == EGL_NO_CONTEXT) {
      // The text is built before the cleanup, because eglGetError reports the latest EGL call and
      // Terminate makes more of them.
      std::string reason = EglErrorText("eglCreateContext");
      Terminate();
      throw StateError(reason);
    }
    if (!eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context)) {
      std::string reason = EglErrorText("eglMakeCurrent");
      Terminate();
      throw StateError(reason);
    }
  }
  ~SurfacelessContext() override { Terminate(); }

  bool HasDefaultFramebuffer() const override { return false; }
  // There is nothing to show, so a swap just hands the queued commands to the driver.
  void Swap() override { glFlush(); }
  void SetSwapInterval(int) override {}
  void DrawableSize(int& width, int& height) const override {
    width = _width;
    height = _height;
  }

 private:
  // The display stays initialised for the process: the next device takes it up again, and the
  // driver is not unloaded and loaded once per device.
  void Terminate() {
    // A cleared display marks the context as released, so a second call does nothing.
    if (_display == EGL_NO_DISPLAY) return;
    // EGL puts off destroying a context that is still current, so it is unbound first.
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (_context != EGL_NO_CONTEXT) eglDestroyContext(_display, _context);
    _context = EGL_NO_CONTEXT;
    _display = EGL_NO_DISPLAY;
  }

  EGLDisplay _display = EGL_NO_DISPLAY;
  EGLContext _context = EGL_NO_CONTEXT;
  int _width;
  int _height;
};

/// A context on an SDL window, made here or handed in by the application.
class WindowContext final : public GlContext {
 public:
  explicit WindowContext(const GraphicsDeviceOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      throw StateError(fmt::format("SDL video failed: {}", SDL_GetError()));
    }
    _ownsSubsystem = true;
    // SDL reads these attributes when it creates a window or context, so they must be set before
    // both. A window handed in has already fixed its own depth and stencil sizes.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    _window = static_cast<SDL_Window*>(options.sdlWindow);
    if (!_window) {
      _window =
          SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                           options.width, options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
      if (!_window) {
        // Copied first, since SDL_GetError returns a shared buffer that later SDL calls may
        // overwrite.
        std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw StateError(fmt::format("SDL window failed: {}", reason));
      }
      _ownsWindow = true;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
      std::string reason = SDL_GetError();
      Close();
      throw StateError(fmt::format("SDL GL context failed: {}", reason));
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  }
  ~WindowContext() override { Close(); }

  bool HasDefaultFramebuffer() const override { return true; }
  void Swap() override { SDL_GL_SwapWindow(_window); }
  // Any positive interval becomes 1 and the rest become 0: 2 waits for one refresh, and -1 turns
  // waiting off.
  void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval > 0 ? 1 : 0); }
  // Reports pixels, which can differ from the window's size in screen units.
  void DrawableSize(int& width, int& height) const override {
    SDL_GL_GetDrawableSize(_window, &width, &height);
  }

 private:
  // Releases in reverse order of creation: the context needs its window, and the window needs the
  // video subsystem. Cleared fields make a second call harmless.
  void Close() {
    if (_context) SDL_GL_DeleteContext(_context);
    _context = nullptr;
    if (_ownsWindow && _window) SDL_DestroyWindow(_window);
    _window = nullptr;
    if (_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _ownsSubsystem = false;
  }

  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
  // Stays false for a window handed in by the application, so Close leaves that window open.
  bool _ownsWindow = false;
  bool _ownsSubsystem = false;
};

}  // namespace

std::unique_ptr<GlContext> GlContext::Create(const GraphicsDeviceOptions& options) {
  if (options.surface == SurfaceKind::Window) return std::make_unique<WindowContext>(options);
  return std::make_unique<SurfacelessContext>(options);
}

}  // namespace velk::gl
