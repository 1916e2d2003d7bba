/*
 * Keeps finished portrait entries for reuse, so that an effect already loaded for a path can be
 * shown again. GetSkillShowItem moves an entry out to the caller, and RoleHeadAnimItem::Receive
 * brings it back through ReceiveSkillShowItem. Idle effect nodes hang under one root that survives
 * scene loads.
 */
#include "battle/modelskill/role_head_anim_manager.h"

#include "battle/modelskill/role_head_anim_item.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

const velk::Vector3 kHidden{-1000.0f, -1000.0f, 0.0f};

}  // namespace

RoleHeadAnimManager::RoleHeadAnimManager() = default;
RoleHeadAnimManager::~RoleHeadAnimManager() = default;

void RoleHeadAnimManager::Start() { InitBack(); }

void RoleHeadAnimManager::InitBack() {
  velk::SceneObject* node = velk::SceneObject::Create("RoleHead");
  node->KeepAcrossSceneLoads();
  node->GetTransform()->SetPosition(kHidden);
  root = velk::Weak<velk::Transform>(node->GetTransform());
  // Idle effect entries have their nodes under the previous root, so the pool starts afresh with
  // the new one.
  skillShowPool.clear();
}

velk::Ref<RoleHeadAnimItem> RoleHeadAnimManager::GetSkillShowItem(int32_t type,
                                                                  const std::string& path) {
  // Indexing creates an empty queue for a new kind and path. Entries leave at the front and return
  // at the back, so the longest idle one is reused first.
  auto& idle = skillShowPool[type][path];
  if (idle.empty()) return velk::MakeRef<RoleHeadAnimItem>(RoleHeadType(type), path);
  velk::Ref<RoleHeadAnimItem> entry = std::move(idle.front());
  idle.pop_front();
  return entry;
}

void RoleHeadAnimManager::ReceiveSkillShowItem(RoleHeadAnimItem* entry) {
  if (!entry) return;
  // Has to come before the entry is queued, because InitBack empties the pool.
  if (!root) InitBack();
  entry->SetParent(root.Get());
  entry->SetEffectShow(false);
  skillShowPool[int32_t(entry->Type())][entry->Path()].emplace_back(entry);
}

size_t RoleHeadAnimManager::IdleCount(int32_t type, const std::string& path) const {
  // Looks up with find, so that asking for a count adds no empty queues.
  auto byType = skillShowPool.find(type);
  if (byType == skillShowPool.end()) return 0;
  auto byPath = byType->second.find(path);
  return byPath == byType->second.end() ? 0 : byPath->second.size();
}

void RoleHeadAnimManager::Destroy() {
  // The pool is emptied before any entry is destroyed, so the loop walks a local map that calls
  // back into the manager cannot change. Entries still running are not in it and are left to their
  // owners.
  auto pool = std::move(skillShowPool);
  skillShowPool.clear();
  for (auto& [type, byPath] : pool)
    for (auto& [path, idle] : byPath)
      for (auto& entry : idle)
        entry->Destroy();
  if (velk::Transform* node = root.Get()) node->GetSceneObject()->Destroy();
  root.Reset();
}
