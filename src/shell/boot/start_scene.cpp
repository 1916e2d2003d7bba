#include "shell/boot/start_scene.h"

#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/scene_asset.h"
#include "engine/gfx/camera.h"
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

// The logo screen's pictures, for a start scene that names none: a camera that clears to the
// background, and a canvas with the background and the edition's two logos.
void BuildLogoScreen(UILogo& logo) {
  velk::SceneObject* cameraObject = velk::SceneObject::Create("LogoCamera");
  auto* camera = cameraObject->AddComponent<velk::Camera>();
  camera->SetClearFlags(velk::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(kBackground);
  logo.logoCamera = velk::Weak<velk::Camera>(camera);

  velk::SceneObject* canvasObject = velk::RectTransform::CreateObject("LogoCanvas");
  canvasObject->AddComponent<velk::Canvas>();
  velk::SceneObject* bg =
      velk::RectTransform::CreateObject("imageBg", canvasObject->GetTransform());
  Fill(bg);
  bg->AddComponent<velk::Image>()->SetColor(kBackground);
  logo.imageBg = velk::Weak<velk::CanvasGroup>(bg->AddComponent<velk::CanvasGroup>());

  for (const bool tsev : {false, true}) {
    velk::SceneObject* mark =
        velk::RectTransform::CreateObject(tsev ? "imageLogoTsev" : "imageLogo", bg->GetTransform());
    Fill(mark);
    Label("title", mark->GetTransform(), "VELK", 96, kGold, {0, 0.58f}, 140);
    Label("edition", mark->GetTransform(), tsev ? "test server" : "strategy in a living world", 24,
          {0.80f, 0.84f, 0.92f, 1.0f}, {0, 0.47f}, 40);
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
