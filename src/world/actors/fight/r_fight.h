// The render halves of fights. `RFight` draws nothing: it passes a troop fight's change of main
// enemy on to the troop. `RFightCity` plays a castle's defence: one city effect hub per city
// building that the scripts name, which finds an enemy soldier, turns the building's parts toward
// it and plays the attack. Pooled by the fight manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/actors/base/r_actor.h"

namespace velk {
class Transform;
}  // namespace velk

class LFight;
struct BuildFightData;

namespace Parallal {
class PCityEffectHub;
}  // namespace Parallal

class RFight : public RActor {
 public:
  RFight() = default;

  void Enable() override;
  void ProcessStateChange(int curState) override {}
  void ChangeMainE(int64_t oldUid, bool oldIsArm);
  LFight* Logic() const { return _lFight.Get(); }

 protected:
  void OnReceiveMsg(int message, const ActorMsgParams& ps) override;

  velk::Weak<LFight> _lFight;
};

class RFightCity : public RFight {
 public:
  RFightCity() = default;

  void Enable() override;
  void Disable() override;
  void Destroy() override;
  /// The hubs' per-tick work; the fight manager calls it every third frame.
  void Tick(float deltaTime) override;

  void InitRoleAnim(int32_t effectId);
  void DisableAllPlayEffect();
  void InitCityEffect(int32_t effectId);
  void DestroyAllHub();
  /// The first active transform of that name in the render castle of the fight's owner.
  velk::Transform* GetTrans(const std::string& name) const;

  bool IsPlaying() const { return isPlay; }
  int32_t EffectId() const { return effectId; }
  int64_t CastleUid() const { return castleUid; }

 protected:
  void OnReceiveMsg(int message, const ActorMsgParams& ps) override;

 private:
  void InitRole(int index, int32_t type, const BuildFightData& buildData);

  /// The city effect hubs, one per build data entry; the effect manager owns them.
  std::vector<velk::Weak<Parallal::PCityEffectHub>> eftHubList;
  bool isPlay = false;
  int32_t effectId = 0;
  int64_t castleUid = -1;
};
