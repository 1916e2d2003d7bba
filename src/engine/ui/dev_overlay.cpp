/*
 * Turns immediate-mode drawing calls into retained UI objects under a canvas of its own.
 * RunGuiPass drives a pass: BeginPass opens the top area, the header, the OnGui callbacks and the
 * log footer draw into it, and EndPass sizes the panel and parks unused objects. An element in the
 * flow comes from a pool, Place puts it at the cursor of the innermost area, and the caller then
 * moves that cursor down. Scroll areas push and pop entries on the same stack. Log messages arrive
 * through a listener and wait in a mutex-guarded queue for the footer.
 */
#include "engine/ui/dev_overlay.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/gfx/device.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"

namespace velk {

namespace {

constexpr Color kPanelColor{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color kControlColor{0.3f, 0.3f, 0.35f, 0.9f};
constexpr Color kToggleOnColor{0.2f, 0.5f, 0.25f, 0.9f};
constexpr Color kWarningColor{1.0f, 0.92f, 0.016f, 1.0f};
constexpr Color kErrorColor{1.0f, 0.3f, 0.3f, 1.0f};
constexpr float kSpacing = 4.0f;
constexpr float kControlFontSize = 26.0f;
constexpr float kLogFontSize = 20.0f;
constexpr float kWheelStep = 40.0f;
constexpr size_t kLogLineLength = 240;
constexpr float kFpsWindow = 0.5f;

DevOverlay* gOverlay = nullptr;

/// Pins a rectangle to its parent's top left corner.
void PinTopLeft(RectTransform& rect, float x, float top, float width, float height) {
  // Anchors and pivot meet in the parent's top left corner. Since y grows upwards, a distance down
  // is negated: top 100 becomes an anchored y of -100.
  rect.SetAnchorMin({0.0f, 1.0f});
  rect.SetAnchorMax({0.0f, 1.0f});
  rect.SetPivot({0.0f, 1.0f});
  rect.SetAnchoredPosition({x, -top});
  rect.SetSizeDelta({width, height});
}

RectTransform* RectOf(const Component& component) {
  return dynamic_cast<RectTransform*>(component.GetTransform());
}

}  // namespace

/// The UI objects behind the immediate-mode calls, reused from pass to pass in call order.
struct DevOverlay::Pools {
  template <class T>
  struct Pool {
    std::vector<Weak<T>> items;
    size_t used = 0;
  };
  struct Scroll {
    Weak<RectTransform> view;
    Weak<RectTransform> content;
    // Measured by EndScrollView and read by BeginScrollView in the next pass, because the height
    // is unknown until the content has been drawn.
    float contentHeight = 0.0f;
  };

  Weak<Image> panel;
  Weak<RectTransform> markers;
  Pool<TextLabel> labels;
  Pool<Image> images;
  Pool<RawImage> textures;
  std::vector<Scroll> scrolls;
  size_t scrollsUsed = 0;

  /// The next pooled component of the kind, made under `parent` when the pool has no more.
  template <class T>
  T& Take(Pool<T>& pool, RectTransform& parent) {
    while (pool.used < pool.items.size() && !pool.items[pool.used]) {
      pool.items.erase(pool.items.begin() + static_cast<std::ptrdiff_t>(pool.used));
    }
    if (pool.used == pool.items.size()) {
      SceneObject* object = RectTransform::CreateObject("item", &parent);
      pool.items.emplace_back(object->AddComponent<T>());
    }
    // The item still carries the settings of its last use, perhaps by a different call, so a
    // caller must set whatever it relies on. `parent` counts for new objects only; Place moves a
    // reused one to the current area.
    T& item = *pool.items[pool.used++].Get();
    if (!item.GetSceneObject()->GetActiveSelf()) item.GetSceneObject()->SetActive(true);
    return item;
  }

