// The owner of the world map's marks: pools of logic and render marks, the live pairs by uid, the
// root object they stand under, the zoom threshold below which they hide and the camera's latest
// zoom rate, which every mark follows. A world module; the world input asks it first when it
// picks under a finger.
#pragma once

#include <cstdint>
#include <vector>

#include "common/input/event_cast_handler.h"
#include "core/events/event_type.h"
#include "core/framework/manager_base.h"
#include "core/pool/pool_base.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace velk {
class Transform;
}  // namespace velk

class LMark;
class RMark;

class MarkManager : public ModuleManager<MarkManager>, public IEventCastHandler {
 public:
  LMark* SpawnMark(int64_t uid, int32_t tabId, velk::Vector2 pos, int32_t markType,
                   bool isPlaceState);
  void DeleteMark(int64_t uid);
  velk::Vector3 GetMarkWorldPos(int64_t uid) const;
  velk::Vector3 GetMarkBandPos(int64_t uid) const;
  LMark* GetLMark(int64_t uid) const;
  RMark* GetRMark(int64_t uid) const;

  bool OnCast(velk::SceneObject* go, LActor*& castLMark) const override;
  bool OnCastArrar(const std::vector<velk::SceneObject*>& go, std::vector<LActor*>& outActorList,
                   int& index, velk::Vector3 worldPos, bool bRayCastAll) const override;
  void OnCameraLodChange(IMessage* msg);

  void Start() override;
  void Tick(float deltaTime) override;
  void Update() override;

  /// The zoom percentage below which marks hide.
  float hideFov = 5.0f;
  velk::Transform* Root() const;
  int AliveCount() const { return int(_aliveLMarks.Count()); }

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<MarkManager>;
  MarkManager();

  ObjectPoolManager<RMark> _rMarkPool{20};
  ObjectPoolManager<LMark> _lMarkPool{20};
  velk::OrderedMap<int64_t, velk::Ref<RMark>> _aliveRMarks;
  velk::OrderedMap<int64_t, velk::Ref<LMark>> _aliveLMarks;
  velk::Weak<velk::Transform> _root;
  float _curFov = 0.0f;
  /// Whether the camera has told a zoom rate yet; until it has, marks keep their first look.
  bool _zoomKnown = false;
};
