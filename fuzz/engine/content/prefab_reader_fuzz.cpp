// Reads arbitrary text as an object template and as a data asset, and instantiates what passes
// the checks: nothing may crash, and a refused copy must leave no objects behind. The test
// classes ("Test.Mover", "Test.Settings") are linked in, so fields are read too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.h"
#include "engine/content/data_asset.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velk::LogCapture* quiet = new velk::LogCapture;
  quiet->Clear();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (velk::Ref<velk::PrefabAsset> prefab = velk::PrefabAsset::FromJson("fuzz", text, error)) {
    velk::SceneObject* copy = prefab->Instantiate();
    if (copy) velk::PrefabAsset::ToJson(*copy);
  }
  if (velk::Ref<velk::DataAsset> asset = velk::DataAsset::FromJson("fuzz", text, error)) {
    velk::DataAsset::ToJson(*asset->GetValue());
    asset->Destroy();
  }
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
  return 0;
}
