// The developer overlay: a panel over everything else on screen with the frame rate, the latest
// log lines and whatever the debug tools draw on it, shown and hidden by a call or a key (F1 on
// the desktop). Tools draw in immediate mode from its GUI pass: they add a callback to `OnGui`
// and, each pass, call `Label`, `Button`, `Toggle`, scroll areas or `DrawTexture`; a control
// reports this frame's taps. Behind the calls the overlay keeps pooled UI objects under a canvas
// of its own, so it draws, batches and clips like any screen and stays in front of them.
//
// One per process, made on first use; it keeps its objects across scene loads and makes them
// again when something destroyed them. Main thread only, except the log listener.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/input/input.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace velk {

class Canvas;
class RectTransform;
class SceneObject;
class Texture;

/// How an overlay label looks.
struct DevLabelStyle {
  float fontSize = 30.0f;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool richText = true;
};

class DevOverlay {
 public:
  /// The overlay draws above every canvas with a lower sorting order.
  static constexpr int kSortingOrder = 30000;
  /// Log lines kept for the panel.
  static constexpr size_t kLogLines = 8;
  static constexpr float kPadding = 8.0f;

  static DevOverlay& Instance();
  /// The overlay when it was made, without making it.
  static DevOverlay* TryInstance();

  DevOverlay();
  ~DevOverlay();
  DevOverlay(const DevOverlay&) = delete;
  DevOverlay& operator=(const DevOverlay&) = delete;

  bool IsVisible() const { return _visible; }
  void SetVisible(bool visible);
  void ToggleVisible() { SetVisible(!_visible); }
  /// The key that shows and hides the overlay; `KeyCode::None` turns the key off.
  KeyCode GetToggleKey() const { return _toggleKey; }
  void SetToggleKey(KeyCode key) { _toggleKey = key; }

  /// Called in order in every GUI pass while the overlay is shown, after its own header.
  MulticastDelegate<void()>& OnGui() { return _onGui; }

  /// Runs one GUI pass: reads the toggle key and, while shown, lays the panel out from the
  /// header, the `OnGui` callbacks and the log lines. The canvas update of every drawn frame
  /// runs it before layout; tests call it directly.
  void RunGuiPass();
  /// True while a GUI pass runs: the drawing calls below work only then.
  bool InGuiPass() const { return _inPass; }

  /// A line of text as wide as the current area, wrapped; in overlay pixels from the top left.
  void Label(std::string_view text, const DevLabelStyle& style = {});
  /// A button as wide as the area; true in the pass after a tap ended on it.
  bool Button(std::string_view text);
  /// A switch with its state shown beside the text; returns the state after this frame's taps.
  bool Toggle(std::string_view text, bool value);
  /// Opens an area as wide as the current one and `height` pixels high, scrolled by
  /// `scroll.y` pixels; returns the scroll after this frame's drag or wheel, kept within the
  /// content of the previous pass. Calls until `EndScrollView` go into it.
  Vector2 BeginScrollView(Vector2 scroll, float height);
  void EndScrollView();
  /// A texture over a screen rectangle in overlay pixels (y from the top), outside the flow.
  void DrawTexture(const Rect& rect, Texture* texture);

  /// The screen rectangle (pixels, origin bottom left) of the last element placed in the flow.
  Rect LastScreenRect() const { return _lastScreenRect; }

  /// Frames per second over the last half second of unscaled time.
  float FramesPerSecond() const { return _fps; }
  /// The latest log lines, oldest first.
  std::vector<LogCapture::Entry> LogLines() const;
  /// Forgets the kept log lines, so that the footer starts empty (tests that look at the panel).
  void ClearLog();
  /// The overlay's canvas while its objects exist (tests look at it).
  Canvas* GetCanvas() const;
  /// Screen pixels of the overlay.
  Vector2 ScreenSize() const;

 private:
  struct Area {
    RectTransform* parent = nullptr;
    float x = 0.0f;
    float cursor = 0.0f;
    float width = 0.0f;
    int siblings = 0;
    /// Screen top of the area's content, for hit tests.
    float screenTop = 0.0f;
    float clipTop = 0.0f;
    float clipBottom = 0.0f;
  };
  struct Pools;

  void EnsureObjects();
  void BeginPass();
  void EndPass();
  void Header();
  void LogFooter();
  /// Places a pooled element at the area's cursor.
  void Place(RectTransform& rect, float height, float indent = 0.0f);
  /// The one-line label of a button or toggle, placed over its back.
  void ControlText(std::string_view text, float height);
  bool TappedInside(const Rect& screenRect) const;
  void OnLog(LogLevel level, std::string_view message);

  bool _visible = false;
  bool _inPass = false;
  KeyCode _toggleKey = KeyCode::F1;
  MulticastDelegate<void()> _onGui;
  Weak<SceneObject> _root;
  Weak<Canvas> _canvas;
  std::unique_ptr<Pools> _pools;
  std::vector<Area> _areas;
  /// The pool slot of each open scroll area, innermost last.
  std::vector<size_t> _scrollSlots;
  Rect _lastScreenRect;
  float _fps = 0.0f;
  float _fpsTime = 0.0f;
  int _fpsFrames = 0;
  int _logListener = 0;
  mutable std::mutex _logMutex;
  std::deque<LogCapture::Entry> _log;
};

}  // namespace velk
