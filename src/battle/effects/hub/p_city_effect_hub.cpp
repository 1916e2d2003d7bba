/*
 * Runs one fighting building as an effect hub: it waits until the building's node can be found,
 * then loops the attack there while aiming at the enemy arm. PlayAnim opens the wait,
 * TickFightCity polls through CheckToPlayAnim and FindHang, and ChangeAnim starts the loop once a
 * hang node is held. While playing, a tick turns the turn nodes, moves parentAgent onto the hang
 * node and writes the target into the hub record. InitEnmyUid and InitBuildPlayData must come
 * first, since the lookups need their ids and names.
 */
#include "battle/effects/hub/p_city_effect_hub.h"

#include <cmath>
#include <deque>

#include "engine/math/mathf.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/building/building_manager.h"
#include "world/actors/building/city_building_builder.h"
#include "world/actors/building/l_city_building.h"
#include "world/actors/building/r_building_view.h"
#include "world/actors/building/r_city_building.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/castle/r_castle.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/r_arm.h"
#include "world/troops/soldier/soldier.h"

namespace Parallal {

namespace {

constexpr float kAngleEpsilon = 1e-15f;
constexpr float kNormalizeEpsilon = 1e-5f;
// Capacity reserved up front, not a limit: GetTrans returns more nodes when more match.
constexpr size_t kTurnNodeRoom = 8;

// Degrees from 0 to 180; a zero vector gives 0. The clamp keeps rounding just past 1 from turning
// acos into NaN.
float UnsignedAngle(velk::Vector3 a, velk::Vector3 b) {
  const float root = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
  if (root < kAngleEpsilon) return 0.0f;
  const float cosine = std::clamp(velk::Vector3::Dot(a, b) / root, -1.0f, 1.0f);
  return std::acos(cosine) * velk::Mathf::Rad2Deg;
}

// fmod keeps the sign of its input, hence the correction: -90 becomes 270 and 725 becomes 5.
float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped;
}

}  // namespace

// PEffectHub::LiveAgent treats an agent without a live owner as gone, so the hub must own its
// agent before SetHangTran passes it to InitTrans.
PCityEffectHub::PCityEffectHub(velk::Ref<HubDataPtr> ptr) : PEffectHub(std::move(ptr)) {
  parentAgent.SetOwner(this);
}

velk::Transform* PCityEffectHub::HangTrans() const { return hangTrans.Get(); }

void PCityEffectHub::Disable() {
  PEffectHub::Disable();
  ClearData();
}

// The base calls the virtual Disable while the hub is enabled, so ClearData can run twice here;
// the second run finds the soldier already released.
void PCityEffectHub::Destroy() {
  PEffectHub::Destroy();
  ClearData();
}

void PCityEffectHub::ClearData() {
  UnbindSoldier();
  hangTrans.Reset();
  playStage = PlayStage::Stop;
  buildData = BuildFightData{};
  hasBuildData = false;
  turnTrans.clear();
}

// The soldier is told before the reference is dropped, because the reference is the only way to
// reach it.
void PCityEffectHub::UnbindSoldier() {
  if (Soldier* soldier = enmyObj.Get()) soldier->UnResignDisAbleAndChangeAction(this, this);
  enmyObj.Reset();
}

velk::Vector3 PCityEffectHub::GetEnmyPos() {
  Soldier* soldier = enmyObj.Get();
  return soldier ? soldier->GetPosition() : velk::Vector3::Zero();
}

// The ids serve different lookups: `uid` finds the drawn castle, `enmyUid` the enemy arm, and
// `haveObjUid` the castle whose main building is the default hang node.
void PCityEffectHub::InitEnmyUid(int64_t fightUid, int64_t enemyUid, int64_t holderUid) {
  uid = fightUid;
  enmyUid = enemyUid;
  haveObjUid = holderUid;
  InitArmId(fightUid);
}

void PCityEffectHub::InitBuildPlayData(const BuildFightData& data) {
  buildData = data;
  hasBuildData = true;
}

// Starting above kFindTicks makes the next tick search at once; the counter then restarts from 0,
// so a failed search is repeated 20 ticks later.
void PCityEffectHub::PlayAnim() {
  playStage = PlayStage::WaitFindObj;
  findTick = kFindTicks + 1;
}

