// The pool of head portrait entries by kind and path, and the hidden node "RoleHead" that holds
// the idle ones. A world module of the big and the small world; it owns the idle entries.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "core/framework/manager_base.h"
#include "engine/base/object.h"

namespace velk {
class Transform;
}  // namespace velk

class RoleHeadAnimItem;

class RoleHeadAnimManager : public ModuleManager<RoleHeadAnimManager> {
 public:
  void Start() override;
  void InitBack();
  /// An idle entry of that kind and path, or a new one.
  velk::Ref<RoleHeadAnimItem> GetSkillShowItem(int32_t type, const std::string& path);
  void ReceiveSkillShowItem(RoleHeadAnimItem* entry);
  velk::Transform* GetManagerTrans() const { return root.Get(); }
  void Destroy() override;

  size_t IdleCount(int32_t type, const std::string& path) const;

 private:
  friend class ManagerBase<RoleHeadAnimManager>;
  RoleHeadAnimManager();
  ~RoleHeadAnimManager() override;

  velk::Weak<velk::Transform> root;
  std::map<int32_t, std::map<std::string, std::deque<velk::Ref<RoleHeadAnimItem>>>> skillShowPool;
};
