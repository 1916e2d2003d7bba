/*
 * Checks labels: replacing a language key by hand, shrinking text by scaling the label, greying,
 * link handling, the fallback font and face textures. The labels are measured with a real font, so
 * the fixture skips its tests where none is installed. Scale auto-size takes a label over when it
 * wakes, which is why its settings and text are in place before the object is activated. Expected
 * sizes are worked out from measured widths, not fixed numbers, as these depend on the font.
 */
#include "ui/kit/u_text.h"

#include <gtest/gtest.h>

#include "engine/device/device.h"
#include "engine/gfx/material.h"
#include "engine/gfx/texture.h"
#include "engine/text/font.h"
#include "kit_fixture.h"

namespace velk::test {
namespace {

using Velk::UI::UText;

/// Notes the pages it is asked to open instead of opening them.
class BrowserProbe : public DesktopDevice {
 public:
  explicit BrowserProbe(std::vector<std::string>* opened) : DesktopDevice(true), _opened(opened) {}
  bool OpenUrl(const std::string& url) override {
    _opened->push_back(url);
    return true;
  }

 private:
  // Belongs to the test, which must remove this device before the list goes out of scope.
  std::vector<std::string>* _opened;
};

class Texts : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    if (!Font::Default()) GTEST_SKIP() << "no fonts installed";
  }
  /// A label of `size` whose single line of text is `lineWidth` wide at font size 30.
  UText* MakeLabel(const std::string& name, Vector2 size, float lineWidth, bool wrap) {
    SceneObject* object = Box(name, size, {300.0f, 300.0f});
    auto* label = object->AddComponent<UText>();
    label->SetFontSize(30.0f);
    label->SetFontSizeMax(30.0f);
    label->SetFontSizeMin(10.0f);
    label->SetWordWrapping(wrap);
    label->SetAutoSize(true);
    std::string text;
    // Text grows a character at a time until it is wide enough. Each sixth character is a space,
    // giving words of five letters, so a wrapping label has places to break.
    while (label->GetPreferredValues(text, 0.0f).x < lineWidth)
      text += text.size() % 6 == 5 ? ' ' : 'x';
    label->SetText(text);
    // Measured again because the loop may overshoot the requested width by part of a character.
    singleWidth = label->GetPreferredValues(text, 0.0f).x;
    object->SetActive(true);
    return label;
  }
  // Holds the width for the latest MakeLabel call, so it must be read before another label is
  // made.
  float singleWidth = 0.0f;
};

TEST_F(Texts, ATextSetByHandReplacesTheKeyAndTheSameTextIsNoChange) {
  SceneObject* object = Box("label", {200.0f, 40.0f}, {100.0f, 100.0f});
  auto* label = object->AddComponent<UText>();
  label->LanguageKey = "title";
  object->SetActive(true);
  // A layout pass clears the dirty flag, which lets the next checks tell a real change from a
  // repeated text.
  label->SetLayoutHorizontal();
  EXPECT_FALSE(label->IsLayoutSizeDirty());
  label->SetText("Hello");
  EXPECT_TRUE(label->LanguageKey.empty());
  EXPECT_TRUE(label->IsLayoutSizeDirty());
  label->SetLayoutHorizontal();
  label->SetText("Hello");
  EXPECT_FALSE(label->IsLayoutSizeDirty());
}

TEST_F(Texts, TheScaleAutoSizeShrinksOneLineAndWrapsWhatFitsWrapped) {
  UText* line = MakeLabel("line", {200.0f, 40.0f}, 300.0f, false);
  EXPECT_TRUE(line->IsScaleAutoSize());
  EXPECT_FALSE(line->GetAutoSize());
  const float s = 200.0f / singleWidth;
  EXPECT_NEAR(line->GetTransform()->GetLocalScale().x, s, 1e-4f);
  EXPECT_EQ(line->GetRectTransform()->GetPivot(), Vector2(0.5f, 0.5f));
  EXPECT_EQ(line->GetAlignment(), TextHorizontalAlignment::Center);

  // Two lines of size 30 fit into the height of 80, so wrapping is enough and both scale and font
  // size stay as they were.
  UText* wrapped = MakeLabel("wrapped", {200.0f, 80.0f}, 300.0f, true);
  EXPECT_EQ(wrapped->GetTransform()->GetLocalScale().x, 1.0f);
  EXPECT_TRUE(wrapped->GetWordWrapping());
  EXPECT_EQ(wrapped->GetFontSize(), 30.0f);

  UText* kept = MakeLabel("_title", {200.0f, 40.0f}, 300.0f, false);
  EXPECT_TRUE(kept->GetAutoSize()) << "labels named with '_' keep the toolkit's auto-size";

  // Disabling gives the label back; enabling takes it over afresh.
  line->GetSceneObject()->SetActive(false);
  EXPECT_TRUE(line->GetAutoSize());
  EXPECT_EQ(line->GetTransform()->GetLocalScale().x, 1.0f);
  line->GetSceneObject()->SetActive(true);
  EXPECT_TRUE(line->IsScaleAutoSize());
}

