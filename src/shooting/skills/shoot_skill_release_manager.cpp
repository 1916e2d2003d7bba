/*
 * Turns a press or click on a skill button into an aimed release. A start call checks the button's
 * skill, slows the game and stores the aim; `Tick` then polls input, follows one finger, projects
 * it onto the ground and lets the handler for the release type move the preview and update
 * `_releasePos` or the pressed actor. Lifting the finger outside the button hands these to
 * `ShootSkillManager`, while lifting it on the button cancels. Both endings go through
 * `ResetReleaseState`, which undoes the slowdown and character effects. `EnterLevel` must run
 * before a tower is aimed, because snapping uses the map offset and angle it reads.
 */
#include "shooting/skills/shoot_skill_release_manager.h"

#include <cmath>
#include <utility>

#include "assets/system/asset_reference.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/shader.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "script/lua_event_manager.h"
#include "shooting/events/map_event_funs.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/shape.h"
#include "shooting/runtime/level/game_define.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/runtime/power/shoot_power_manager.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "shooting/skills/u_shoot_skill_drag.h"
#include "ui/kit/lists/screen_space.h"
#include "ui/kit/u_input.h"
#include "ui/kit/ui_helper.h"

namespace Velk::ShootingGame {
namespace {

// Pi / 180: `RotateAngle` takes degrees, while `std::cos` and `std::sin` take radians.
constexpr float kDegToRad = 0.017453292f;
/// A direction shorter than this counts as none.
constexpr float kMinDirection = 0.00001f;
/// How far from a ground point the navigation mesh may lie for the point to count as walkable.
constexpr float kAreaSampleDistance = 0.2f;
/// The radius around the finger's ground point in which a `Select` aim looks for enemies.
constexpr float kSelectRadius = 2.0f;
/// The tower model floats at this height while it is placed.
constexpr float kTowerPreviewHeight = 0.3f;
// Added to the height of the snapped tower position, so it reaches `_releasePos` and the bottom
// grid but not the floating model, which has a fixed height.
constexpr float kTowerFootprintLift = 0.015f;
// Handed to the scripts' hint function when a tower aim ends on an invalid place.
constexpr const char* kTowerHint = "shoot_tower_red";
/// The ground circle's colour while its aim is valid.
constexpr const char* kValidAoeColor = "87fffd";

velk::Vector3 Flatten(velk::Vector3 v) { return {v.x, 0.0f, v.z}; }

// Gives zero for a vector too short to have a usable direction, which avoids dividing by a length
// near zero. Callers then add a zero offset and stay at their origin.
velk::Vector3 NormalizedOrZero(velk::Vector3 v) {
  const float length = v.Magnitude();
  return length < kMinDirection ? velk::Vector3::Zero() : v * (1.0f / length);
}

// A live reference is not enough: a character whose `chaId` differs from the remembered one counts
// as gone, so effects and releases never reach it under its new id.
ChaState* Resolve(const velk::Weak<ChaState>& ref, int32_t chaId) {
  ChaState* character = ref.Get();
  return character && character->chaId == chaId ? character : nullptr;
}

}  // namespace

ShootSkillReleaseManager::ShootSkillReleaseManager() = default;

ShootSkillReleaseManager::~ShootSkillReleaseManager() = default;

void ShootSkillReleaseManager::Start() {
  LevelCamera();
  _skillMPB = velk::MakeRef<velk::MaterialPropertyBlock>();
  _towerMPB = velk::MakeRef<velk::MaterialPropertyBlock>();
  gridMeshMPB = velk::MakeRef<velk::MaterialPropertyBlock>();
  _validColor = Velk::UI::UIHelper::HexToColor(kValidAoeColor);
}

BaseSkillObj* ShootSkillReleaseManager::GetCurSkillData() const { return _curSkillData.Get(); }

ChaState* ShootSkillReleaseManager::GetPressActor() const {
  return Resolve(_pressActor, _pressActorChaId);
}

velk::Camera* ShootSkillReleaseManager::LevelCamera() {
  // Taken at the module's start; taken again when the level made its camera only later.
  if (!_CurCamera) {
    if (ShootGameManager* level = ShootGameManager::TryInstance())
      _CurCamera = level->GetShootMainCamera();
  }
  return _CurCamera.Get();
}

// The map's position and angle are read once here; snapping, footprint checks and tower rectangles
// all use these stored values. Without a level the previous values stay.
void ShootSkillReleaseManager::EnterLevel() {
  if (const ShootGameManager* level = ShootGameManager::TryInstance()) {
    _offsetPos = level->GetCurMapPos();
    _offsetAngle = level->GetCurMapRotaAngle();
  }
  PreLoadResByType();
}

void ShootSkillReleaseManager::QuitLevel() { Destroy(); }

void ShootSkillReleaseManager::Destroy() {
  DestroyMeshGrid();
  DestroySkill();
}

// Aiming.

void ShootSkillReleaseManager::StartReleaseSkillById(UShootSkillDrag* skillDrag, int32_t skillIndex,
                                                     int32_t touchId) {
  // A ban only stops new aims from starting here; `ControlReleaseSkill` is what ends one already
  // running.
  if (banRelease) return;
  if (_curSkillData) {
    // A repeated start from the button that is already being dragged changes nothing. Another
    // button, or the same one in click mode, cancels the old aim and begins again.
    if (_skillIndex == skillIndex && !_bClickSkill) return;
    CancelSkill();
  }
  BeginAim(skillDrag, skillIndex, touchId, false);
}

void ShootSkillReleaseManager::StartClickReleaseSkillById(UShootSkillDrag* skillDrag,
                                                          int32_t skillIndex) {
  if (banRelease) return;
  if (_curSkillData) CancelSkill();
  // -1 means that no finger is followed yet; `Tick` fills in the id when a touch begins outside
  // the UI.
  BeginAim(skillDrag, skillIndex, -1, true);
}

// Both callers cancel a running aim first. This method only overwrites the fields, so calling it
// during an aim would leave the time and select effects of the old caster and target switched on.
void ShootSkillReleaseManager::BeginAim(UShootSkillDrag* skillDrag, int32_t skillIndex,
                                        int32_t touchId, bool click) {
  // Checked before bullet time starts, so that a bad button never leaves the game slowed.
  ShootSkillManager* skills = ShootSkillManager::TryInstance();
  BaseSkillObj* skill = skills ? skills->GetActiveSkillDataByIndex(skillIndex) : nullptr;
  if (!skill) {
    velk::LogError("skill button {} has no skill to aim", skillIndex);
    return;
  }
  const int32_t releaseType = skill->info->releaseType;
  // Types outside this range are refused before any state changes, since `UpdateSkillPos` throws
  // on a type it has no handler for.
  if (releaseType < int32_t(SkillReleaseType::PutTower) ||
      releaseType > int32_t(SkillReleaseType::Click)) {
    velk::LogError("skill {} of button {} has the release type {}, which cannot be aimed",
                   skill->info->id, skillIndex, releaseType);
    return;
  }
  EnterBulletTime();
  _skillDrag = skillDrag;
  _skillBtnRectTrans.Reset();
  if (skillDrag) _skillBtnRectTrans = velk::Cast<velk::RectTransform>(skillDrag->GetTransform());
  _skillIndex = skillIndex;
  _skillDragTouchId = touchId;
  _bClickSkill = click;
  _bShowSkillPreview = true;
  // An owning reference, so the aimed object survives even if its slot in the button list is
  // replaced meanwhile.
  _curSkillData = velk::Ref<BaseSkillObj>(skill);
  _curReleaseType = releaseType;
  if (ChaState* caster = skill->GetCaster()) caster->ChangeTimeEffect(true);
  CreateSkillReleasePreview();
}

// True for click aims as well as drags: only the button index is compared. The `_curSkillData`
// test matters because `_skillIndex` rests at 0, which is also a real button index.
bool ShootSkillReleaseManager::CheckSkillIsDragingByIndex(int32_t skillIndex) const {
  return _curSkillData && _skillIndex == skillIndex;
}

void ShootSkillReleaseManager::ControlReleaseSkill(bool ban) {
  banRelease = ban;
  if (ban && _curSkillData) CancelSkill();
}

bool ShootSkillReleaseManager::IsTouchOverUI() const {
  velk::EventSystem* events = velk::EventSystem::Current();
  return events && events->IsPointerOverGameObject();
}

void ShootSkillReleaseManager::CancelSkill() {
  // Copied before the reset, because the reset calls back into the button; the effects hidden
  // afterwards are then those of the aim that ended, even if the callback changes
  // `_curReleaseType`.
  const int32_t type = _curReleaseType;
  ResetReleaseState();
  SetSkillEffectVisible(type, false);
}

// Shared end of cancelled and completed aims, so the button receives `OnCancelSkill` after a
// successful release too. `_curReleaseType` is left as it is.
void ShootSkillReleaseManager::ResetReleaseState() {
  if (_curSkillData) {
    if (ChaState* caster = _curSkillData->GetCaster()) caster->ChangeTimeEffect(false);
  }
  // Must come before `_pressActor` is cleared, since `GetPressActor` reads that field to find
  // whose highlight to remove.
  if (ChaState* actor = GetPressActor()) {
    actor->ChangeSelectEffect(false);
    actor->ChangeTimeEffect(false);
  }
  // The button may end the aim from its own handler; clear first, then tell it.
  velk::Ref<UShootSkillDrag> drag = _skillDrag.Lock();
  _skillDrag.Reset();
  _skillBtnRectTrans.Reset();
  _pressActor.Reset();
  _pressActorChaId = 0;
  _bSkillObjInit = false;
  _curSkillData.Reset();
  _bClickSkill = false;
  _bShowSkillPreview = false;
  _skillIndex = 0;
  _skillDragTouchId = -1;
  // Done before the button is told, so a new aim started from its handler would keep its own
  // bullet time.
  ExitBulletTime();
  if (drag) drag->OnCancelSkill();
}

void ShootSkillReleaseManager::EnterBulletTime() {
  // A second entry would save the already black fog as the colour to restore, so only the first
  // one counts.
  if (_bBulletTime) return;
  _bBulletTime = true;
  velk::Time::SetTimeScale(GameDefine::SHOOT_TIMESCALE);
  MapEventFuns::SetShootBulletTime(true);
  _fogColor = velk::RenderSettings::fogColor;
  velk::RenderSettings::fogColor = velk::Color(0.0f, 0.0f, 0.0f, 1.0f);
  velk::Shader::SetGlobalFloat("_GlobalDarkness", GameDefine::GLOBAL_DARKNESS);
}

void ShootSkillReleaseManager::ExitBulletTime() {
  // Lets every reset call this freely: without a matching entry, `_fogColor` holds no colour worth
  // restoring. The time scale returns to 1 whatever it was before the entry.
  if (!_bBulletTime) return;
  _bBulletTime = false;
  velk::Time::SetTimeScale(1.0f);
  MapEventFuns::SetShootBulletTime(false);
  velk::RenderSettings::fogColor = _fogColor;
  velk::Shader::SetGlobalFloat("_GlobalDarkness", 0.0f);
}

// The per-frame step.

void ShootSkillReleaseManager::StepTouches() {
  UInput* input = UInput::Instance();
  // Input is advanced even when nothing is aimed. `Tick` reads touches from the same `UInput`
  // afterwards, so this step has to come first in the frame.
  input->Tick(velk::Time::DeltaTime());
  _bPressInUI = input->isTapUI;
  const int count = input->GetTouchCount();
  for (int i = 0; i < count; ++i) {
    const velk::Touch touch = input->GetTouch(i);
    // Only the first touch that begins in this frame is considered; the return below ends the walk
    // whether or not an event was sent.
    if (touch.phase != velk::TouchPhase::Began) continue;
    if (_bPressInUI) {
      if (LuaEventManager* events = LuaEventManager::TryInstance())
        events->SendEventToLua(kTouchOverUIEvent,
                               velk::LuaValueList{LuaEventManager::ScriptValue(touch.position)});
    }
    return;
  }
}

void ShootSkillReleaseManager::Tick(float deltaTime) {
  StepTouches();
  if (!_curSkillData) return;
  const ChaState* caster = _curSkillData->GetCaster();
  // The aim cannot outlive its caster: a missing or dead one ends it before any handler uses its
  // position.
  if (!caster || caster->IsDead) {
    CancelSkill();
    return;
  }
  UInput* input = UInput::Instance();
  // In click mode no finger is followed, so a zero point is passed: the area and direction
  // handlers replace it with a point ahead of the caster, the select handler searches around the
  // caster, and the tower handler waits for a touch.
  if (_bClickSkill) {
    UpdateSkillPos(velk::Vector3::Zero());
    if (input->GetTouchCount() > 0 && !_bPressInUI) {
      for (int i = 0; i < input->GetTouchCount(); ++i) {
        const velk::Touch touch = input->GetTouch(i);
        if (touch.phase != velk::TouchPhase::Began) continue;
        _skillDragTouchId = touch.fingerId;
        break;
      }
      // A touch that begins outside the UI turns the click aim into a drag. Control then falls
      // through, so the new finger already moves the aim in this same frame.
      if (_skillDragTouchId >= 0) {
        _bClickSkill = false;
        SetSkillEffectVisible(_curReleaseType, true);
      }
    }
  }
  if (_skillDragTouchId < 0) return;
  std::optional<velk::Touch> tracked;
  for (int i = 0; i < input->GetTouchCount(); ++i) {
    const velk::Touch touch = input->GetTouch(i);
    if (touch.fingerId != _skillDragTouchId) continue;
    tracked = touch;
    break;
  }
  if (!tracked) return;
  velk::Vector3 ground;
  if (ScreenToGround(tracked->position, ground)) {
    // The preview hides only while the finger is both over the UI and inside this skill's own
    // button. Other UI elements do not hide it. The effects are switched only when the state
    // changes.
    const bool show = !(_bPressInUI && InSkillButton(tracked->position));
    if (show != _bShowSkillPreview) {
      _bShowSkillPreview = show;
      SetSkillEffectVisible(_curReleaseType, show);
    }
    if (_bShowSkillPreview) UpdateSkillPos(ground);
  }
  // The system took the touch away, so the player did not choose to release: the aim is dropped
  // wherever the finger was.
  if (tracked->phase == velk::TouchPhase::Canceled) {
    CancelSkill();
    return;
  }
  if (tracked->phase != velk::TouchPhase::Ended) return;
  if (InSkillButton(input->TapPosition())) {
    CancelSkill();
  } else {
    ReleaseSkill();
  }
}

// Shoots a ray from the camera through the screen point and meets the plane y = 0. With the eye at
// height 10 and a direction whose y is -0.5, the factor is 10 / -0.5 = -20, so the result lies 20
// units along the ray. On false, `ground` must not be used.
bool ShootSkillReleaseManager::ScreenToGround(velk::Vector2 screenPos, velk::Vector3& ground) {
  const velk::Camera* camera = LevelCamera();
  if (!camera) return false;
  const velk::Vector3 eye = camera->GetTransform()->GetPosition();
  const velk::Vector3 through = camera->ScreenToWorldPoint({screenPos.x, screenPos.y, 1.0f});
  const velk::Vector3 direction = NormalizedOrZero(through - eye);
  // A ray at or above the horizon, or from below the ground, never meets the ground ahead.
  if (direction.y >= -kMinDirection || eye.y <= 0.0f) return false;
  ground = eye - direction * (eye.y / direction.y);
  return std::isfinite(ground.x) && std::isfinite(ground.z);
}

bool ShootSkillReleaseManager::InSkillButton(velk::Vector2 screenPos) const {
  const velk::RectTransform* rect = _skillBtnRectTrans.Get();
  // False when the button no longer exists; the preview then stays visible over the UI and lifting
  // the finger releases instead of cancelling.
  return rect && Velk::UI::ContainsScreenPoint(*rect, Velk::UI::UICamera(), screenPos);
}

// The aim computation.

void ShootSkillReleaseManager::UpdateSkillPos(velk::Vector3 point) {
  // Hidden or unfinished previews are not moved, so `_releasePos` and `_bPutValid` keep their last
  // values. `ReleaseSkill` therefore tests `_bShowSkillPreview` as well.
  if (!_bSkillObjInit || !_bShowSkillPreview) return;
  switch (SkillReleaseType(_curReleaseType)) {
    case SkillReleaseType::PutTower:
      UpdatePutTower(point);
      return;
    case SkillReleaseType::Aoe:
      UpdateAoe(point);
      return;
    case SkillReleaseType::Direction:
      UpdateDirection(point);
      return;
    case SkillReleaseType::Select:
      UpdateSelect(point);
      return;
    // This type does not follow the point, so neither the release position nor the validity is
    // touched here.
    case SkillReleaseType::Click:
      return;
  }
  throw velk::ArgumentError(fmt::format("release type {} cannot be aimed", _curReleaseType));
}

// Snaps the footprint to the map's grid. The point is turned into the map's unrotated frame, the
// footprint's low corner is floored to a cell, and the centre is turned back. If cells were 1
// long, a tower 3 wide at x = 5.2 would have its corner at 3.7, floored to 3, and its centre at
// 4.5. Snapping the corner rather than the centre keeps odd and even sizes aligned to cells.
void ShootSkillReleaseManager::UpdatePutTower(velk::Vector3 point) {
  if (_bClickSkill) return;
  const SkillInfo& info = *_curSkillData->info;
  // The two parameters are the footprint in whole cells along x and z; a fraction is cut off, so
  // 2.9 counts as 2.
  const int32_t w = velk::TruncToInt(info.releaseParam1);
  const int32_t h = velk::TruncToInt(info.releaseParam2);
  const float halfW = GameDefine::UNIT_LENGTH * float(w) * 0.5f;
  const float halfH = GameDefine::UNIT_LENGTH * float(h) * 0.5f;
  const velk::Vector3 q = RotateAngle(-_offsetAngle, point, _offsetPos);
  const velk::Vector3 r = AdjustPos({q.x - halfW, q.y, q.z - halfH});
  const velk::Vector3 t =
      RotateAngle(_offsetAngle, {r.x + halfW, r.y + kTowerFootprintLift, r.z + halfH}, _offsetPos);
  if (velk::SceneObject* tower = _towerObj.Get())
    tower->GetTransform()->SetPosition({t.x, kTowerPreviewHeight, t.z});
  _releasePos = t;
  if (velk::SceneObject* grid = _towerBottomGrid.Get()) {
    // The grid is placed by its corner, not its centre, so the corner offset is turned about the
    // tower's centre to follow the map's angle.
    velk::Vector3 corner = RotateAngle(_offsetAngle, {t.x - halfW, 0.0f, t.z - halfH}, t);
    corner.y += _fixedY;
    grid->GetTransform()->SetPosition(corner);
  }
  SkillPutTowerChangeColor(CheckAreaValid(t, w, h));
}

void ShootSkillReleaseManager::UpdateAoe(velk::Vector3 point) {
  ChaState* caster = _curSkillData->GetCaster();
  if (!caster) return;
  const SkillInfo& info = *_curSkillData->info;
  if (_bClickSkill)
    point = caster->Position() + NormalizedOrZero(caster->GetForward()) * info.releaseDistance;
  if (velk::SceneObject* circle = _aoeSkillObj.Get()) {
    // Only when the first parameter is exactly 1 does the second set the circle's size, at half
    // its value: 6 gives a scale of 3. Otherwise the scale stays as it was.
    if (info.releaseParam1 == 1.0f) {
      const float half = info.releaseParam2 * 0.5f;
      circle->GetTransform()->SetLocalScale({half, 1.0f, half});
    }
    circle->GetTransform()->SetPosition({point.x, point.y + _fixedY, point.z});
  }
  _releasePos = point;
  // The spot must lie on the navigation mesh and the map must not block the line from the caster.
  // An invalid spot also gets a line of length 0.
  const bool valid = CheckPointInArea(point) && !RayBlocked(*caster, point);
  SkillAoeChangeColor(valid);
  DrawSkillLine(valid ? info.releaseDistance : 0.0f, caster->Position(), point);
}

void ShootSkillReleaseManager::UpdateDirection(velk::Vector3 point) {
  ChaState* caster = _curSkillData->GetCaster();
  if (!caster) return;
  const float length = _curSkillData->info->releaseParam1;
  const velk::Vector3 origin = caster->Position();
  if (_bClickSkill) point = origin + NormalizedOrZero(caster->GetForward()) * length;
  // Points from the aim back to the caster. `Angle` is unsigned, so the sign comes from x: aiming
  // along +x gives a `back` of -x, an angle of 90 and a yaw of -90, which makes the line's forward
  // axis face the caster.
  const velk::Vector3 back = Flatten(origin - point);
  float yaw = velk::Vector3::Angle(back, velk::Vector3::Forward());
  if (back.x < 0.0f) yaw = -yaw;
  const velk::Quaternion rotation = velk::Quaternion::Euler(0.0f, yaw, 0.0f);
  const velk::Vector3 d = NormalizedOrZero(point - origin);
  // The tip sits at the full length however near the finger is: with length 5, a finger 2 units
  // away still puts it 5 units out. A finger exactly on the caster leaves it there.
  velk::Vector3 tip = origin + d * length;
  tip.y += _fixedY;
  if (velk::SceneObject* line = _directSkillObjLine.Get()) {
    velk::Transform* node = line->GetTransform();
    node->SetRotation(rotation);
    node->SetPosition(tip);
    const velk::Vector3 scale = node->GetLocalScale();
    node->SetLocalScale({scale.x, scale.y, length});
  }
  if (velk::SceneObject* head = _directSkillObjHead.Get()) {
    head->GetTransform()->SetRotation(rotation);
    head->GetTransform()->SetPosition(tip);
  }
  // Keeps the finger's point, not the tip; `ReleaseSkill` derives the rotation from it. No ground
  // or obstacle test applies to this type.
  _releasePos = point;
  _bPutValid = true;
}

void ShootSkillReleaseManager::UpdateSelect(velk::Vector3 point) {
  ChaState* caster = _curSkillData->GetCaster();
  CharacterManager* characters = CharacterManager::TryInstance();
  if (!caster || !characters) return;
  const SkillInfo& info = *_curSkillData->info;
  // A click aim searches the skill's whole release distance around the caster; a drag searches
  // only a small circle around the finger.
  const velk::Vector3 pivot = _bClickSkill ? caster->Position() : point;
  const float radius = _bClickSkill ? info.releaseDistance : kSelectRadius;
  const std::vector<velk::Ref<ChaState>>& found = characters->SearchTargetByPos(
      Shape(radius), pivot, 0.0f, int32_t(ECamp::Enemy), caster->chaId, true);
  // Takes the first result, so the choice among several enemies rests on the order in which the
  // search returns them.
  ChaState* nearest = found.empty() ? nullptr : found.front().Get();
  ChaState* previous = GetPressActor();
  // Effects are taken off the old target only when the choice changes, and before `_pressActor` is
  // overwritten, since nothing else remembers that character.
  if (previous && previous != nearest) {
    previous->ChangeSelectEffect(false);
    previous->ChangeTimeEffect(false);
  }
  velk::Vector3 aim = point;
  if (nearest) {
    nearest->ChangeSelectEffect(true);
    nearest->ChangeTimeEffect(true);
    _pressActor = nearest;
    _pressActorChaId = nearest->chaId;
    aim = nearest->Position();
    _bPutValid = true;
  } else {
    _pressActor.Reset();
    _pressActorChaId = 0;
    _bPutValid = false;
  }
  float validLength = info.releaseParam1;
  // A blocked target stays highlighted and remembered, but `_bPutValid` stops `ReleaseSkill` from
  // using it.
  if (RayBlocked(*caster, aim)) {
    _bPutValid = false;
    validLength = 0.0f;
  }
  DrawSkillLine(validLength, caster->Position(), aim);
}

// Without a level or a map nothing blocks, so the aim stays usable.
bool ShootSkillReleaseManager::RayBlocked(const ChaState& caster, velk::Vector3 point) const {
  ShootGameManager* level = ShootGameManager::TryInstance();
  MapInfo* map = level ? level->mapInfo.Get() : nullptr;
  if (!map) return false;
  velk::Vector3 hit;
  return map->GetPosByRay(caster.Position(), point, hit);
}

void ShootSkillReleaseManager::ReleaseSkill() {
  const int32_t type = _curReleaseType;
  // Keeps the started object for the cost query below: `PlayActiveSkill` puts a fresh copy into
  // the button's slot.
  const velk::Ref<BaseSkillObj> skill = _curSkillData;
  ChaState* caster = skill ? skill->GetCaster() : nullptr;
  // If any condition fails, nothing is played or paid, yet the aim still ends below.
  if (skill && skill->MeetConditions() && _bShowSkillPreview && _bPutValid) {
    bool released = true;
    ShootSkillManager* skills = ShootSkillManager::Instance();
    switch (SkillReleaseType(type)) {
      case SkillReleaseType::Direction: {
        const velk::Vector3 from = caster ? caster->Position() : velk::Vector3::Zero();
        const velk::Vector3 look = _releasePos - from;
        // A zero vector has no direction to look along, so an aim exactly on the caster uses the
        // identity. The height difference is kept, so the rotation can also pitch.
        const velk::Quaternion rotation = look.SqrMagnitude() > 0.0f
                                              ? velk::Quaternion::LookRotation(look)
                                              : velk::Quaternion::Identity();
        skills->PlayActiveSkill(_skillIndex, nullptr, _releasePos, rotation);
        break;
      }
      case SkillReleaseType::Select:
        // The target is resolved again at this moment; if it has gone since the last update,
        // nothing is played, no power is spent and no trigger fires.
        if (ChaState* target = GetPressActor()) {
          skills->PlayActiveSkill(_skillIndex, target, velk::Vector3::Zero(),
                                  velk::Quaternion::Identity());
        } else {
          released = false;
        }
        break;
      default:
        skills->PlayActiveSkill(_skillIndex, nullptr, _releasePos, velk::Quaternion::Identity());
        break;
    }
    if (released) {
      // Power changes by a signed amount: a consumption of 3 passes -3, and a skill free of cost
      // passes 0.
      const int32_t cost = skill->GetCheckNoConsume() ? 0 : -skill->GetConsume();
      if (ShootPowerManager* power = ShootPowerManager::TryInstance())
        power->ChangePowerPoint(cost);
      if (MapEventManager* events = MapEventManager::TryInstance())
        events->ActiveTrigger(EMapEventTriggerType::ReleaseSkill);
    }
  }
  if (type == int32_t(SkillReleaseType::PutTower) && !_bPutValid) {
    ShootScriptFunctions::Call(ShootScriptFunctions::kShowHintTip, {kTowerHint});
  }
  // Comes last because the release above still needs `_skillIndex` and the pressed actor, which
  // this clears.
  ResetReleaseState();
  SetSkillEffectVisible(type, false);
}

// Map-frame helpers.

velk::Vector3 ShootSkillReleaseManager::RotateAngle(float angle, velk::Vector3 p, velk::Vector3 o) {
  const float c = std::cos(angle * kDegToRad);
  const float s = std::sin(angle * kDegToRad);
  return {o.x + c * (p.x - o.x) + s * (p.z - o.z), p.y + o.y,
          o.z + c * (p.z - o.z) - s * (p.x - o.x)};
}

// Moves x and z down to the cell's low edge. Flooring instead of truncating keeps this true below
// zero: -0.3 of a cell goes to -1 cell, not 0.
velk::Vector3 ShootSkillReleaseManager::AdjustPos(velk::Vector3 pos) {
  return {GameDefine::UNIT_LENGTH * std::floor(pos.x / GameDefine::UNIT_LENGTH), pos.y,
          GameDefine::UNIT_LENGTH * std::floor(pos.z / GameDefine::UNIT_LENGTH)};
}

// Samples at height 0 whatever the position's own height, so callers may pass raised points.
bool ShootSkillReleaseManager::CheckPointInArea(velk::Vector3 position) const {
  velk::NavMeshHit hit;
  return velk::NavMesh::SamplePosition(Flatten(position), hit, kAreaSampleDistance,
                                       velk::NavMesh::kAllAreas);
}

// Each cell's centre is turned with the map about the footprint's centre and must be walkable; the
// first failure ends the check. Standing towers are compared only once the ground has passed.
bool ShootSkillReleaseManager::CheckAreaValid(velk::Vector3 pos, int32_t width,
                                              int32_t height) const {
  for (int32_t i = 0; i < width; ++i) {
    for (int32_t j = 0; j < height; ++j) {
      const velk::Vector3 cell{pos.x - GameDefine::UNIT_LENGTH * float(width) * 0.5f +
                                   GameDefine::UNIT_LENGTH * 0.5f + i,
                               pos.y,
                               pos.z - GameDefine::UNIT_LENGTH * float(height) * 0.5f +
                                   GameDefine::UNIT_LENGTH * 0.5f + j};
      if (!CheckPointInArea(RotateAngle(_offsetAngle, cell, pos))) return false;
    }
  }
  // Both this footprint and the standing ones are 0.1 smaller than their real size, so neighbours
  // may touch: two towers 2 wide with centres 2 apart keep a gap of 0.1.
  return !OverlapsTower(pos, float(width) - 0.1f, float(height) - 0.1f, TowerRects());
}

// An empty result, also given when there is no character manager or tower list, means that nothing
// stands in the way.
std::vector<BoxRect> ShootSkillReleaseManager::TowerRects() const {
  std::vector<BoxRect> rects;
  CharacterManager* characters = CharacterManager::TryInstance();
  if (!characters) return rects;
  const auto towers = characters->GetAllTower();
  if (!towers) return rects;
  rects.reserve(towers->size());
  for (const velk::Ref<ChaState>& tower : *towers) {
    const velk::Vector3 at = tower->Position();
    const CharacterInfo& info = tower->characterInfo;
    rects.emplace_back(velk::Vector2(at.x, at.z), float(info.towerWidth) - 0.1f,
                       float(info.towerHeight) - 0.1f, _offsetAngle);
  }
  return rects;
}

bool ShootSkillReleaseManager::OverlapsTower(velk::Vector3 centre, float width, float height,
                                             const std::vector<BoxRect>& towers) const {
  if (towers.empty()) return false;
  // Uses the map's angle, as `TowerRects` does, so a tower and its neighbours are compared as
  // boxes turned the same way.
  const BoxRect footprint({centre.x, centre.z}, width, height, _offsetAngle);
  for (const BoxRect& standing : towers) {
    if (footprint.Intersects(standing)) return true;
  }
  return false;
}

}  // namespace Velk::ShootingGame