void PCityEffectHub::TickFightCity() {
  if (playStage == PlayStage::Playing) {
    TurnToEnemy();
    // Only the position follows the hang node; rotation and scale stay as SetHangTran copied them.
    if (velk::Transform* hang = hangTrans.Get()) parentAgent.SetPosition(hang->GetPosition());
    if (!enmyObj) FindEnmySolider();
    if (enmyObj) SetEnumPos();
  }
  if (playStage != PlayStage::WaitFindObj) return;
  findTick += 1;
  if (findTick < kFindTicks) return;
  findTick = 0;
  CheckToPlayAnim();
}

void PCityEffectHub::CheckToPlayAnim() {
  FindHang();
  if (playStage != PlayStage::WaitFindObj || !isHaveHang || !hangTrans) return;
  ChangeAnim(AnimType::Attack, kAttackPassSeconds, 0.0f, 1.0f, 1.0f, true);
  playStage = PlayStage::Playing;
}

// With an empty hang name the node is the root of the main building's current view, otherwise the
// first node of that name under the drawn castle. A null link in the chain leaves the hang node
// unset, so the next search tries again.
void PCityEffectHub::FindHang() {
  if ((isHaveHang && hangTrans) || !hasBuildData) return;
  if (buildData.hangName.empty()) {
    CastleManager* castles = CastleManager::TryInstance();
    BuildingManager* buildings = BuildingManager::TryInstance();
    LCastle* castle = castles ? castles->GetLCastle(haveObjUid) : nullptr;
    CityBuildingBuilder* builder = castle ? castle->GetCityBuilder() : nullptr;
    LCityBuilding* main = builder ? builder->GetmainBuilding() : nullptr;
    RCityBuilding* render = main && buildings ? buildings->GetRBuilding(main->uniqueId) : nullptr;
    RBuildingView* view = render ? render->GetCurrBuild() : nullptr;
    velk::SceneObject* root = view ? view->GetRoot() : nullptr;
    if (root) SetHangTran(root->GetTransform());
  } else {
    std::vector<velk::Transform*> found = GetTrans(nullptr, buildData.hangName, false);
    if (!found.empty()) SetHangTran(found.front());
  }
  if (!hangTrans || buildData.turnName.empty()) return;
  std::vector<velk::Transform*> nodes = GetTrans(hangTrans.Get(), buildData.turnName, true);
  turnTrans.clear();
  for (velk::Transform* node : nodes)
    turnTrans.emplace_back(node);
  if (velk::Transform* first = turnTrans.empty() ? nullptr : turnTrans.front().Get()) {
    // The first turn node's angles become the base for all turn nodes.
    const velk::Vector3 euler = first->GetLocalEulerAngles();
    initQua = {Wrap360(euler.x), Wrap360(euler.y), Wrap360(euler.z)};
  }
}

// The agent takes the node's pose before InitTrans, which copies that pose into the record.
void PCityEffectHub::SetHangTran(velk::Transform* node) {
  isHaveHang = true;
  hangTrans = velk::Weak<velk::Transform>(node);
  parentAgent.SetPosition(node->GetPosition());
  parentAgent.SetRotation(node->GetRotation());
  parentAgent.SetLocalScale(node->GetLocalScale());
  InitTrans(&parentAgent, 1.0f);
}

// `root` only selects the starting point: if it is non-null the search starts at hangTrans,
// whichever node was passed. The drawn castle must exist in both cases.
std::vector<velk::Transform*> PCityEffectHub::GetTrans(velk::Transform* root,
                                                       const std::string& name, bool isAll) const {
  std::vector<velk::Transform*> found;
  found.reserve(kTurnNodeRoom);
  CastleManager* castles = CastleManager::TryInstance();
  RCastle* castle = castles ? castles->GetRCastle(uid) : nullptr;
  if (!castle) return found;
  velk::Transform* top = root ? hangTrans.Get() : castle->GetTarget();
  if (!top) return found;
  // Hierarchy order: depth first, parents before children.
  std::vector<velk::Transform*> stack{top};
  while (!stack.empty()) {
    velk::Transform* node = stack.back();
    stack.pop_back();
    if (velk::SceneObject* object = node->GetSceneObject(); object && object->GetName() == name) {
      found.push_back(node);
      if (!isAll) return found;
    }
    // Children are pushed last to first so that the first is popped first: with children A and B,
    // and C under A, the visit order is A, C, B.
    for (int i = node->ChildCount() - 1; i >= 0; --i)
      stack.push_back(node->GetChild(i));
  }
  return found;
}

