// The camera of the shooting mini-game. The camera sits in a rig; the manager keeps the rig at a
// fixed offset from the followed character, turned to the level's yaw, plays scripted moves and the
// boss introduction for map events, shakes the camera inside the rig with presets from a
// configuration asset, and projects screen points onto the ground. A module: the shooting scene
// registers it on entry and unregisters it on exit; the level runtime prepares it for each level.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
class SceneObject;
class Sequence;
class Transform;
class Tween;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace Velk::ShootingGame {

class MapEventNode;

/// What a scripted camera move changes.
enum class VELK_REFLECT ECameraOperation : int32_t {
  Move = 0,
  Rotation = 1,
  Fov = 2,
  MoveAndRota = 3,
  MoveAndFov = 4,
  FovAndRota = 5,
  All = 6,
};

/// The parameters of a boss introduction, as a map event node gives them.
struct VELK_REFLECT BossIntroduction {
  /// Units per second; the camera's way to the target takes distance / speed (0 for no speed).
  float speed = 0.0f;
  velk::Vector3 position;
  velk::Vector3 euler;
  float holdTime = 0.0f;
  int32_t groupId = 0;
  std::string name;
  std::string skill1;
  std::string skill2;
  std::string skill3;
};

class VELK_REFLECT ShootCameraManager : public ModuleManager<ShootCameraManager> {
 public:
  using MoveFinish = velk::Delegate<void()>;

  VELK_NATIVE static inline const std::string cameraShakeConfigPath =
      "asset/shoot_camerashake_config";
  VELK_NATIVE static constexpr float kOffsetHeight = 11.0f;
  VELK_NATIVE static constexpr float kOffsetBack = -10.6f;
  /// Sub-codes of script event 10000 that the boss introduction sends.
  static constexpr int32_t ShowBossInfo = 21;
  static constexpr int32_t CloseBossInfo = 22;
  static constexpr int32_t ChangeMainPanel = 23;

  ~ShootCameraManager() override;

  void Start() override;
  void LateUpdate(float deltaTime) override;

  /// Prepares the camera for a level: takes the current camera and its rig, turns the rig to the
  /// level's yaw and turns the follow offset with it.
  void Init();
  velk::Camera* GetCurCamera();
  VELK_PROPERTY float GetCameraEulerY() const { return eulerY; }
  VELK_PROPERTY void SetCameraEulerY(float value) { eulerY = value; }
  void SetFollowCharacter(velk::SceneObject* obj);
  void SetFollowEnable(bool enable);
  VELK_PROPERTY bool GetFollowEnable() const { return _bFollow; }
  VELK_PROPERTY velk::Vector3 GetOffset() const { return offset; }
  /// A scripted move of the rig and the field of view; ignored while following.
  void MoveCamera(ECameraOperation type, float pos, velk::Vector3 targetPos, float duration1,
                  float anglePos, velk::Vector3 angle, float duration2, float fPos, float fov,
                  float duration3, MoveFinish moveFinishCb = {});
  /// The boss introduction of a map event node, which completes at its end; ignored while
  /// following.
  void MoveCameraToBoss(MapEventNode* node);
  /// The boss introduction itself: `onEnd` runs at its end.
  void PlayBossIntroduction(const BossIntroduction& intro, MoveFinish onEnd = {});
  /// A hook for the scripts: it does nothing and never calls back.
  void ResetFollowCameraPos(float speed, MoveFinish moveFinishCb = {});
  void CameraShakeById(int32_t id);
  /// The ground point (y = 0) seen at a screen pixel. A view ray that does not go down, or meets
  /// the ground beyond the far plane, gives the ground point under its far-plane end.
  velk::Vector3 GetCameraWorldPos(velk::Vector2 vec2);
  /// The ground points of the screen corners (0, 0), (0, H), (W, H), (W, 0).
  std::vector<velk::Vector3> GetCameraViewPos();
  /// The visible ground as a flat box.
  velk::Bounds GetCameraViewBounds();
  /// Ends everything the manager runs for a level: shakes, scripted moves and the boss
  /// introduction, whose hidden layer comes back.
  void QuitLevel();

  VELK_PROPERTY bool GetIsShaking() const { return _shaking; }
  VELK_PROPERTY bool GetPresetsLoaded() const { return _presetsMade; }
  /// One row of the preset asset; the first row of an id wins.
  VELK_NATIVE void AddShakePreset(int32_t id, float duration, velk::Vector3 strength,
                                  int32_t vibrato, bool fadeOut);

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<ShootCameraManager>;
  ShootCameraManager();

  velk::Transform* Rig() const;
  velk::Vector3 GroundPoint(velk::Camera& camera, velk::Vector2 pixel) const;
  void KillSequence();
  void EndShake();
  void OnPresetsLoaded(velk::Object* asset);
  void HideDefaultLayer(bool hide);

  velk::Weak<velk::Camera> _camera;
  velk::Weak<velk::Transform> _cameraParentTRS;
  velk::Vector3 offset;
  velk::Weak<velk::SceneObject> followCharacter;
  bool _bFollow = false;
  velk::Weak<velk::Sequence> _sequence;
  /// What a shake needs of a `CameraShakeInfo`.
  struct ShakePreset {
    float duration = 0.0f;
    velk::Vector3 strength;
    int32_t vibrato = 0;
    bool fadeOut = false;
  };

  std::unordered_map<int32_t, ShakePreset> cameraShakeConfig;
  bool _presetsMade = false;
  bool _shaking = false;
  int32_t _currShakeVibrato = 0;
  velk::Weak<velk::Tween> _shakeTween;
  float eulerY = 0.0f;
  velk::Ref<Velk::Res::AssetReference> assetReference;
  velk::Vector3 _cameraEuler;
  float _cameraFov = 60.0f;
  bool _defaultLayerHidden = false;
};

}  // namespace Velk::ShootingGame
