// A fresh asset system for one test: packaged and persistent folders in a temporary folder, a
// manual clock, an empty registry and bundle manager, and helpers that write content bundles with
// their prefix and list them in the packaged manifest.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/patch/patch_manifest.h"
#include "assets/system/asset_system.h"
#include "assets/system/decrypt_services.h"
#include "core/defines/res_define.h"
#include "core/utility/task_manager.h"
#include "engine/base/clock.h"
#include "engine/content/bundle_writer.h"
#include "engine/io/stores.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"

namespace assets_test {

class AssetsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velk-assets-XXXXXX").string();
    _root = mkdtemp(pattern.data());
    std::filesystem::create_directories(_root + "/packaged");
    velk::Stores::Configure({_root + "/packaged", _root + "/data", _root + "/data/.temp"});
    velk::Time::SetSource(&_clock);
    Velk::Res::AssetSystem::ResetForTests();
    if (auto* old = Velk::Res::AssetBundleManager::TryInstance()) old->Dispose();
    _packaged = velk::MakeRef<Velk::Res::Patch::PatchManifest>();
    Bundles()->appPatchManifest = _packaged;
    Bundles()->localPatchManifest.Set("s0", _packaged);
  }
  void TearDown() override {
    TaskManager::DestroyHost();
    velk::SceneManager::Reset();
    Velk::Res::AssetSystem::ResetForTests();
    if (auto* old = Velk::Res::AssetBundleManager::TryInstance()) old->Dispose();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetSource(nullptr);
    std::error_code error;
    std::filesystem::remove_all(_root, error);
  }

  static Velk::Res::AssetBundleManager* Bundles() {
    return Velk::Res::AssetBundleManager::Instance();
  }

  /// Bundle mode with the standard decryption service, without reading manifests from disk.
  void UseBundleMode() {
    Velk::Res::AssetSystem::ResetForTests();
    Velk::Res::AssetSystem::Initialize("Assets/Works/Resources",
                                       Velk::Res::EAssetLoadMode::ResourceMode,
                                       ResDefine::ResQuality::Default_HD, new AssetsDecrypter());
    Velk::Res::AssetSystem::SetLoadMode(Velk::Res::EAssetLoadMode::BundleMode);
  }

  /// Writes a bundle with `entries` (name, bytes) of one kind behind the content prefix into
  /// `folder` under the element's address, and returns its record (listed in `manifest` when
  /// given).
  Velk::Res::Patch::PatchElement WriteBundle(
      const std::string& folder, const std::string& path,
      const std::vector<std::pair<std::string, std::string>>& entries,
      std::vector<std::string> deps = {}, int32_t version = 1,
      Velk::Res::Patch::PatchManifest* manifest = nullptr,
      velk::AssetKind kind = velk::AssetKind::Text) {
    velk::BundleWriter writer;
    for (const auto& [name, bytes] : entries)
      writer.Add(name, kind, bytes);
    Velk::Res::Patch::PatchElement element(path, "", 0, version, std::move(deps), "qz", 0, false,
                                           {});
    const std::string file = folder + "/" + element.addr;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::vector<std::byte> prefix(static_cast<size_t>(ResDefine::AssetOffsetCrypt()),
                                  std::byte{0x5a});
    uint32_t crc = 0;
    EXPECT_TRUE(writer.WriteFile(file, prefix, &crc));
    element.crc = crc;
    element.size = static_cast<int64_t>(std::filesystem::file_size(file));
    if (manifest) {
      manifest->ElementList.push_back(element);
      manifest->BuildTables();
    }
    return element;
  }
  Velk::Res::Patch::PatchElement Packaged(
      const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
      std::vector<std::string> deps = {}, velk::AssetKind kind = velk::AssetKind::Text) {
    return WriteBundle(_root + "/packaged", path, entries, std::move(deps), 1, _packaged.Get(),
                       kind);
  }

  /// Bundle mode and a bundle holding the empty scene `name`, listed as "maps/<name>.scene".
  void PackEmptyScene(const std::string& name) {
    UseBundleMode();
    const std::string address = "maps/" + name + ".scene";
    velk::BundleWriter writer;
    writer.Add(address, velk::AssetKind::Scene,
               R"({"format": "velk.scene", "version": 1, "roots": []})");
    Velk::Res::Patch::PatchElement element(address, "", 0, 1, {}, "qz", 0, false, {});
    const std::string file = _root + "/packaged/" + element.addr;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::vector<std::byte> prefix(static_cast<size_t>(ResDefine::AssetOffsetCrypt()));
    ASSERT_TRUE(writer.WriteFile(file, prefix, &element.crc));
    _packaged->ElementList.push_back(element);
    _packaged->BuildTables();
  }
  /// How long a wait for the worker threads may take before the test gives up; on a loaded
  /// machine they can be slow to get a turn, so this counts time rather than turns.
  static constexpr std::chrono::seconds kWorkerPatience{60};

  /// Runs whole frames (with the registry's poll) until `done` holds.
  static bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWorkerPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      Velk::Res::AssetSystem::UpdatePoll();
      velk::FrameLoop::Tick();
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }

  /// Polls the registry until `done` holds; bundles open on worker threads.
  static bool PollUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWorkerPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      Velk::Res::AssetSystem::UpdatePoll();
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }

  std::string _root;
  velk::ManualTimeSource _clock;
  velk::Ref<Velk::Res::Patch::PatchManifest> _packaged;
};

}  // namespace assets_test