  template <class T>
  static void ParkUnused(Pool<T>& pool) {
    // Leftovers are hidden rather than destroyed, so they can be reused when a later pass draws
    // more. Resetting the count hands the pool out from its start again.
    for (size_t i = pool.used; i < pool.items.size(); ++i) {
      T* item = pool.items[i].Get();
      if (item && item->GetSceneObject()->GetActiveSelf()) item->GetSceneObject()->SetActive(false);
    }
    pool.used = 0;
  }
};

DevOverlay& DevOverlay::Instance() {
  // Never freed: the log may still call its listener while the process ends.
  if (!gOverlay) gOverlay = new DevOverlay();
  return *gOverlay;
}

DevOverlay* DevOverlay::TryInstance() { return gOverlay; }

DevOverlay::DevOverlay() : _pools(std::make_unique<Pools>()) {
  _logListener =
      AddLogListener([this](LogLevel level, std::string_view message) { OnLog(level, message); });
}

DevOverlay::~DevOverlay() { RemoveLogListener(_logListener); }

// Before the first shown pass there is no root, so the flag alone changes and BeginPass later
// builds the objects. Hiding from inside a callback lets the current pass finish, since RunGuiPass
// checks the flag before it starts drawing.
void DevOverlay::SetVisible(bool visible) {
  _visible = visible;
  if (SceneObject* root = _root.Get(); root && root->GetActiveSelf() != visible) {
    root->SetActive(visible);
  }
}

Canvas* DevOverlay::GetCanvas() const { return _canvas.Get(); }

Vector2 DevOverlay::ScreenSize() const {
  if (const Canvas* canvas = _canvas.Get()) return canvas->GetScreenSize();
  if (const GraphicsDevice* device = GraphicsDevice::Current()) {
    return {static_cast<float>(device->Width()), static_cast<float>(device->Height())};
  }
  return {1280.0f, 720.0f};
}

std::vector<LogCapture::Entry> DevOverlay::LogLines() const {
  // The copy lets the caller draw without holding the lock. std::mutex is not recursive, so a
  // message logged while it was held would block in OnLog.
  std::lock_guard lock(_logMutex);
  return {_log.begin(), _log.end()};
}

void DevOverlay::ClearLog() {
  std::lock_guard lock(_logMutex);
  _log.clear();
}

void DevOverlay::OnLog(LogLevel level, std::string_view message) {
  if (level < LogLevel::Info) return;
  std::string line(message.substr(0, kLogLineLength));
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::lock_guard lock(_logMutex);
  _log.push_back({level, std::move(line)});
  while (_log.size() > kLogLines)
    _log.pop_front();
}

void DevOverlay::EnsureObjects() {
  // Losing the root, the panel or the markers rebuilds everything. The new pools also forget the
  // remembered scroll content heights.
  if (_root && _pools->panel && _pools->markers) return;
  if (SceneObject* stale = _root.Get()) stale->Destroy();
  _pools = std::make_unique<Pools>();
  SceneObject* root = RectTransform::CreateObject("DevOverlay");
  root->KeepAcrossSceneLoads();
  auto* canvas = root->AddComponent<Canvas>();
  canvas->SetSortingOrder(kSortingOrder);
  _root = Weak<SceneObject>(root);
  _canvas = Weak<Canvas>(canvas);
  auto* rootRect = static_cast<RectTransform*>(root->GetTransform());

  SceneObject* panelObject = RectTransform::CreateObject("Panel", rootRect);
  auto* panel = panelObject->AddComponent<Image>();
  panel->SetColor(kPanelColor);
  // Taps on the panel stay off the screens below it.
  panel->SetRaycastTarget(true);
  _pools->panel = Weak<Image>(panel);

  // Made after the panel, so as a later sibling it draws over it. It is stretched over the whole
  // canvas, which gives DrawTexture the screen's top left corner as its origin.
  SceneObject* markers = RectTransform::CreateObject("Markers", rootRect);
  auto* markersRect = static_cast<RectTransform*>(markers->GetTransform());
  markersRect->SetAnchorMin({0.0f, 0.0f});
  markersRect->SetAnchorMax({1.0f, 1.0f});
  markersRect->SetSizeDelta({0.0f, 0.0f});
  _pools->markers = Weak<RectTransform>(markersRect);
}

void DevOverlay::RunGuiPass() {
  // A callback that set off another pass would otherwise clear the areas still being drawn into.
  if (_inPass) return;
  if (_toggleKey != KeyCode::None && Input::GetKeyDown(_toggleKey)) ToggleVisible();

  // Counted before the visibility check, so the rate is already current when the overlay is shown.
  // 30 frames in 0.5 s give 60; until the first window closes the rate is 0.
  _fpsTime += Time::UnscaledDeltaTime();
  ++_fpsFrames;
  if (_fpsTime >= kFpsWindow) {
    _fps = static_cast<float>(_fpsFrames) / _fpsTime;
    _fpsTime = 0.0f;
    _fpsFrames = 0;
  }
  if (!_visible) return;

  BeginPass();
  Header();
  try {
    _onGui();
  } catch (const std::exception& error) {
    LogError("developer overlay: a tool failed while drawing: {}", error.what());
  }
  // A tool that threw (or forgot to) leaves its scroll areas open.
  while (_areas.size() > 1)
    EndScrollView();
  LogFooter();
  EndPass();
}

void DevOverlay::BeginPass() {
  EnsureObjects();
  if (!_root->GetActiveSelf()) _root->SetActive(true);
  if (const GraphicsDevice* device = GraphicsDevice::Current()) {
    _canvas->SetScreenSize(
        {static_cast<float>(device->Width()), static_cast<float>(device->Height())});
  }
  _inPass = true;
  _areas.clear();
  _scrollSlots.clear();
  Area top;
  top.parent = RectOf(*_pools->panel);
  top.x = kPadding;
  top.cursor = kPadding;
  top.width = std::max(ScreenSize().x - 2.0f * kPadding, 1.0f);
  top.clipTop = 0.0f;
  top.clipBottom = ScreenSize().y;
  _areas.push_back(top);
}

void DevOverlay::EndPass() {
  // The cursor stands one spacing past the last element, so that gap is taken off and the bottom
  // padding added. One 26 pixel element moves it from 8 to 38, and the panel becomes 38 + 8 - 4 =
  // 42 high, which is 8 + 26 + 8.
  const float height = _areas.front().cursor + kPadding - kSpacing;
  RectTransform& panel = *RectOf(*_pools->panel);
  panel.SetAnchorMin({0.0f, 1.0f});
  panel.SetAnchorMax({1.0f, 1.0f});
  panel.SetPivot({0.0f, 1.0f});
  panel.SetAnchoredPosition({0.0f, 0.0f});
  panel.SetSizeDelta({0.0f, height});
  Pools::ParkUnused(_pools->labels);
  Pools::ParkUnused(_pools->images);
  Pools::ParkUnused(_pools->textures);
  for (size_t i = _pools->scrollsUsed; i < _pools->scrolls.size(); ++i) {
    if (RectTransform* view = _pools->scrolls[i].view.Get()) {
      if (view->GetSceneObject()->GetActiveSelf()) view->GetSceneObject()->SetActive(false);
    }
  }
  _pools->scrollsUsed = 0;
  _areas.clear();
  _inPass = false;
}

void DevOverlay::Header() {
  const float ms = _fps > 0.0f ? 1000.0f / _fps : 0.0f;
  Label(fmt::format("FPS {:.1f} ({:.1f} ms)", _fps, ms), {kControlFontSize});
}

void DevOverlay::LogFooter() {
  for (const LogCapture::Entry& entry : LogLines()) {
    DevLabelStyle style{kLogFontSize};
    // Log text is shown literally, so markup inside a message cannot restyle the footer.
    style.richText = false;
    if (entry.level == LogLevel::Warning) style.color = kWarningColor;
    if (entry.level == LogLevel::Error) style.color = kErrorColor;
    Label(entry.message, style);
  }
}

// Leaves the cursor where it is, so that a control can put its back and its text on one row; the
// caller advances it afterwards. It does overwrite _lastScreenRect.
void DevOverlay::Place(RectTransform& rect, float height, float indent) {
  Area& area = _areas.back();
  if (rect.GetParent() != area.parent) rect.SetParent(area.parent, false);
  if (rect.GetSiblingIndex() != area.siblings) rect.SetSiblingIndex(area.siblings);
  ++area.siblings;
  const float width = std::max(area.width - indent, 1.0f);
  PinTopLeft(rect, area.x + indent, area.cursor, width, height);
  // In the top area, area.x already includes the padding. Scroll content starts at x 0, so there
  // the top area's x is added.
  const float screenX = (_areas.size() == 1 ? 0.0f : _areas.front().x) + area.x + indent;
  const float topFromTop = area.screenTop + area.cursor;
  // Converts to an origin at the bottom left: on a 720 pixel high screen, an element 34 high and
  // 100 from the top gets y = 720 - 100 - 34 = 586.
  _lastScreenRect = Rect(screenX, ScreenSize().y - topFromTop - height, width, height);
}

bool DevOverlay::TappedInside(const Rect& screenRect) const {
  const Area& area = _areas.back();
  const float screenHeight = ScreenSize().y;
  for (const Touch& touch : Input::Touches()) {
    if (touch.phase != TouchPhase::Ended) continue;
    const float fromTop = screenHeight - touch.position.y;
    // An element scrolled out of its view still has a screen rectangle, so a touch outside the
    // visible range must not count as a tap on it.
    if (fromTop < area.clipTop || fromTop > area.clipBottom) continue;
    if (screenRect.Contains(touch.position)) return true;
  }
  return false;
}

void DevOverlay::Label(std::string_view text, const DevLabelStyle& style) {
  if (!_inPass) return;
  TextLabel& label = _pools->Take(_pools->labels, *RectOf(*_pools->panel));
  label.SetRaycastTarget(false);
  label.SetRichText(style.richText);
  label.SetFontSize(style.fontSize);
  label.SetColor(style.color);
  label.SetWordWrapping(true);
  label.SetAlignment(TextHorizontalAlignment::Left);
  label.SetVerticalAlignment(TextVerticalAlignment::Top);
  label.SetText(text);
  const float width = std::max(_areas.back().width, 1.0f);
  // Measured after the font settings are applied, because the height depends on them. The font
  // size is the minimum, so an empty text still takes up a row.
  const float height = std::max(label.GetPreferredValues(text, width).y, style.fontSize);
  Place(*RectOf(label), height);
  _areas.back().cursor += height + kSpacing;
}

void DevOverlay::ControlText(std::string_view text, float height) {
  TextLabel& label = _pools->Take(_pools->labels, *RectOf(*_pools->panel));
  label.SetRaycastTarget(false);
  label.SetRichText(false);
  label.SetFontSize(kControlFontSize);
  label.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  label.SetWordWrapping(false);
  label.SetAlignment(TextHorizontalAlignment::Left);
  label.SetVerticalAlignment(TextVerticalAlignment::Middle);
  label.SetText(text);
  Place(*RectOf(label), height, kPadding);
}

bool DevOverlay::Button(std::string_view text) {
  if (!_inPass) return false;
  const float height = kControlFontSize + 2.0f * kSpacing;
  Image& back = _pools->Take(_pools->images, *RectOf(*_pools->panel));
  back.SetColor(kControlColor);
  Place(*RectOf(back), height);
  const Rect whole = LastScreenRect();
  const bool tapped = TappedInside(whole);
  ControlText(text, height);
  // ControlText placed the indented label and replaced the rectangle, so the whole button's is put
  // back for LastScreenRect.
  _lastScreenRect = whole;
  _areas.back().cursor += height + kSpacing;
  return tapped;
}

bool DevOverlay::Toggle(std::string_view text, bool value) {
  if (!_inPass) return value;
  const float height = kControlFontSize + 2.0f * kSpacing;
  Image& back = _pools->Take(_pools->images, *RectOf(*_pools->panel));
  Place(*RectOf(back), height);
  const Rect whole = LastScreenRect();
  if (TappedInside(whole)) value = !value;
  back.SetColor(value ? kToggleOnColor : kControlColor);
  ControlText(fmt::format("{} {}", value ? "[on] " : "[off]", text), height);
  _lastScreenRect = whole;
  _areas.back().cursor += height + kSpacing;
  return value;
}

Vector2 DevOverlay::BeginScrollView(Vector2 scroll, float height) {
  if (!_inPass) return scroll;
  height = std::max(height, 1.0f);
  auto& scrolls = _pools->scrolls;
  // Slots go by call order, so opening an extra area earlier in a pass shifts the remembered
  // heights to other areas.
  size_t slot = _pools->scrollsUsed++;
  if (slot == scrolls.size() || !scrolls[slot].view || !scrolls[slot].content) {
    SceneObject* viewObject = RectTransform::CreateObject("ScrollView", RectOf(*_pools->panel));
    viewObject->AddComponent<RectMask2D>();
    SceneObject* contentObject = RectTransform::CreateObject(
        "Content", static_cast<RectTransform*>(viewObject->GetTransform()));
    Pools::Scroll made{
        Weak<RectTransform>(static_cast<RectTransform*>(viewObject->GetTransform())),
        Weak<RectTransform>(static_cast<RectTransform*>(contentObject->GetTransform())), 0.0f};
    if (slot == scrolls.size()) {
      scrolls.push_back(made);
    } else {
      scrolls[slot] = made;
    }
  }
  Pools::Scroll& entry = scrolls[slot];
  RectTransform& view = *entry.view.Get();
  if (!view.GetSceneObject()->GetActiveSelf()) view.GetSceneObject()->SetActive(true);
  Place(view, height);
  const Rect viewRect = LastScreenRect();

  // Tested where the finger came from, so a move that leaves the view still counts. Touch y grows
  // upwards, so dragging up reveals content further down.
  for (const Touch& touch : Input::Touches()) {
    if (touch.phase == TouchPhase::Moved &&
        viewRect.Contains(touch.position - touch.deltaPosition)) {
      scroll.y += touch.deltaPosition.y;
    }
  }
  if (viewRect.Contains(Input::MousePosition())) scroll.y -= Input::MouseScrollDelta() * kWheelStep;
  // Content 500 high in a view 200 high scrolls from 0 to 300. A new slot remembers height 0, so
  // its first pass returns 0.
  scroll.y = std::clamp(scroll.y, 0.0f, std::max(entry.contentHeight - height, 0.0f));
  scroll.x = 0.0f;

  // This reference points into _areas, so it must not be used after the push_back below, which may
  // move the elements.
  Area& outer = _areas.back();
  const float width = outer.width;
  const float viewTop = outer.screenTop + outer.cursor;
  outer.cursor += height + kSpacing;
  PinTopLeft(*entry.content.Get(), 0.0f, -scroll.y, width, entry.contentHeight);

  Area inner;
  inner.parent = entry.content.Get();
  inner.x = 0.0f;
  inner.width = width;
  inner.screenTop = viewTop - scroll.y;
  // A nested view is limited to the overlap of its own range and the outer one, so a tap has to
  // fall inside both.
  inner.clipTop = std::max(viewTop, outer.clipTop);
  inner.clipBottom = std::min(viewTop + height, outer.clipBottom);
  _areas.push_back(inner);
  // An index rather than a reference, because opening another area may reallocate the scroll list.
  _scrollSlots.push_back(slot);
  return scroll;
}

void DevOverlay::EndScrollView() {
  // The top area is never popped here, so a surplus call does nothing.
  if (!_inPass || _areas.size() < 2 || _scrollSlots.empty()) return;
  // Two 34 pixel buttons leave the cursor at 76, and without the last spacing the content is 72
  // high. An empty area gives 0.
  const float contentHeight = std::max(_areas.back().cursor - kSpacing, 0.0f);
  const size_t slot = _scrollSlots.back();
  _scrollSlots.pop_back();
  _areas.pop_back();
  Pools::Scroll& entry = _pools->scrolls[slot];
  entry.contentHeight = contentHeight;
  if (RectTransform* content = entry.content.Get()) {
    content->SetSizeDelta({content->GetSizeDelta().x, contentHeight});
  }
}

void DevOverlay::DrawTexture(const Rect& rect, Texture* texture) {
  if (!_inPass) return;
  RawImage& image = _pools->Take(_pools->textures, *_pools->markers.Get());
  image.SetRaycastTarget(false);
  image.SetTexture(texture);
  RectTransform& placed = *RectOf(image);
  if (placed.GetParent() != _pools->markers.Get()) placed.SetParent(_pools->markers.Get(), false);
  PinTopLeft(placed, rect.x, rect.y, rect.width, rect.height);
}

}  // namespace velk
