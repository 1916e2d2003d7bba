// One show step of a world skill on screen: waits for its delay, shows its effect (an effect
// object, an area indicator, a camera shake or a sound) for its time, follows its side when asked,
// and ends. Items are pooled per effect path by the skill manager and keep their loaded effect
// across uses, so a repeated skill instantiates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/actor.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace NArtToolkit {
class NArtGFXPlayer;
}  // namespace NArtToolkit

class RSkill;
class SkillDataItem;

class VELK_REFLECT SkillShowItem : public Actor {
 public:
  enum class ShowStage : int32_t { Init = 0, Dealy = 1, Showing = 2, End = 3 };

  SkillShowItem();
  ~SkillShowItem() override;

  /// Nothing: an item is set up by `ResetData`.
  void Start() override {}
  void Disable() override;
  void Destroy() override;
  void Tick(float deltaTime) override;

  /// Starts the effect load, once in the item's life.
  void LoadRes();
  void SetParent(velk::Transform* parent);
  /// Starts the item on a show step with a copy of the area values.
  void ResetData(int64_t uid, SkillDataItem* entry, int32_t type, std::vector<float> areaShow);
  /// Starts the item on a show step, sharing its skill's area values.
  VELK_NATIVE void ResetData(int64_t uid, SkillDataItem* entry, int32_t type,
                             std::shared_ptr<const std::vector<float>> areaShow);
  void RushStage();
  /// Shapes and colours the area indicator of the loaded effect.
  void ShowAttackArea();
  void UpdateShowingPos(bool isForce);
  void SetTargetShow(bool isShow);
  /// The entry's effect path: the key of the item's pool.
  std::string GetAseetName() const;
  bool IsEndStage() const { return curState == int(ShowStage::End); }

  VELK_NATIVE ShowStage Stage() const { return ShowStage(curState); }
  VELK_NATIVE velk::Transform* ShowTrans() const { return showTrans.Get(); }
  VELK_NATIVE velk::Transform* EffectTrans() const { return effectTrans.Get(); }

  VELK_FIELD velk::Ref<Velk::Res::AssetReference> assetRef;
  VELK_FIELD int64_t useUid = 0;
  VELK_FIELD velk::Weak<RSkill> skill;

 private:
  void ToShowStage();
  /// What a step does when it starts showing, by its kind.
  void RushShowIng();
  void OnEffectLoaded(velk::Object* asset);
  void Place(velk::Vector3 position);
  void LookAt(velk::Vector3 target);
  const std::vector<float>& Area() const;

  float currTime = -1.0f;
  float startTime = -1.0f;
  float endTime = -1.0f;
  velk::Ref<SkillDataItem> dataItem;
  velk::Weak<velk::Transform> showTrans;
  velk::Weak<velk::Transform> effectTrans;
  bool isLoadRes = false;
  int32_t areaType = 0;
  std::shared_ptr<const std::vector<float>> areaShowData;
  velk::Weak<NArtToolkit::NArtGFXPlayer> gfxPlayer;
};
