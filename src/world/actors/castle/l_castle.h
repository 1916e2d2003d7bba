// The logic half of a castle: what the castle manager spawns, pools and ticks, what the scripts
// hold and call, and what turns every visual request into a numbered message (`GameDefine::MapMsg`)
// to its render castle. It keeps the castle's identity, scale factors, cached view rectangle, the
// replacement-model, transfer, placing and touch state, and owns the city builder of its castle.
#pragma once

#include <cstdint>
#include <string>

#include "core/defines/game_define.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/transform.h"
#include "world/actors/base/l_actor.h"

namespace velk {
class Transform;
}  // namespace velk

class CityBuildingBuilder;

class VELK_REFLECT LCastle : public LActor {
 public:
  /// Moving-drag seconds before the long-drag hint.
  VELK_NATIVE static constexpr float kTipCancelTime = 1.0f;

  LCastle();
  explicit LCastle(int id);
  ~LCastle() override;

  VELK_PROPERTY int64_t GetCastleId() const { return _castleId; }
  VELK_PROPERTY void SetCastleId(int64_t value) { _castleId = value; }
  VELK_PROPERTY bool GetIsSelf() const { return _isSelf; }
  VELK_PROPERTY void SetIsSelf(bool value) { _isSelf = value; }
  VELK_PROPERTY int32_t GetCastleType() const { return _castleType; }
  VELK_PROPERTY void SetCastleType(int32_t value) { _castleType = value; }
  /// The actor's enabled flag, read and written without Enable or Disable.
  VELK_PROPERTY VELK_NAME("isShowing") bool GetisShowing() const { return isEnable; }
  VELK_PROPERTY VELK_NAME("isShowing") void SetisShowing(bool value) { isEnable = value; }

  bool IsCastleInViewPort();
  bool IsCastleCenterInViewPort();
  void SetReplaceModelVisible(const std::string& modelPath, const std::string& modelColor,
                              bool visible, float modelScale, float rotateY);
  void SetReplaceModelFilterEffect(bool show, velk::Color color);
  void SetCityBuildingVisible(bool visible);
  void SetReplaceModelScale(float scale);
  void ScaleReplaceCastleByUid();
  void SetCastleVisible(bool v);
  void ChangeCastlePos(velk::Vector2 newPos);
  CityBuildingBuilder* GetCityBuilder() const;
  void SetMainBuildingCollider(bool enable);
  /// Accepted and ignored.
  void SetRealShadowEnable(bool enable) {}
  void SetCastleBoxColliderSize(float size);
  void ChangeCastleCitySize(int32_t citySpace);
  void PlayCastleEffect(const std::string& path);
  void PlayCastleEffect(const std::string& path, float scale);
  void PlayCastleEffect(const std::string& path, float scale, velk::Vector3 pos,
                        velk::Quaternion rotation);
  void PlayCastleEffect1(const std::string& path, velk::Vector3 scale);
  void PlayCastleEffect1(const std::string& path, velk::Vector3 scale, velk::Vector3 pos,
                         velk::Quaternion rotation);
  void StopCastleEffect(const std::string& effectPath);
  /// `type` is the effect's `ParticleSkillType`.
  void PlaySkillEffect(bool visible, const std::string& path, int32_t type);
  void TransferCastle(const std::string& transferEffect);
  void TransferEndCastle(const std::string& transferEffect);
  VELK_NATIVE velk::Rect GetCastleRect();
  /// Makes the city builder under the render castle's buildings root.
  VELK_NATIVE void InitModuleManager(velk::Transform* cityRoot);

  // Placement.
  void PlaceCastle();
  void RefreshPlaceCastle();
  void UpdatePlacingVaild();
  void SetPlaceingVaild(bool valid);
  void EnableDragEvent(bool enable) { isDragEventEnable = enable; }

  // Touch.
  VELK_NATIVE bool OnTouchBegin() override;
  VELK_NATIVE bool OnTouchDrag(float deltaTime) override;
  VELK_NATIVE void OnTouchEnd(WorldRayTarget rayType, LActor* rayActor,
                              velk::Vector3 clickPoint) override;
  VELK_NATIVE void TimeCheckShowLongTouch(bool isShow);
  VELK_NATIVE bool CheckSelectTarget(LActor*& troop, LCastle*& castle);
  VELK_NATIVE void ClearLastSelect();
  VELK_NATIVE void ResetState() override;

  VELK_NATIVE void Tick(float deltaTime) override;
  VELK_NATIVE void Disable() override;
  VELK_NATIVE void Destroy() override;

  /// The render castle's target; set when the render castle is enabled.
  velk::Weak<velk::Transform> rootTrans;
  bool bPlacing = false;
  bool bPlacingVaild = false;
  /// Arena diameter or side; 0 = no arena.
  float collisionSize = 0.0f;
  bool bTransfer = false;

  VELK_NATIVE float cityScale = 0.0f;
  VELK_NATIVE float cityBoxCollider = 1.0f;
  VELK_NATIVE velk::Vector3 lastDragingPos;
  VELK_NATIVE bool bShowReplaceModel = false;
  VELK_NATIVE bool castleCirclePlaceArena = true;
  VELK_NATIVE float replceModelScale = 0.0f;
  VELK_NATIVE bool isDragEventEnable = false;
  VELK_NATIVE velk::Vector2 midVector2;

  // Touch state, read by tests and the world input.
  VELK_NATIVE bool IsPressed() const { return _bPress; }
  VELK_NATIVE bool IsLongDrag() const { return isLongDrag; }
  VELK_NATIVE LCastle* CastleTarget() const { return _lastSelectCastleTarget.Get(); }
  VELK_NATIVE LActor* TroopTarget() const { return _lasetSelectMonsterTarget.Get(); }

 private:
  void Send(GameDefine::MapMsg message, ActorMsgParams ps);
  void PlaceDrag(float deltaTime);
  /// One finger at the screen's edge moves the camera toward that edge.
  void MoveCameraAtEdge(float deltaTime);
  void SendPlacingValidity(bool valid);

  int64_t _castleId = 0;
  velk::Rect castleRect;
  bool _isSelf = false;
  int32_t _castleType = 0;
  velk::Ref<CityBuildingBuilder> _cityBuilder;
  bool _bPress = false;
  bool longDragSendTips = false;
  bool isCastleCanLongDrag = false;
  float dragLegionTime = 0.0f;
  float _tipCancelTime = kTipCancelTime;
  bool isLongDrag = false;
  int32_t tempFrameCount = 0;
  velk::Weak<LActor> _lasetSelectMonsterTarget;
  velk::Weak<LCastle> _lastSelectCastleTarget;
  velk::Vector2 lastTapDownPos;
  velk::Vector3 _pressCamCenter;
};
