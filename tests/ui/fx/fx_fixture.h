// The effect components' tests: the kit's UI world (injected touches, frames of 1/30 s) with an
// overlay canvas of 720 by 1280 pixels, and a picture of it on a surfaceless GPU when there is one.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "../kit/kit_fixture.h"
#include "engine/base/error.h"
#include "engine/gfx/device.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/rgba_image.h"
#include "engine/io/stores.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace velk::test {

class FxTest : public KitTest {
 protected:
  static constexpr Vector2 kScreen{720.0f, 1280.0f};

  void SetUp() override {
    KitTest::SetUp();
    // Effects ask for the high frame rate, which is kept in the player's preferences.
    std::string pattern = (std::filesystem::temp_directory_path() / "velk-fx-XXXXXX").string();
    _root = mkdtemp(pattern.data());
    std::filesystem::create_directories(_root + "/packaged");
    Stores::Configure({_root + "/packaged", _root + "/data", _root + "/data/.temp"});
    FrameLoop::Hook(FramePhase::AfterLateUpdate) += +[] { Canvas::ForceUpdateCanvases(); };
    SceneObject* root = RectTransform::CreateObject("canvas");
    _canvas = root->AddComponent<Canvas>();
    _canvas->SetScreenSize(kScreen);
  }
  void TearDown() override {
    KitTest::TearDown();
    _device.reset();
    std::error_code error;
    std::filesystem::remove_all(_root, error);
  }

  RectTransform* Root() const { return static_cast<RectTransform*>(_canvas->GetTransform()); }

  /// A coloured square under the canvas (or `parent`), active.
  SceneObject* Square(const std::string& name, float side, Vector2 centre, Color color,
                      Transform* parent = nullptr) {
    SceneObject* object = Box(name, {side, side}, centre, parent ? parent : Root());
    object->AddComponent<Image>()->SetColor(color);
    object->SetActive(true);
    return object;
  }

  /// A surfaceless GPU of the screen's size, made on first use; false without one.
  bool Device() {
    if (_device) return true;
    GraphicsDeviceOptions options;
    options.width = int(kScreen.x);
    options.height = int(kScreen.y);
    try {
      _device = GraphicsDevice::Create(options);
    } catch (const StateError&) {
      return false;
    }
    return true;
  }

  /// The canvas drawn on a dark background; none without a surfaceless GPU. The picture is
  /// written under $VELK_TEST_PICTURES as `name` when that is set.
  std::optional<RgbaImage> Picture(const std::string& name) {
    if (!Device()) return std::nullopt;
    Canvas::ForceUpdateCanvases();
    DrawContext& draw = DrawContext::Get();
    draw.SetRenderTarget(nullptr);
    draw.Clear(true, true, Color(0.05f, 0.05f, 0.08f, 1.0f));
    _canvas->Render();
    RgbaImage picture = ReadScreen();
    if (const char* out = std::getenv("VELK_TEST_PICTURES")) {
      SavePng((std::filesystem::path(out) / name).string(), picture);
    }
    return picture;
  }

  std::string _root;
  Canvas* _canvas = nullptr;
  std::unique_ptr<GraphicsDevice> _device;
};

}  // namespace velk::test
