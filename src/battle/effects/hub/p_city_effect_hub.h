// The effect hub of one fighting building of a city fight: its model is a transform agent of its
// own on a node of the building (the hang node); it plays the attack of a configured role kind in a
// 3-second loop toward a soldier of the enemy arm that it finds itself, and turns the building's
// turn nodes toward that arm. The city fight's render actor owns its hubs and ticks them; the
// effect manager ticks them as any hub.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/effects/hub/p_effect_hub.h"
#include "world/actors/base/build_fight_data.h"
#include "world/actors/base/soldier_type.h"
#include "world/actors/base/target_disable.h"
#include "world/actors/base/trans_agent.h"

class Soldier;

namespace Parallal {

class VELK_REFLECT PCityEffectHub : public PEffectHub,
                                    public ITargetDisAble,
                                    public ITargetPosChange {
 public:
  enum class PlayStage : int32_t { Playing = 0, WaitFindObj = 1, Stop = 2 };
  /// Seconds of one pass of the building's attack.
  static constexpr float kAttackPassSeconds = 3.0f;
  /// Ticks between two looks for the hang node.
  static constexpr int32_t kFindTicks = 20;

  VELK_NATIVE explicit PCityEffectHub(velk::Ref<HubDataPtr> ptr);

  void Disable() override;
  void Destroy() override;
  /// The bound soldier's position, else the origin.
  velk::Vector3 GetEnmyPos() override;

  void InitEnmyUid(int64_t fightUid, int64_t enemyUid, int64_t holderUid);
  void InitBuildPlayData(const BuildFightData& data);
  /// Binds a soldier of the enemy arm when none is bound.
  void FindEnmySolider();
  /// Writes the target into the record: the bound soldier, else the enemy arm.
  void SetEnumPos();
  /// Looks for the hang node at the next tick and then every 20 ticks.
  void PlayAnim();
  /// The per-tick work that the city fight calls.
  void TickFightCity();
  void CheckToPlayAnim();
  /// Transforms named `name` under the castle's drawn object (`root` null) or the hang node.
  std::vector<velk::Transform*> GetTrans(velk::Transform* root, const std::string& name,
                                         bool isAll) const;
  /// The bound soldier is gone: the non-lasting effects let go.
  void TargetDisAble() override;
  /// A position report of a soldier; moves the target only while no soldier is bound.
  void TargetPosChange(velk::Vector3 pos) override;
  void ChangeMainEnemy(int64_t uid);
  /// The local Euler angles of the turn nodes for axis "x" or "z": the unsigned angle between
  /// the castle's forward and the way to the enemy, signed by the side of the castle it lies on,
  /// on top of 270 (z) or 180 (x); the other two angles stay those of `initEuler`.
  VELK_NATIVE static velk::Vector3 TurnEuler(const std::string& axis, velk::Vector3 forward,
                                             velk::Vector3 right, velk::Vector3 toEnemy,
                                             velk::Vector3 initEuler);

  VELK_NATIVE PlayStage Stage() const { return playStage; }
  VELK_NATIVE velk::Transform* HangTrans() const;
  VELK_NATIVE const std::vector<velk::Weak<velk::Transform>>& TurnTrans() const {
    return turnTrans;
  }
  VELK_NATIVE TransAgent& ParentAgent() { return parentAgent; }

 private:
  void ClearData();
  void UnbindSoldier();
  void FindHang();
  void SetHangTran(velk::Transform* node);
  void TurnToEnemy();
  bool TakeCastleFrame();

  PlayStage playStage = PlayStage::Stop;
  BuildFightData buildData;
  bool hasBuildData = false;
  bool isHaveHang = false;
  velk::Weak<velk::Transform> hangTrans;
  std::vector<velk::Weak<velk::Transform>> turnTrans;
  int64_t uid = 0;
  int64_t haveObjUid = 0;
  int64_t enmyUid = 0;
  velk::Weak<Soldier> enmyObj;
  TransAgent parentAgent;
  velk::Vector3 initQua;
  int32_t findTick = 0;
  bool isInitForward = false;
  velk::Vector3 castleForward;
  velk::Vector3 castleright;
  velk::Vector3 castlePos;
};

}  // namespace Parallal