TEST_F(Texts, ALabelWithChildrenIsNeverTakenOver) {
  SceneObject* object = Box("parent", {200.0f, 40.0f}, {100.0f, 100.0f});
  // Scaling a label's transform would scale its children as well, so a label with a child keeps
  // the toolkit's auto-size.
  MakeRect("child", object->GetTransform(), {10.0f, 10.0f});
  auto* label = object->AddComponent<UText>();
  label->SetAutoSize(true);
  label->SetText("a long text that does not fit at all");
  object->SetActive(true);
  EXPECT_FALSE(label->IsScaleAutoSize());
  EXPECT_TRUE(label->GetAutoSize());
}

TEST_F(Texts, GreyIsFlatAndGivesTheGradientAndColourBack) {
  SceneObject* object = Box("label", {200.0f, 40.0f}, {100.0f, 100.0f});
  auto* label = object->AddComponent<UText>();
  object->SetActive(true);
  label->SetColor({1.0f, 0.5f, 0.0f, 0.8f});
  label->SetEnableVertexGradient(true);
  label->SetGray(true);
  // The grey replaces the colour channels but keeps the label's alpha of 0.8. Colour tags are
  // overridden too, as they would otherwise show through.
  EXPECT_EQ(label->GetColor(), Color(0.67f, 0.67f, 0.67f, 0.8f));
  EXPECT_FALSE(label->GetEnableVertexGradient());
  EXPECT_TRUE(label->GetOverrideColorTags());
  label->SetGray(false);
  EXPECT_EQ(label->GetColor(), Color(1.0f, 0.5f, 0.0f, 0.8f));
  EXPECT_FALSE(label->GetOverrideColorTags());
}

TEST_F(Texts, OnlyWebAddressesLeaveTheGameAndOtherLinksReachTheScripts) {
  SceneObject* object = Box("label", {200.0f, 40.0f}, {100.0f, 100.0f});
  auto* label = object->AddComponent<UText>();
  object->SetActive(true);
  std::vector<std::string> opened;
  SetDevice(std::make_unique<BrowserProbe>(&opened));
  std::vector<std::string> got;
  Ref<Object> owner = MakeRef<Object>();
  label->AddListener(Delegate<void(const std::string&)>::Closure(
      owner.Get(), [&got](const std::string& id) { got.push_back(id); }));
  // The first two open, the scheme being matched regardless of case. The others merely contain the
  // letters, have another scheme in front, hold a space or lack a host.
  for (const char* id : {"https://example.org/news", "HTTP://example.org", "item:http42",
                         "javascript:http://x", "hero_7", "http://a b", "https://"})
    label->HandleLink(id);
  // Takes the probe away while the list it writes to still exists.
  SetDevice(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/news", "HTTP://example.org"}));
  EXPECT_EQ(got, (std::vector<std::string>{"item:http42", "javascript:http://x", "hero_7",
                                           "http://a b", "https://"}))
      << "an address the device would refuse reaches the scripts";
}

TEST_F(Texts, NoFontGivesTheFallbackFont) {
  SceneObject* object = Box("label", {200.0f, 40.0f}, {100.0f, 100.0f});
  auto* label = object->AddComponent<UText>();
  object->SetActive(true);
  label->SetFontAsset(nullptr);
  // The fixture has already made sure that a default font exists, so this cannot pass by comparing
  // null with null.
  EXPECT_EQ(label->GetFont(), Font::Default());
}

TEST_F(Texts, AFaceTextureIsStretchedOrDrawnAtPixelSizeOnTheLabelsOwnMaterial) {
  SceneObject* object = Box("face", {200.0f, 40.0f}, {100.0f, 100.0f});
  auto* label = object->AddComponent<Velk::UI::UTextFace>();
  label->SetFontSize(20.0f);
  label->SetText("Face");
  label->_offsetX = 16.0f;
  object->SetActive(true);
  // The rendered width is needed for the scale, so the mesh is built before the texture is set.
  label->ForceMeshUpdate();
  Ref<SpriteAtlas> atlas = Atlas({"a"});
  Texture* texture = atlas->GetPage(0);
  const float width = float(texture->Width());
  label->SetFaceTexture(texture);
  Material* material = label->GetFontMaterial();
  EXPECT_EQ(material->GetTexture("_FaceTex"), texture);
  // A label rendered 64 wide with a page 32 wide would give a scale of 2. The offset of 16 pixels
  // is likewise divided by the page's width.
  EXPECT_FLOAT_EQ(material->GetFloat("_FaceScaleX"), label->GetRenderedValues().x / width);
  EXPECT_FLOAT_EQ(material->GetFloat("_FaceOffsetX"), 16.0f / width);
  label->_scale = true;
  // The changed option is applied by setting the texture again. The material fetched earlier is
  // still the one checked, so the label has to keep writing to the same one.
  label->SetFaceTexture(texture);
  EXPECT_FLOAT_EQ(material->GetFloat("_FaceScaleX"), 1.0f);
}

}  // namespace
}  // namespace velk::test
