/*
 * Steers a rig, which is the camera's parent or, without one, the camera itself. Following copies
 * a character's position plus an offset in `LateUpdate`; scripted moves and the boss introduction
 * run as tween sequences and are refused while following is on, because both would write the rig's
 * position. Shakes need following on and move the camera's local position instead. `Init` has to
 * run first, since it finds the camera and records the angles that an introduction returns to.
 * `QuitLevel` ends running sequences and shakes and brings back the hidden layer. The view methods
 * project screen points onto the plane at height 0.
 */
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/runtime/level/shoot_game_manager.h"

#include <cmath>
#include <optional>

#include "assets/system/asset_reference.h"
#include "common/camera/camera_manager.h"
#include "engine/base/log.h"
#include "engine/content/data_asset.h"
#include "engine/gfx/camera.h"
#include "engine/input/screen.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/tween/waypoint_tween.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "shooting/events/map_event_types.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/map_info.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "world/actors/base/actor_asset_loads.h"

namespace Velk::ShootingGame {

using velk::Quaternion;
using velk::Vector3;

namespace {

// Null stands both for a list that is too short and for a value of another type. `std::get_if`
// does not convert, so an integer where a float is asked for also gives null. The pointer leads
// into the node and is good only while its parameters stay unchanged.
template <class T>
const T* ParamOf(const MapEventNode& node, size_t index) {
  return index < node.eveParams.size() ? std::get_if<T>(&node.eveParams[index]) : nullptr;
}

/// The boss introduction that a node describes; nothing when a parameter is missing or of another
/// type, except that absent skill names are none.
std::optional<BossIntroduction> BossIntroductionOf(const MapEventNode& node) {
  const float* speed = ParamOf<float>(node, 0);
  const Vector3* position = ParamOf<Vector3>(node, 1);
  const Vector3* euler = ParamOf<Vector3>(node, 2);
  const float* hold = ParamOf<float>(node, 3);
  const std::optional<int32_t> group = node.IntParam(4);
  const std::string* name = ParamOf<std::string>(node, 5);
  // The first six parameters are required, and one missing value refuses the whole introduction.
  if (!speed || !position || !euler || !hold || !group || !name) return std::nullopt;
  BossIntroduction intro;
  intro.speed = *speed;
  intro.position = *position;
  intro.euler = *euler;
  intro.holdTime = *hold;
  intro.groupId = *group;
  intro.name = *name;
  // Parameters 6, 7 and 8 are optional, each on its own; a missing one leaves its name at the
  // default.
  std::string* skills[] = {&intro.skill1, &intro.skill2, &intro.skill3};
  for (size_t i = 0; i < 3; ++i) {
    if (const std::string* skill = ParamOf<std::string>(node, 6 + i)) *skills[i] = *skill;
  }
  return intro;
}

// Seconds before the camera arrives at which the boss's group is born.
constexpr float kBossSpawnLead = 0.8f;
constexpr const char* kDefaultLayer = "Default";

// Brings an angle into the range from 0 up to but not including 360: 725 gives 5 and -30 gives
// 330. A tiny negative angle can round to exactly 360 when 360 is added, which the last line turns
// into 0.
float Wrapped360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

void SendShootingEvent(velk::LuaValueList values) {
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(LuaEventKey::ShootingGameEvent, values);
}

bool HasOperation(ECameraOperation type, std::initializer_list<ECameraOperation> kinds) {
  for (ECameraOperation kind : kinds)
    if (kind == type) return true;
  return false;
}

}  // namespace

ShootCameraManager::ShootCameraManager() = default;

ShootCameraManager::~ShootCameraManager() = default;

// Requests the preset table once. The flag is set when the request starts, not when the table
// arrives, so repeated calls do not load it again; until then a shake finds no preset and does
// nothing.
void ShootCameraManager::Start() {
  if (_presetsMade) return;
  _presetsMade = true;
  velk::Weak<ShootCameraManager> self(this);
  assetReference = actor_assets::AsyncLoad(
      cameraShakeConfigPath, actor_assets::LoadCallback::Closure(this, [self](velk::Object* asset) {
        if (ShootCameraManager* manager = self.Get()) manager->OnPresetsLoaded(asset);
      }));
}

void ShootCameraManager::OnPresetsLoaded(velk::Object* asset) {
  if (!asset) {
    velk::LogError("子弹配置找不到：{}", cameraShakeConfigPath);
    return;
  }
  const CameraShakeScriptObj* table = nullptr;
  // The table may come wrapped in a data asset or as the object itself.
  if (auto* data = velk::Cast<velk::DataAsset>(asset)) {
    table = data->ValueAs<CameraShakeScriptObj>();
  } else {
    table = velk::Cast<CameraShakeScriptObj>(asset);
  }
  if (!table) {
    velk::LogError("子弹配置找不到：{}", cameraShakeConfigPath);
    return;
  }
  // The whole table is refused when validation fails, so no part of a bad table is taken over.
  if (std::string why; !table->Validate(why)) {
    velk::LogError("camera shake config {} refused: {}", cameraShakeConfigPath, why);
    return;
  }
  // The rows are copied, so that the shared asset stays as authored.
  for (const CameraShakeInfo& row : table->cameraShakeInfos)
    AddShakePreset(row.id, row.duration, row.strength, row.vibrato, row.fadeOut);
}

// The first preset under an id stays; a later one with the same id is ignored, whether added by a
// caller or read from the table. A preset added before `Start` also keeps `Start` from loading the
// table, because it sets the same flag.
void ShootCameraManager::AddShakePreset(int32_t id, float duration, Vector3 strength,
                                        int32_t vibrato, bool fadeOut) {
  _presetsMade = true;
  cameraShakeConfig.try_emplace(id, ShakePreset{duration, strength, vibrato, fadeOut});
}

void ShootCameraManager::LateUpdate(float) {
  // Following needs both the switch and a living character; when either is missing the rig stays
  // where it is. The position is copied without smoothing.
  if (!_bFollow) return;
  velk::SceneObject* followed = followCharacter.Get();
  velk::Transform* rig = Rig();
  if (!followed || !rig) return;
  rig->SetPosition(followed->GetTransform()->GetPosition() + offset);
}

// `QuitLevel` comes first because ending the shake and restoring the layer still need `_camera`.
void ShootCameraManager::Destroy() {
  QuitLevel();
  followCharacter.Reset();
  _bFollow = false;
  _camera.Reset();
  _cameraParentTRS.Reset();
  actor_assets::Release(assetReference);
}

// The layer is restored here because an introduction killed halfway does not reach its own closing
// step.
void ShootCameraManager::QuitLevel() {
  KillSequence();
  if (velk::Tween* shake = _shakeTween.Get()) shake->Kill(false);
  EndShake();
  HideDefaultLayer(false);
}

void ShootCameraManager::Init() {
  // Nothing of an earlier level's camera work may run on into this one.
  QuitLevel();
  offset = Vector3(0.0f, kOffsetHeight, kOffsetBack);
  CameraManager* cameras = CameraManager::Instance();
  velk::Camera* camera = cameras->GetCurCamera();
  _camera = camera;
  if (!camera) {
    velk::LogError("ShootCameraManager.Init: no current camera");
    return;
  }
  camera->GetSceneObject()->SetActive(true);
  velk::Transform* parent = camera->GetTransform()->GetParent();
  // May be null; `Rig` then falls back to the camera's own transform.
  _cameraParentTRS = parent;
  velk::Transform* rig = Rig();
  const Vector3 euler = rig->GetEulerAngles();
  // Only the yaw is replaced, while pitch and roll keep their wrapped values. The offset is turned
  // by the same yaw below, so the rig stays behind the character as seen from its new heading.
  rig->SetRotation(Quaternion::Euler(Wrapped360(euler.x), -eulerY, Wrapped360(euler.z)));
  offset = Quaternion::AngleAxis(-eulerY, Vector3::Up()) * offset;
  // Read after the turn, so that the introduction's way back ends at the level's view and not at
  // the angles the rig had before.
  _cameraEuler = rig->GetEulerAngles();
  _cameraFov = camera->GetFieldOfView();
}

velk::Transform* ShootCameraManager::Rig() const {
  if (velk::Transform* rig = _cameraParentTRS.Get()) return rig;
  velk::Camera* camera = _camera.Get();
  return camera ? camera->GetTransform() : nullptr;
}

// Looks the camera up again when none is held or the held one is gone, and keeps what it finds, so
// the view methods work without `Init`. The result is null when there is no camera manager or no
// current camera.
velk::Camera* ShootCameraManager::GetCurCamera() {
  if (velk::Camera* camera = _camera.Get()) return camera;
  CameraManager* cameras = CameraManager::TryInstance();
  if (!cameras) return nullptr;
  _camera = cameras->GetCurCamera();
  return _camera.Get();
}

void ShootCameraManager::SetFollowCharacter(velk::SceneObject* obj) { followCharacter = obj; }

void ShootCameraManager::SetFollowEnable(bool enable) { _bFollow = enable; }

void ShootCameraManager::KillSequence() {
  if (velk::Sequence* sequence = _sequence.Get()) sequence->Kill(false);
  _sequence.Reset();
}

// Needs following off, as `LateUpdate` would otherwise overwrite the moved position each frame.
// The three parts have their own start times and may overlap: a move at 0 for 2 seconds with a
// field of view change at 1 for 3 seconds ends at 4. `type` picks the parts, so `MoveAndFov`
// leaves the rotation and its arguments out.
void ShootCameraManager::MoveCamera(ECameraOperation type, float pos, Vector3 targetPos,
                                    float duration1, float anglePos, Vector3 angle, float duration2,
                                    float fPos, float fov, float duration3,
                                    MoveFinish moveFinishCb) {
  if (_bFollow) return;
  velk::Transform* rig = Rig();
  velk::Camera* camera = _camera.Get();
  if (!rig || !camera) return;
  using Op = ECameraOperation;
  velk::Sequence* sequence = velk::TweenManager::MakeSequence(this);
  if (HasOperation(type, {Op::Move, Op::MoveAndRota, Op::MoveAndFov, Op::All})) {
    sequence->Insert(pos, velk::TweenManager::To(
                              rig, [rig] { return rig->GetPosition(); },
                              [rig](Vector3 at) { rig->SetPosition(at); }, targetPos, duration1));
  }
  if (HasOperation(type, {Op::Rotation, Op::MoveAndRota, Op::FovAndRota, Op::All})) {
    sequence->Insert(anglePos, velk::TweenManager::To(
                                   rig, [rig] { return rig->GetRotation(); },
                                   [rig](Quaternion at) { rig->SetRotation(at); },
                                   Quaternion::Euler(angle), duration2)
                                   ->SetEase(velk::Ease::Linear));
  }
  if (HasOperation(type, {Op::Fov, Op::MoveAndFov, Op::FovAndRota, Op::All})) {
    sequence->Insert(fPos,
                     velk::TweenManager::To(
                         camera, [camera] { return camera->GetFieldOfView(); },
                         [camera](float value) { camera->SetFieldOfView(value); }, fov, duration3));
  }
  velk::Weak<ShootCameraManager> self(this);
  // The sequence is cleared before the caller's callback runs, so that a new move started there is
  // not forgotten again.
  sequence->OnComplete(velk::Delegate<void()>::Closure(this, [self, moveFinishCb]() {
    if (ShootCameraManager* manager = self.Get()) manager->_sequence.Reset();
    if (moveFinishCb) moveFinishCb();
  }));
  _sequence = sequence;
}

void ShootCameraManager::MoveCameraToBoss(MapEventNode* node) {
  if (_bFollow || !node) return;
  std::optional<BossIntroduction> intro = BossIntroductionOf(*node);
  if (!intro) {
    velk::LogWarning("boss introduction: the node's parameters are not the nine it takes");
    // A node that cannot be shown is completed at once, so that anything waiting on it goes on.
    node->isComplete = true;
    return;
  }
  // The node may be gone before the introduction ends, so it is held weakly.
  const velk::Weak<MapEventNode> weak(node);
  PlayBossIntroduction(*intro, MoveFinish::Closure(nullptr, [weak] {
    if (MapEventNode* held = weak.Get()) held->isComplete = true;
  }));
}

// Plays the flight to the boss, the hold and the way back as one sequence on a fixed timeline.
// With a distance of 10, a speed of 5 and a hold of 3, T is 2 and `back` is 1: the boss is born at
// 1.2, its panel opens at 2 and closes at 5, and the battle resumes at 6.
void ShootCameraManager::PlayBossIntroduction(const BossIntroduction& intro, MoveFinish onEnd) {
  if (_bFollow) return;
  velk::Transform* rig = Rig();
  velk::Camera* camera = _camera.Get();
  if (!rig || !camera) return;
  const float travel = Vector3::Distance(camera->GetTransform()->GetPosition(), intro.position);
  // No speed means no way to go: the camera jumps.
  const float T = intro.speed > 0.0f ? travel / intro.speed : 0.0f;
  const float back = T * 0.5f;
  velk::SceneObject* followed = followCharacter.Get();
  // The way back ends where following would put the rig, so switching it on again causes no jump.
  // Without a character the two offsets cancel out and the rig returns to where it stands now.
  const Vector3 home =
      (followed ? followed->GetTransform()->GetPosition() : rig->GetPosition() - offset) + offset;
  const Quaternion restRotation = Quaternion::Euler(_cameraEuler);
  const Quaternion bossRotation = Quaternion::Euler(intro.euler);

  auto move = [rig](Vector3 to, float duration) {
    return velk::TweenManager::To(
        rig, [rig] { return rig->GetPosition(); }, [rig](Vector3 at) { rig->SetPosition(at); }, to,
        duration);
  };
  auto turn = [rig](Quaternion to, float duration) {
    return velk::TweenManager::To(
               rig, [rig] { return rig->GetRotation(); },
               [rig](Quaternion at) { rig->SetRotation(at); }, to, duration)
        ->SetEase(velk::Ease::Linear);
  };
  auto callback = [this](auto&& body) {
    return velk::Delegate<void()>::Closure(this, std::forward<decltype(body)>(body));
  };

  // A sequence still held is dropped first, so that two of them do not pull the rig at once.
  KillSequence();
  velk::Sequence* sequence = velk::TweenManager::MakeSequence(this);
  sequence->InsertCallback(0.0f, callback([this] {
                             HideDefaultLayer(true);
                             ShootGameManager* level = ShootGameManager::TryInstance();
                             if (level) level->PauseBattle();
                             SendShootingEvent({ChangeMainPanel, nullptr, false});
                             if (level) level->ExitBulletTime();
                           }));
  sequence->Insert(0.0f, move(intro.position, T));
  sequence->Insert(0.0f, turn(bossRotation, T));
  // On a flight shorter than the lead the birth falls at the start: T of 0.5 would give -0.3,
  // which is raised to 0.
  sequence->InsertCallback(std::max(T - kBossSpawnLead, 0.0f), callback([groupId = intro.groupId] {
                             if (DynamicUnitManager* units = DynamicUnitManager::TryInstance())
                               units->UnitBorn(groupId);
                           }));
  sequence->InsertCallback(T, callback([intro] {
                             SendShootingEvent({ShowBossInfo, nullptr, intro.name, intro.skill1,
                                                intro.skill2, intro.skill3});
                           }));
  sequence->InsertCallback(T + intro.holdTime,
                           callback([] { SendShootingEvent({CloseBossInfo}); }));
  sequence->Insert(T + intro.holdTime, move(home, back));
  sequence->Insert(T + intro.holdTime, turn(restRotation, back));
  // Undoes the opening step in full: layer, battle and main panel. `_sequence` is cleared before
  // `onEnd`, so an introduction or move started from there keeps its own sequence.
  sequence->InsertCallback(T + intro.holdTime + back, callback([this, onEnd] {
                             HideDefaultLayer(false);
                             if (ShootGameManager* level = ShootGameManager::TryInstance())
                               level->ResumeBattle();
                             SendShootingEvent({ChangeMainPanel, nullptr, true});
                             _sequence.Reset();
                             if (onEnd) onEnd();
                           }));
  _sequence = sequence;
}

// The early return makes repeated calls harmless and means that showing the layer touches the mask
// only after an earlier hide. The flag changes even when no camera is there to be masked.
void ShootCameraManager::HideDefaultLayer(bool hide) {
  if (hide == _defaultLayerHidden) return;
  velk::Camera* camera = _camera.Get();
  const int layer = velk::Layers::NameToLayer(kDefaultLayer);
  _defaultLayerHidden = hide;
  if (!camera || layer < 0) return;
  // Changes this one bit and leaves the other layers alone: layer 3 gives bit 8, so a mask of 15
  // becomes 7 when hidden and 15 again when shown.
  const uint32_t bit = 1u << uint32_t(layer);
  camera->SetCullingMask(hide ? camera->GetCullingMask() & ~bit : camera->GetCullingMask() | bit);
}

void ShootCameraManager::ResetFollowCameraPos(float, MoveFinish) {}

void ShootCameraManager::CameraShakeById(int32_t id) {
  auto found = cameraShakeConfig.find(id);
  if (!_presetsMade || found == cameraShakeConfig.end() || !_bFollow) return;
  const ShakePreset& preset = found->second;
  // A weaker shake does not interrupt a stronger one. While one with vibrato 10 runs, a preset
  // with 8 is dropped, and one with 10 or more takes over.
  if (_shaking && preset.vibrato < _currShakeVibrato) return;
  velk::Camera* camera = _camera.Get();
  if (!camera) return;
  velk::Transform* lens = camera->GetTransform();
  _shaking = true;
  _currShakeVibrato = preset.vibrato;
  // Earlier tweens on the camera's transform must go before the new shake starts, or both would
  // write its position.
  velk::TweenManager::KillAll(lens);
  velk::Tween* shake = velk::TweenEffects::ShakePosition(lens, preset.duration, preset.strength,
                                                         preset.vibrato, 0.0f, preset.fadeOut);
  velk::Weak<ShootCameraManager> self(this);
  shake->OnComplete(velk::Delegate<void()>::Closure(this, [self] {
    if (ShootCameraManager* manager = self.Get()) manager->EndShake();
  }));
  _shakeTween = shake;
}

// Puts the camera back on the rig's origin, which is taken as its resting place, so an interrupted
// shake leaves no shift behind. The position is touched only if a shake was running. Clearing the
// vibrato lets a preset of any strength start next.
void ShootCameraManager::EndShake() {
  if (velk::Camera* camera = _camera.Get(); camera && _shaking)
    camera->GetTransform()->SetLocalPosition(Vector3::Zero());
  _shaking = false;
  _currShakeVibrato = 0;
  _shakeTween.Reset();
}

// Follows the ray through a pixel down to height 0. From a height of 10 along (0, -0.8, 0.6) the
// distance is 10 / 0.8 = 12.5, which lands 7.5 ahead. With the far plane at 10 the ray stops 6
// ahead at height 2, and the point is then dropped to 0.
Vector3 ShootCameraManager::GroundPoint(velk::Camera& camera, velk::Vector2 pixel) const {
  const Vector3 eye = camera.GetTransform()->GetPosition();
  const Vector3 ahead = camera.ScreenToWorldPoint(Vector3(pixel.x, pixel.y, 1.0f));
  const Vector3 towards = ahead - eye;
  const float length = towards.Magnitude();
  // A direction too short to normalise becomes zero, and the result is then the point straight
  // below the camera.
  const Vector3 ray = length > 1e-5f ? towards / length : Vector3::Zero();
  const float far = camera.GetFarClipPlane();
  // A ray that does not go down never meets the ground, and one that meets it
  // beyond the far plane sees nothing there: both end at the far plane.
  float distance = far;
  if (ray.y < 0.0f) distance = std::min(eye.y / -ray.y, far);
  Vector3 point = eye + ray * distance;
  point.y = 0.0f;
  return point;
}

Vector3 ShootCameraManager::GetCameraWorldPos(velk::Vector2 vec2) {
  velk::Camera* camera = GetCurCamera();
  if (!camera) return Vector3::Zero();
  return GroundPoint(*camera, vec2);
}

// The order is bottom left, top left, top right, bottom right. `GetCameraViewBounds` reads the
// corners by index, so it must not change.
std::vector<Vector3> ShootCameraManager::GetCameraViewPos() {
  const float width = float(velk::Screen::Width());
  const float height = float(velk::Screen::Height());
  return {GetCameraWorldPos({0.0f, 0.0f}), GetCameraWorldPos({0.0f, height}),
          GetCameraWorldPos({width, height}), GetCameraWorldPos({width, 0.0f})};
}

// Builds a flat box from the far edge's length and the depth between the near and far edges.
// Corners at (-6, 0, 4), (-10, 0, 20) and (10, 0, 20) give a center of (0, 0, 12) and a size of
// (20, 0, 16). Without a camera all corners are zero, and so is the box.
velk::Bounds ShootCameraManager::GetCameraViewBounds() {
  const std::vector<Vector3> corners = GetCameraViewPos();
  const Vector3& bottomLeft = corners[0];
  const Vector3& topLeft = corners[1];
  const Vector3& topRight = corners[2];
  const float halfWidth = Vector3::Distance(topLeft, topRight) * 0.5f;
  const float halfDepth = std::abs(bottomLeft.z - topLeft.z) * 0.5f;
  const Vector3 center(topRight.x - halfWidth, topRight.y, topRight.z - halfDepth);
  return velk::Bounds(center, Vector3(halfWidth * 2.0f, 0.0f, halfDepth * 2.0f));
}

}  // namespace Velk::ShootingGame
