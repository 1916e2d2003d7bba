#include "shell/boot/start_scene.h"

#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/scene_asset.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/content_bridge.h"
#include "engine/math/color.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "shell/boot/game_starter.h"
#include "shell/boot/ui_logo.h"

namespace {

const velk::Color kBackground{0.07f, 0.09f, 0.14f, 1.0f};
const velk::Color kGold{0.95f, 0.72f, 0.25f, 1.0f};
const velk::Color kPale{0.86f, 0.89f, 0.95f, 1.0f};
// The start screen's pictures among the program's resources.
constexpr const char* kBackgroundPicture = "UI/Start/StartBg";
constexpr const char* kEmblemPicture = "UI/Start/StartLogo";
constexpr float kLogoWidth = 600;
constexpr int kLogoSortingOrder = 100;
constexpr float kEmblemSide = 180;

// A rectangle that fills its parent.
velk::RectTransform* Fill(velk::SceneObject* object) {
  auto* rect = static_cast<velk::RectTransform*>(object->GetTransform());
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetSizeDelta({0, 0});
  return rect;
}

velk::TextLabel* Label(const char* name, velk::Transform* parent, const std::string& text,
                       float size, velk::Color color, velk::Vector2 anchor, float height) {
  velk::SceneObject* object = velk::RectTransform::CreateObject(name, parent);
  auto* rect = static_cast<velk::RectTransform*>(object->GetTransform());
  rect->SetAnchorMin({0, anchor.y});
  rect->SetAnchorMax({1, anchor.y});
  rect->SetSizeDelta({-40, height});
  auto* label = object->AddComponent<velk::TextLabel>();
  label->SetFontSize(size);
  label->SetColor(color);
  label->SetAlignment(velk::TextHorizontalAlignment::Center);
  label->SetVerticalAlignment(velk::TextVerticalAlignment::Middle);
  label->SetText(text);
  return label;
}

// A built-in picture as a texture for a raw image, kept by the logo; null (with a warning) when
// the program ships without it.
velk::Texture* Picture(UILogo& logo, const char* path) {
  velk::Ref<velk::Asset> picture = velk::BuiltinResources::Load(path);
  velk::Texture* texture = velk::TextureOf(picture.Get());
  if (!texture) {
    velk::LogWarning("the start screen's picture {} is missing", path);
    return nullptr;
  }
  logo.pictures.push_back(picture);
  return texture;
}

// The logo screen, for a start scene that names none: a camera that clears to the background, and
// a canvas with the start background picture, whose child "logo" holds the edition's two logos.
void BuildLogoScreen(UILogo& logo) {
  velk::SceneObject* cameraObject = velk::SceneObject::Create("LogoCamera");
  auto* camera = cameraObject->AddComponent<velk::Camera>();
  camera->SetClearFlags(velk::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(kBackground);
  logo.logoCamera = velk::Weak<velk::Camera>(camera);

  velk::SceneObject* canvasObject = velk::RectTransform::CreateObject("LogoCanvas");
  // Over the game's first screens, which the scripts build while the logo still shows.
  canvasObject->AddComponent<velk::Canvas>()->SetSortingOrder(kLogoSortingOrder);
  velk::SceneObject* bg =
      velk::RectTransform::CreateObject("imageBg", canvasObject->GetTransform());
  Fill(bg);
  bg->AddComponent<velk::Image>()->SetColor(kBackground);
  logo.imageBg = velk::Weak<velk::CanvasGroup>(bg->AddComponent<velk::CanvasGroup>());
  // Shown when the logo starts. A scene that hides the logo at once never fades it, and it would
  // lie over the game's screens and take their touches.
  bg->SetActive(false);

  velk::SceneObject* first = velk::RectTransform::CreateObject("firstBg", bg->GetTransform());
  Fill(first);
  auto* background = first->AddComponent<velk::RawImage>();
  if (velk::Texture* picture = Picture(logo, kBackgroundPicture)) {
    background->SetTexture(picture);
  } else {
    background->SetColor(kBackground);
  }
  logo.firstBg = velk::Weak<velk::RawImage>(background);

  // The logos stand in the upper part of the screen, above the castle of the background.
  velk::SceneObject* group = velk::RectTransform::CreateObject("logo", first->GetTransform());
  auto* groupRect = static_cast<velk::RectTransform*>(group->GetTransform());
  groupRect->SetAnchorMin({0.5f, 0.72f});
  groupRect->SetAnchorMax({0.5f, 0.72f});
  groupRect->SetSizeDelta({kLogoWidth, 0});
  velk::Texture* emblem = Picture(logo, kEmblemPicture);
  for (const bool tsev : {false, true}) {
    velk::SceneObject* mark = velk::RectTransform::CreateObject(
        tsev ? "imageLogoTsev" : "imageLogo", group->GetTransform());
    Fill(mark);
    if (emblem) {
      velk::SceneObject* shield = velk::RectTransform::CreateObject("emblem", mark->GetTransform());
      auto* rect = static_cast<velk::RectTransform*>(shield->GetTransform());
      rect->SetAnchorMin({0.5f, 0.5f});
      rect->SetAnchorMax({0.5f, 0.5f});
      rect->SetSizeDelta({kEmblemSide, kEmblemSide});
      rect->SetAnchoredPosition({0, 100});
      shield->AddComponent<velk::RawImage>()->SetTexture(emblem);
    }
    Label("title", mark->GetTransform(), "VELK", 96, kGold, {0, 0.5f}, 140)
        ->GetRectTransform()
        ->SetAnchoredPosition({0, -40});
    Label("edition", mark->GetTransform(), tsev ? "test server" : "strategy in a living world", 28,
          kPale, {0, 0.5f}, 40)
        ->GetRectTransform()
        ->SetAnchoredPosition({0, -108});
    mark->SetActive(!tsev);
    (tsev ? logo.imageLogoTsev : logo.imageLogo) = velk::Weak<velk::SceneObject>(mark);
  }
}

}  // namespace

void StartScene::Register() {
  velk::SceneManager::RegisterSceneBuilder(kName, [](velk::Scene&) {
    // The start scene ships with the program, among its built-in resources.
    bool built = false;
    if (auto asset = velk::BuiltinResources::Load<velk::SceneAsset>(kName)) built = asset->Build();
    if (!built) {
      velk::LogError("the start scene {} is missing or damaged; booting with the defaults", kName);
      velk::SceneObject::Create("GameStarter")->AddComponent<GameStarter>();
      return;
    }
    for (UILogo* logo : velk::SceneObject::FindObjectsOfType<UILogo>()) {
      if (!logo->imageBg && !logo->logoCamera) BuildLogoScreen(*logo);
    }
  });
}
