// Assets of the home's drawing served from memory (objects as data assets, templates whose
// children carry a mesh and a material), and a home for the drawing's tests that can enter the
// home camera mode.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../home_fixture.h"
#include "common/camera/camera_manager.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/io/stores.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace home_test {

/// Serves `object` as a data asset under `path`.
template <class T>
void ServeObject(const std::string& path, velk::Ref<T> object) {
  velk::BuiltinResources::Register(path, [path, object]() -> velk::Ref<velk::Asset> {
    return velk::MakeRef<velk::DataAsset>(path, velk::ClassOf<T>(), object, "");
  });
}

/// Serves a template from its root's JSON.
inline void ServePrefab(const std::string& path, const std::string& root) {
  const std::string json = R"({"format": "velk.prefab", "version": 1, "root": )" + root + "}";
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    auto prefab = velk::PrefabAsset::FromJson(path, json, error);
    EXPECT_TRUE(prefab) << error;
    return prefab;
  });
}

/// The components of a drawn object: a mesh filter with `mesh` and a renderer with `material`.
inline std::string DrawnComponents(int firstId, const std::string& mesh,
                                   const std::string& material) {
  return R"({"id": )" + std::to_string(firstId) +
         R"(, "type": "MeshFilter", "fields": {"_mesh": {"$asset": ")" + mesh + R"("}}}, {"id": )" +
         std::to_string(firstId + 1) +
         R"(, "type": "MeshRenderer", "fields": {"_materials": [{"$asset": ")" + material +
         R"("}]}})";
}

/// A template whose child carries a mesh filter with `mesh` and a renderer with `material`.
inline void ServePiece(const std::string& path, const std::string& mesh,
                       const std::string& material) {
  ServePrefab(path, R"({"id": 1, "name": "piece", "children": [{"id": 2, "name": "body",
      "components": [)" +
                        DrawnComponents(3, mesh, material) + "]}]}");
}

/// A home whose camera mode can be entered: the home camera's rig and its settings.
class HomeDrawWorld : public HomeWorld {
 protected:
  void SetUp() override {
    HomeWorld::SetUp();
    // The home camera keeps the player's view settings among the preferences.
    std::string pattern = (std::filesystem::temp_directory_path() / "velk-home-XXXXXX").string();
    _root = mkdtemp(pattern.data());
    std::filesystem::create_directories(_root + "/packaged");
    velk::Stores::Configure({_root + "/packaged", _root + "/data", _root + "/data/.temp"});
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    options.shaderLevelLimit = shaderLevelLimit;
    _device = velk::GraphicsDevice::Create(options);
  }
  void TearDown() override {
    if (auto* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    HomeWorld::TearDown();
    _device.reset();
    std::error_code error;
    std::filesystem::remove_all(_root, error);
  }
  /// Enters the home camera mode over a camera 20 up looking down at 50 degrees.
  velk::Camera* EnterHomeCamera() {
    Run(R"(
      GlobalConfig.GetHomeViewArea = function() return {{x = -50, y = -50}, {x = 100, y = 100}} end
      GlobalConfig.GetHomeCameraFov = function() return {x = 20, y = 30, z = 25, w = 45} end
      GlobalConfig.GetHomeRotationPlayerMode = function()
        return {{x = 12, y = 20}, {x = 35, y = 45}} end
      GlobalConfig.GetHomeRotationGlocalModel = function()
        return {{x = 10, y = 30}, {x = 40, y = 60}} end
      GlobalConfig.GetHomeHeightAreaGlobal = function() return {x = 10, y = 30} end
      GlobalConfig.GetHomeHeightAreaPlayer = function() return {x = 12, y = 20} end
    )");
    velk::SceneObject* parent = velk::SceneObject::Create("HomeCameraParent");
    velk::SceneObject* lens = velk::SceneObject::Create("HomeMainCamera");
    lens->GetTransform()->SetParent(parent->GetTransform(), false);
    lens->GetTransform()->SetPosition({5.0f, 20.0f, -10.0f});
    lens->GetTransform()->SetRotation(velk::Quaternion::Euler(50.0f, 0.0f, 0.0f));
    velk::Camera* camera = lens->AddComponent<velk::Camera>();
    CameraManager::Instance()->LoadCamera(CamEnum::Home);
    return camera;
  }

  /// Above 0: the null device reports at most this shader level.
  int shaderLevelLimit = 0;
  std::unique_ptr<velk::GraphicsDevice> _device;
  std::string _root;
};

}  // namespace home_test
