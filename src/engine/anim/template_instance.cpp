/*
 * Turns a loaded asset into scene objects by trying each supported asset type in turn and calling
 * its own `Instantiate`; both functions must accept the same types.
 */
#include "engine/anim/template_instance.h"

#include "engine/anim/model_asset.h"
#include "engine/content/prefab_asset.h"

namespace velk {

bool IsTemplateAsset(const Object* asset) {
  return Cast<const PrefabAsset>(asset) != nullptr || Cast<const ModelAsset>(asset) != nullptr;
}

SceneObject* InstantiateTemplate(Object* asset, Transform* parent) {
  if (auto* prefab = Cast<PrefabAsset>(asset)) return prefab->Instantiate(parent);
  if (auto* model = Cast<ModelAsset>(asset)) return model->Instantiate(parent);
  return nullptr;
}

}  // namespace velk
