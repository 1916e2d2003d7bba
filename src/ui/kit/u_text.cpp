/*
 * Extends the toolkit label with its own sizing, colour, font and link handling, and adds a
 * variant that textures the glyph faces. A text change marks the layout dirty and, while the
 * label's own auto-size is in charge, measures the text again at once; the fit per axis waits for
 * the next layout pass. OnEnable takes auto-sizing over from the toolkit and saves the label's
 * settings, and OnDisable hands them back, so the saved values hold only between the two.
 * UTextFace writes its material values again after each rebuild of the text, since they depend on
 * the rendered size.
 */
#include "ui/kit/u_text.h"

#include <algorithm>
#include <cmath>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_reference.h"
#include "engine/base/log.h"
#include "engine/device/device.h"
#include "engine/gfx/content_bridge.h"
#include "engine/gfx/material.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/text/font.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/rect_transform.h"
#include "script/lua_manager.h"
#include "shell/boot/game_starter.h"

namespace Velk::UI {
namespace {

constexpr float kThaiSpacingBase = 26.0f;
constexpr float kThaiSpacingFactor = 1.4f;

/// The built-in fallback font, loaded once; the system's default font when content has none.
velk::Font* FallbackFont() {
  // The font is held weakly and the asset reference strongly. If the font is gone, the next call
  // releases the old reference and loads again; a failed load is not remembered, so later calls
  // retry it.
  static velk::Ref<Velk::Res::AssetReference> reference;
  static velk::Weak<velk::Font> font;
  if (font) return font.Get();
  if (ResManager* resources = ResManager::TryInstance()) {
    if (reference) reference->Release();
    Velk::Res::AssetOperationHandle* handle = nullptr;
    reference = resources->LoadSync(UText::defaultFontPath, handle, true);
    if (handle) font = dynamic_cast<velk::Font*>(handle->AssetObject());
  }
  return font ? font.Get() : velk::Font::Default();
}

}  // namespace

void UText::SetText(std::string_view text) {
  // An equal text returns before the key is cleared, so a label keeps its LanguageKey when it is
  // given the text it already shows.
  if (text == GetText()) return;
  isLayoutSizeDirty = true;
  LanguageKey.clear();
  velk::TextLabel::SetText(text);
  if (bScalseAutoSize) UpdateAutoSize();
}

void UText::SetColor(velk::Color color) {
  // SetGray calls the base setter instead of this one, which keeps the grey out of `origin`.
  velk::TextLabel::SetColor(color);
  origin = color;
}

void UText::SetHorizontalFit(FitMode mode) {
  if (mode == m_HorizontalFit) return;
  m_HorizontalFit = mode;
  AutoLayoutSize();
}

void UText::SetVerticalFit(FitMode mode) {
  if (mode == m_VerticalFit) return;
  m_VerticalFit = mode;
  AutoLayoutSize();
}

void UText::OnCreate() {
  velk::TextLabel::OnCreate();
  if (!LanguageKey.empty()) {
    if (LuaManager* lua = LuaManager::TryInstance()) {
      if (std::optional<std::string> text = lua->GetLuaLanguage(LanguageKey)) SetText(*text);
    }
    // On creation this does nothing unless OnEnable has already switched the label's own auto-size
    // on.
    if (bScalseAutoSize) UpdateAutoSize();
  }
  ThaiModify();
}

void UText::ThaiModify() {
  GameStarter* starter = GameStarter::Instance();
  if (!starter) return;
  if (starter->IsTh()) {
    AddThaiComponenet();
    // A spacing of 10 becomes (10 + 26) * 1.4 - 26 = 24.4. The result is written back over its own
    // input, so a second run would stretch the spacing again; OnCreate is the one caller.
    SetLineSpacing((GetLineSpacing() + kThaiSpacingBase) * kThaiSpacingFactor - kThaiSpacingBase);
  } else if (thaiText) {
    RemoveThaiComponent();
  }
}

void UText::AddThaiComponenet() {
  thaiText = true;
  SetThaiWordBreaks(true);
  SetThaiGlyphCorrection(velk::ThaiGlyphCorrection::Descenders);
  SetTextDirty();
}

void UText::RemoveThaiComponent() {
  thaiText = false;
  SetThaiWordBreaks(false);
  SetThaiGlyphCorrection(velk::ThaiGlyphCorrection::None);
}

void UText::Start() {
  velk::TextLabel::Start();
  CacheParentLayout();
}

void UText::CacheParentLayout() {
  // Without a fit on either axis the parent is not needed. The search runs once, from Start, and
  // takes the first enabled component of each kind; one component may fill both roles.
  if (m_HorizontalFit == FitMode::Unconstrained && m_VerticalFit == FitMode::Unconstrained) return;
  velk::Transform* parent = GetTransform()->GetParent();
  if (!parent) return;
  parentController = nullptr;
  parentElement = nullptr;
  for (velk::Component* component : parent->GetSceneObject()->GetComponents<velk::Component>()) {
    if (!component->IsEnabled()) continue;
    if (!parentController && dynamic_cast<velk::LayoutController*>(component))
      parentController = component;
    if (!parentElement && dynamic_cast<velk::LayoutElementSource*>(component))
      parentElement = component;
  }
}

void UText::AutoLayoutSize() {
  FitAxis(0);
  FitAxis(1);
}

void UText::FitAxis(int axis) {
  const FitMode mode = axis == 0 ? m_HorizontalFit : m_VerticalFit;
  velk::RectTransform* rect = GetRectTransform();
  if (mode == FitMode::Unconstrained || !rect) return;
  const float size = mode == FitMode::MinSize ? velk::LayoutUtility::GetMinSize(rect, axis)
                                              : velk::LayoutUtility::GetPreferredSize(rect, axis);
  rect->SetSizeWithCurrentAnchors(
      axis == 0 ? velk::RectTransform::Axis::Horizontal : velk::RectTransform::Axis::Vertical,
      size);
  // The parent has to measure its content again before it places it, or it would lay out with the
  // label's old size. Both steps are skipped when the cached component is gone.
  if (auto* element = dynamic_cast<velk::LayoutElementSource*>(parentElement.Get())) {
    if (axis == 0) {
      element->CalculateLayoutInputHorizontal();
    } else {
      element->CalculateLayoutInputVertical();
    }
  }
  if (auto* controller = dynamic_cast<velk::LayoutController*>(parentController.Get())) {
    if (axis == 0) {
      controller->SetLayoutHorizontal();
    } else {
      controller->SetLayoutVertical();
    }
  }
}

void UText::SetLayoutHorizontal() {
  // Both axes are fitted in the horizontal pass, which is why SetLayoutVertical is empty. The flag
  // limits the work to one fit per text change.
  if (!isLayoutSizeDirty) return;
  AutoLayoutSize();
  isLayoutSizeDirty = false;
}

void UText::OnEnable() {
  velk::TextLabel::OnEnable();
  if (!GetAutoSize() || bScalseAutoSize) return;
  // The label's own auto-size scales the whole transform, which would shrink children too, so a
  // label with children stays with the toolkit.
  if (GetTransform()->ChildCount() > 0) return;
  SetAutoSize(false);
  SetOverflow(velk::TextOverflow::Overflow);
  bScalseAutoSize = true;
  // These values are saved before UpdateAutoSize changes the pivot, alignment and wrapping. The
  // largest auto-size font becomes the fixed font size that the text is measured with.
  m_privot_auto = GetRectTransform() ? GetRectTransform()->GetPivot() : velk::Vector2{};
  m_h_align_auto = GetAlignment();
  m_fontSize_auto = GetFontSizeMax();
  m_enableWrap_auto = GetWordWrapping();
  if (!GetText().empty()) UpdateAutoSize();
}

void UText::OnDisable() {
  if (bScalseAutoSize) {
    RevertAutoSize();
    bScalseAutoSize = false;
  }
  velk::TextLabel::OnDisable();
}

void UText::UpdateAutoSize() {
  velk::RectTransform* rect = GetRectTransform();
  if (!bScalseAutoSize || !rect) return;
  const velk::Rect area = rect->GetRect();
  // A rectangle without width or height gives nothing to fit into and would lead to a division by
  // zero below.
  if (area.width == 0.0f || area.height == 0.0f) return;
  velk::TextLabel::SetFontSize(m_fontSize_auto);
  SetAutoSize(false);
  SetWordWrapping(false);
  // Two measurements at the full font size decide everything below: the width of the text on one
  // line, and its height when wrapped to the rectangle's width.
  const float singleW = GetPreferredValues(GetText(), 0.0f).x;
  SetWordWrapping(m_enableWrap_auto);
  const float wrappedH = GetPreferredValues(GetText(), area.width).y;
  SetWordWrapping(false);
  // A leading underscore in the object's name opts the label out and leaves it to the toolkit's
  // auto-size.
  if (!GetName().empty() && GetName()[0] == '_') {
    RevertAutoSize();
    return;
  }
  // In a 200 by 60 rectangle with font size 24, a text 350 wide needs ceil(1.75) = 2 lines and
  // floor(2.5) = 2 are there, so it wraps at full size, provided its measured height is at most
  // 60.
  const float needLine = std::ceil(singleW / area.width);
  const float maxLine = m_fontSize_auto > 0.0f ? std::floor(area.height / m_fontSize_auto) : 0.0f;
  if (maxLine >= needLine && m_enableWrap_auto && wrappedH <= area.height) {
    SetWordWrapping(true);
    SetMargins({});
    GetTransform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    SetAlignment(m_h_align_auto);
    return;
  }
  const float minFont = GetFontSizeMin();
  // With a minimum size of 12 in the same rectangle, a text 900 wide is still 450 wide at that
  // size, but several lines of it have room. Shrinking one line would make it tiny, so the toolkit
  // wraps and sizes it instead.
  if (minFont > 0.0f && std::floor(area.height / minFont) > 1.0f && m_enableWrap_auto &&
      singleW * (minFont / m_fontSize_auto) > area.width) {
    RevertAutoSize();
    return;
  }
  SetMargins({});
  const float s = singleW > 0.0f ? std::clamp(area.width / singleW, scaleMin, 1e9f) : scaleMax;
  if (s >= scaleMax) {
    GetTransform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    rect->SetPivot(m_privot_auto);
    SetAlignment(m_h_align_auto);
    return;
  }
  // The unscaled line is wider than the rectangle. Centred alignment lets it overflow equally on
  // both sides, and scaling about a centred pivot then brings both ends in to the original width.
  if (rect->GetPivot() != velk::Vector2{0.5f, 0.5f}) rect->SetPivot({0.5f, 0.5f});
  SetAlignment(velk::TextHorizontalAlignment::Center);
  GetTransform()->SetLocalScale({s, s, s});
}

// bScalseAutoSize is left as it is. After a revert inside UpdateAutoSize the next text is
// therefore measured again, while OnDisable clears the flag itself.
void UText::RevertAutoSize() {
  GetTransform()->SetLocalScale({1.0f, 1.0f, 1.0f});
  SetAutoSize(true);
  if (velk::RectTransform* rect = GetRectTransform()) rect->SetPivot(m_privot_auto);
  SetAlignment(m_h_align_auto);
  SetFontSizeMax(m_fontSize_auto);
  SetWordWrapping(m_enableWrap_auto);
  SetMargins({});
}

void UText::SetGray(bool gray) {
  // An `origin` of all zeros stands for "no colour remembered yet", so the current colour and
  // gradient are taken first. The sum of squares allows for rounding.
  if (origin.r * origin.r + origin.g * origin.g + origin.b * origin.b + origin.a * origin.a <
      1e-10f) {
    origin = GetColor();
    defaultGradient = GetEnableVertexGradient();
  }
  SetOverrideColorTags(gray);
  if (gray) {
    // The vertex gradient and the colour tags would tint the grey, so both are overridden. The
    // alpha of the remembered colour is kept.
    SetEnableVertexGradient(false);
    velk::TextLabel::SetColor({kGray, kGray, kGray, origin.a});
  } else {
    SetEnableVertexGradient(defaultGradient);
    velk::TextLabel::SetColor(origin);
  }
}

// This event carries the ids of clicked links, not changes of the text; HandleLink is what fires
// it.
UText::TextEvent& UText::onValueChanged() {
  if (!m_onValueChanged) m_onValueChanged = std::make_unique<TextEvent>();
  return *m_onValueChanged;
}

void UText::AddListener(velk::Delegate<void(const std::string&)> action) {
  onValueChanged().AddListener(std::move(action));
}

void UText::RemoveListener(const velk::Delegate<void(const std::string&)>& action) {
  onValueChanged().RemoveListener(action);
}

void UText::HandleLink(const std::string& linkId) {
  // Only web addresses that the device would open leave the game; any other id (even one that
  // mentions "http", or a malformed address) is the scripts' to handle, so none is lost.
  if (velk::IsOpenableUrl(linkId)) {
    velk::CurrentDevice().OpenUrl(linkId);
    return;
  }
  if (m_onValueChanged) m_onValueChanged->Invoke(linkId);
}

void UText::OnPointerClick(velk::PointerEventData& eventData) {
  // The canvas draws in screen pixels, so the pointer's position finds the link directly.
  const int link = FindIntersectingLink(eventData.position);
  if (link < 0) return;
  HandleLink(GetLinkId(link));
}

void UText::SetFontAsset(velk::Font* fontAsset) {
  if (!fontAsset) fontAsset = FallbackFont();
  if (!fontAsset) {
    velk::LogError("Label {}: no font, and no fallback font", GetName());
    return;
  }
  SetFont(fontAsset);
}

UTextFace::UTextFace()
    : _texId(velk::PropertyToID("_FaceTex")),
      _scaleIdX(velk::PropertyToID("_FaceScaleX")),
      _scaleIdY(velk::PropertyToID("_FaceScaleY")),
      _offsetIdX(velk::PropertyToID("_FaceOffsetX")),
      _offsetIdY(velk::PropertyToID("_FaceOffsetY")) {}

UTextFace::~UTextFace() = default;

void UTextFace::OnCreate() {
  UText::OnCreate();
  _isDestroy = false;
  if (!strTexture.empty()) SetFaceTexture(strTexture);
}

void UTextFace::SetFaceTexture(const std::string& path) {
  if (path.empty() || path == _nowTexture) return;
  if (_imgReference) _imgReference->Release();
  _imgReference = nullptr;
  // The path is recorded before the load finishes, so asking for the same path meanwhile does not
  // start a second load.
  _nowTexture = path;
  ResManager* resources = ResManager::TryInstance();
  if (!resources) {
    velk::LogError("Label {}: no resource manager to load the face texture {}", GetName(), path);
    return;
  }
  _imgReference =
      resources->AsyncLoadAsset(path, ResManager::LoadCallback(this, &UTextFace::OnFaceLoaded));
}

void UTextFace::OnFaceLoaded(velk::Object* loaded) {
  // A load may finish after the label has been destroyed. An object without a texture leaves the
  // current face in place.
  if (_isDestroy) return;
  if (velk::Texture* texture = velk::TextureOf(loaded)) SetFaceTexture(texture);
}

void UTextFace::SetFaceTexture(velk::Texture* texture) {
  faceTexture = velk::Ref<velk::Texture>(texture);
  WriteFaceParameters();
}

void UTextFace::WriteFaceParameters() {
  velk::Texture* texture = faceTexture.Get();
  // The size divides the values below, so a texture without one is left out. With no texture the
  // material keeps what it had.
  if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return;
  velk::Material* material = GetFontMaterial();
  if (!material) return;
  const float width = float(texture->Width());
  const float height = float(texture->Height());
  material->SetTexture(_texId, texture);
  if (_scale) {
    material->SetFloat(_scaleIdX, 1.0f);
    material->SetFloat(_scaleIdY, 1.0f);
  } else {
    // Rendered text 300 wide over a texture 100 wide gives a scale of 3. Offsets are in texture
    // pixels: 20 on that texture becomes 0.2.
    const velk::Vector2 rendered = GetRenderedValues();
    material->SetFloat(_scaleIdX, rendered.x / width);
    material->SetFloat(_scaleIdY, rendered.y / height);
  }
  material->SetFloat(_offsetIdX, _offsetX / width);
  material->SetFloat(_offsetIdY, _offsetY / height);
}

void UTextFace::OnTextRebuilt() {
  UText::OnTextRebuilt();
  WriteFaceParameters();
}

void UTextFace::ClearFaceTexture() {
  // This drops the loaded asset and forgets the path, so the same path can be loaded again. The
  // `faceTexture` reference and the material are not touched.
  if (_imgReference) _imgReference->Release();
  _imgReference = nullptr;
  _nowTexture.clear();
}

void UTextFace::OnDestroy() {
  ClearFaceTexture();
  UText::OnDestroy();
  _isDestroy = true;
}

void UInputField::EnableNative() {
  SetTextViewport(nullptr);
  SetShouldHideMobileInput(true);
  SetShouldHideSoftKeyboard(true);
}

void UInputField::AddOnSelect(velk::Delegate<void(velk::BaseEventData*)> action) {
  velk::SceneObject* object = GetSceneObject();
  if (!object) return;
  auto* trigger = object->GetComponent<velk::EventTrigger>();
  if (!trigger) trigger = object->AddComponent<velk::EventTrigger>();
  // The listener is attached to a pointer click on the field's object, and each call adds another
  // one.
  trigger->AddEntry(velk::EventTriggerType::PointerClick).AddListener(std::move(action));
}

}  // namespace Velk::UI