// Registers the hub with the soldier for both its loss and its position reports, then writes the
// target at once. UnbindSoldier undoes the registration.
void PCityEffectHub::FindEnmySolider() {
  if (enmyObj) return;
  ArmManager* arms = ArmManager::TryInstance();
  RArm* arm = arms ? arms->GetRArmy(enmyUid) : nullptr;
  if (!arm) return;
  Soldier* soldier = arm->IsCanMakeEnmy(arm->GetTargetRandomGroupId());
  if (!soldier) return;
  enmyObj = velk::Weak<Soldier>(soldier);
  soldier->ResignDisAbleAndChangeAction(this, this);
  SetEnumPos();
}

void PCityEffectHub::SetEnumPos() {
  if (enmyObj) {
    OnEnmyChange(enmyUid, false, GetEnmyPos(), 0, 0.0f);
    return;
  }
  ArmManager* arms = ArmManager::TryInstance();
  OnEnmyChange(enmyUid, false, arms ? arms->GetArmPos(enmyUid) : velk::Vector3::Zero(), 0, 0.0f);
}

// With the reference cleared, the next playing tick looks for another soldier.
void PCityEffectHub::TargetDisAble() {
  DetachAllCommon();
  enmyObj.Reset();
}

// A bound soldier's position is already written by TickFightCity, so a report must not override
// it.
void PCityEffectHub::TargetPosChange(velk::Vector3 pos) {
  if (enmyObj) return;
  OnEnmyChange(enmyUid, false, pos, 0, 0.0f);
}

// The old soldier is released first; otherwise FindEnmySolider would keep it and never look into
// the new arm.
void PCityEffectHub::ChangeMainEnemy(int64_t newUid) {
  UnbindSoldier();
  enmyUid = newUid;
}

// The castle's axes and position are read once and reused, so later turns measure against that
// first frame. Returns false, and nothing turns, until the castle has its drawn object.
bool PCityEffectHub::TakeCastleFrame() {
  if (isInitForward) return true;
  CastleManager* castles = CastleManager::TryInstance();
  RCastle* castle = castles ? castles->GetRCastle(uid) : nullptr;
  if (!castle || !castle->GetTarget()) return false;
  castleForward = castle->transAgent().GetForward();
  castleright = castle->transAgent().GetRight();
  castlePos = castle->transAgent().GetPosition();
  isInitForward = true;
  return true;
}

void PCityEffectHub::TurnToEnemy() {
  if (turnTrans.empty()) return;
  const std::string& axis = buildData.turnAxis;
  if (axis != "x" && axis != "y" && axis != "z") return;
  if (!TakeCastleFrame()) return;
  ArmManager* arms = ArmManager::TryInstance();
  const velk::Vector3 armPos = arms ? arms->GetArmPos(enmyUid) : velk::Vector3::Zero();
  const velk::Vector3 d = armPos - castlePos;
  const velk::Vector3 euler = TurnEuler(axis, castleForward, castleright, d, initQua);
  for (const auto& weak : turnTrans) {
    velk::Transform* node = weak.Get();
    if (!node) continue;
    // Axis "y" points the node straight along the way to the enemy, height difference included,
    // instead of using the computed angles.
    if (axis == "y") {
      node->SetForward(d);
    } else {
      node->SetLocalEulerAngles(euler);
    }
  }
}

// Example with forward (0,0,1), right (1,0,0) and the enemy at (1,0,0): the angle is 90 and the
// side positive, so "z" gives 90 + 270 = 360 and "x" gives -90 + 180 = 90. On the left side they
// give 180 and 270.
velk::Vector3 PCityEffectHub::TurnEuler(const std::string& axis, velk::Vector3 forward,
                                        velk::Vector3 right, velk::Vector3 toEnemy,
                                        velk::Vector3 initEuler) {
  const float a = UnsignedAngle(forward, toEnemy);
  const float length = toEnemy.Magnitude();
  const velk::Vector3 n = length > kNormalizeEpsilon ? toEnemy / length : velk::Vector3::Zero();
  const float s = velk::Vector3::Dot(n, right);
  if (axis == "z") return {initEuler.x, initEuler.y, (s < 0.0f ? -a : a) + 270.0f};
  return {(s > 0.0f ? -a : a) + 180.0f, initEuler.y, initEuler.z};
}

}  // namespace Parallal
