// The text label of every screen, on the toolkit's label: text from a localisation key, a fallback
// font, Thai line spacing, a grey state, clickable links, a size fit per axis and its own
// auto-size, which keeps the font size and scales the label down to fit. `UInputField` is the
// toolkit's input field with script-friendly listeners. Components of the panel that holds them.
#pragma once

#include <memory>
#include <string>

#include "assets/system/asset_reference.h"
#include "engine/base/delegate.h"
#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_event.h"

namespace velk {
class Font;
class Texture;
}  // namespace velk

namespace Velk::UI {

class VELK_REFLECT UText : public velk::TextLabel,
                           public velk::LayoutController,
                           public velk::PointerClickHandler {
 public:
  enum class FitMode : uint8_t { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  using TextEvent = velk::UIEvent<const std::string&>;

  static constexpr const char* defaultFontPath = "UIV3/Font/UIFontR/FontSDF/UIFontR";
  static constexpr float kGray = 0.67f;
  static constexpr float scaleMin = 0.0f;
  static constexpr float scaleMax = 1.0f;

  VELK_PROPERTY VELK_NAME("text") const std::string& GetTextValue() const { return GetText(); }
  VELK_PROPERTY VELK_NAME("text") void SetTextValue(const std::string& text) { SetText(text); }
  /// A text set by hand replaces the localised one.
  VELK_NATIVE void SetText(std::string_view text) override;
  VELK_PROPERTY VELK_NAME("color") velk::Color GetColorValue() const { return GetColor(); }
  VELK_PROPERTY VELK_NAME("color") void SetColorValue(velk::Color color) { SetColor(color); }
  /// Also remembered as the colour that the grey state gives back.
  VELK_NATIVE void SetColor(velk::Color color) override;
  VELK_PROPERTY VELK_NAME("horizontalFit") FitMode GetHorizontalFit() const {
    return m_HorizontalFit;
  }
  VELK_PROPERTY VELK_NAME("horizontalFit") void SetHorizontalFit(FitMode mode);
  VELK_PROPERTY VELK_NAME("verticalFit") FitMode GetVerticalFit() const { return m_VerticalFit; }
  VELK_PROPERTY VELK_NAME("verticalFit") void SetVerticalFit(FitMode mode);

  void SetFontSize(float size) override { velk::TextLabel::SetFontSize(size); }
  void SetGray(bool gray);
  void AddListener(velk::Delegate<void(const std::string&)> action);
  void RemoveListener(const velk::Delegate<void(const std::string&)>& action);
  VELK_NATIVE TextEvent& onValueChanged();
  void AddThaiComponenet();
  void RemoveThaiComponent();
  /// Gives the label back to the toolkit's auto-sizing.
  void RevertAutoSize();
  /// Null takes the fallback font of the built-in resources.
  void SetFontAsset(velk::Font* fontAsset);
  void SetEditorFontAsset(velk::Font*) {}
  void AutoLayoutSize();
  /// Scales a one-line text down to its rectangle, or wraps it when it fits wrapped.
  void UpdateAutoSize();
  /// Opens a link id in the browser only when it is a web address; any other goes to the event.
  void HandleLink(const std::string& linkId);

  VELK_NATIVE void OnPointerClick(velk::PointerEventData& eventData) override;
  VELK_NATIVE void SetLayoutHorizontal() override;
  VELK_NATIVE void SetLayoutVertical() override {}
  VELK_NATIVE bool ControlsSelf() const override { return true; }

  VELK_NATIVE bool IsScaleAutoSize() const { return bScalseAutoSize; }
  VELK_NATIVE bool IsLayoutSizeDirty() const { return isLayoutSizeDirty; }
  VELK_NATIVE bool HasThai() const { return thaiText; }

  VELK_FIELD std::string LanguageKey;
  VELK_FIELD bool darkBgStyle = false;

 protected:
  void OnCreate() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  VELK_FIELD FitMode m_HorizontalFit = FitMode::Unconstrained;
  VELK_FIELD FitMode m_VerticalFit = FitMode::Unconstrained;

 private:
  void ThaiModify();
  void CacheParentLayout();
  void FitAxis(int axis);

  bool isLayoutSizeDirty = true;
  bool thaiText = false;
  velk::Color origin{0.0f, 0.0f, 0.0f, 0.0f};
  bool defaultGradient = false;
  std::unique_ptr<TextEvent> m_onValueChanged;
  velk::Weak<velk::Component> parentController;
  velk::Weak<velk::Component> parentElement;
  bool m_enableWrap_auto = false;
  velk::Vector2 m_privot_auto;
  float m_fontSize_auto = 0.0f;
  velk::TextHorizontalAlignment m_h_align_auto = velk::TextHorizontalAlignment::Left;
  bool bScalseAutoSize = false;
};

/// A label with a texture drawn across its glyph faces through its own font material.
class VELK_REFLECT UTextFace : public UText {
 public:
  UTextFace();
  ~UTextFace() override;

  /// Loads the face texture by resource path; the same path again does nothing.
  void SetFaceTexture(const std::string& path);
  VELK_NATIVE void SetFaceTexture(velk::Texture* texture);
  void ClearFaceTexture();
  void CacheImgPath() {}
  void LoadEditorImg() {}

  VELK_FIELD velk::Ref<velk::Texture> faceTexture;
  VELK_FIELD std::string strTexture;
  VELK_FIELD float _offsetX = 0.0f;
  VELK_FIELD float _offsetY = 0.0f;
  VELK_FIELD bool _scale = false;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnTextRebuilt() override;

 private:
  void OnFaceLoaded(velk::Object* loaded);
  void WriteFaceParameters();

  std::string _nowTexture;
  int _texId, _scaleIdX, _scaleIdY, _offsetIdX, _offsetIdY;
  velk::Ref<Velk::Res::AssetReference> _imgReference;
  bool _isDestroy = false;
};

class VELK_REFLECT UInputField : public velk::InputField {
 public:
  /// Readies the field for the platform's own text-edit box.
  void EnableNative();
  void AddListener(velk::Delegate<void(const std::string&)> action) {
    GetOnValueChanged().AddListener(std::move(action));
  }
  void RemoveListener(const velk::Delegate<void(const std::string&)>& action) {
    GetOnValueChanged().RemoveListener(action);
  }
  void AddOnSelect(velk::Delegate<void(velk::BaseEventData*)> action);
};

}  // namespace Velk::UI
