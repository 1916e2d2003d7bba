// Reads arbitrary bytes as a model (binary or text glTF) and uses what passes the checks: the
// node tree is built, every clip plays and every skinned mesh is posed. Nothing may crash or read
// outside a buffer.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/anim/animation.h"
#include "engine/anim/model_asset.h"
#include "engine/base/log.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velk::LogCapture* quiet = new velk::LogCapture;
  quiet->Clear();
  std::string error;
  auto bytes = std::as_bytes(std::span(data, size));
  if (velk::Ref<velk::ModelAsset> model = velk::ModelAsset::FromBytes("fuzz.glb", bytes, error)) {
    if (velk::SceneObject* root = model->Instantiate()) {
      if (auto* player = root->GetComponent<velk::Animation>()) {
        for (velk::AnimationState* state : player->GetStates()) {
          player->Play(state->GetName());
          player->Advance(0.5f);
        }
      }
      auto baked = velk::MakeRef<velk::Mesh>();
      for (auto* skin : root->GetComponentsInChildren<velk::SkinnedMeshRenderer>(true)) {
        skin->BakeMesh(*baked);
      }
    }
    model->Destroy();
  }
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
  return 0;
}
