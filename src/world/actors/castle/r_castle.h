// The drawn half of a castle: a bare root object (the target) with a city root and a buildings
// root under it, a sphere trigger for picking, the castle's arena display, an optional replacement
// model that stands for the whole city when the camera is high, castle and skill effects and a
// pulsing fresnel highlight of the replacement model. It applies its logic castle's numbered
// messages and reports some to the scripts. Pooled per castle type by the castle manager; the
// target exists from construction on, so messages apply as they arrive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/defines/game_define.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "world/actors/base/r_actor.h"
#include "world/actors/base/target_disable.h"

namespace velk {
class MaterialPropertyBlock;
class MeshRenderer;
class SceneObject;
class SphereCollider;
class Transform;
class Tween;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class LCastle;
class RenderEntity;

class RCastle : public RActor {
 public:
  /// The key under which both the circle arena and the placing arena are held.
  static constexpr const char* kArenaKey = "models/prefabs/castleArena";
  static constexpr const char* kPlaceArenaModel = "models/prefabs/castlearena_place";
  static constexpr float kReplaceColliderHeight = 2.0f;

  RCastle();
  ~RCastle() override;

  void Start() override;
  void Enable() override;
  void Disable() override;
  void Destroy() override;
  void SetVisible(bool isVisible) override;

  int32_t CastleType() const;
  LCastle* Logic() const { return lCastle.Get(); }
  void SetBuildingVisible(bool visible);
  void SetReplaceModelVisible(bool visible);
  void ScaleReplaceModel(float scale);
  float GetBoxSize() const;
  void ResignDiableTarget(ITargetDisAble* listener);
  void UnResignDiableTarget(ITargetDisAble* listener);

  void PlaceReplaceModel(const std::string& path, velk::Color colour, bool show, float scale,
                         float rotateY);
  void PlayCastleEffect(const std::string& path, velk::Vector3 scale, velk::Vector3 position,
                        velk::Quaternion rotation);
  void StopPlayEffect(const std::string& path);
  void PlaySkillEffect(const std::string& path, int32_t type);
  void StopSkillEffect(const std::string& path);
  void SetShowFilterEffect(bool show, velk::Color colour);
  void ShowCityFilterEffect(bool show);

  // Arenas.
  void ShowCollisionState(bool valid);
  void ShowCastleCollisionArena(bool visible);
  void ShowCastlePlaceArena(bool visible);

  velk::Transform* CityRoot() const;
  velk::Transform* BuildsRoot() const;
  velk::SphereCollider* Collider() const;
  velk::Transform* ArenaObject() const;
  velk::Transform* ReplaceModel() const;
  bool HoldsAsset(const std::string& path) const;
  bool HoldsInstance(const std::string& path) const;
  int DisableListenerCount() const { return int(_targetDisAble.size()); }
  velk::Color ValidArenaColor() const { return vaildArenaColor; }
  bool ShowsCollisionArena() const { return bShowCollisionArena; }
  bool ShowsPlaceArena() const { return bShowPlaceArena; }

  /// A block that the castle set on the map: its tile and radius.
  struct BlockedTile {
    int32_t tile = -1;
    float radius = 0.0f;
  };
  /// The blocks set on the map for this castle since it was spawned; cleared when it goes.
  std::vector<BlockedTile>& BlockedTiles() { return _blockedTiles; }

  /// The map tile recorded for the castle, -1 for none.
  int32_t TileId = -1;

 protected:
  void WorldTransformPositionChange(velk::Vector3 v) override;
  void LogicTransformPositionChange(velk::Vector3 v) override;
  void OnReceiveMsg(int32_t message, const ActorMsgParams& ps) override;

 private:
  struct DisableListener {
    velk::Weak<velk::Object> life;
    ITargetDisAble* listener = nullptr;
  };

  void SequenceShow();
  void SequenceHide();
  void ApplyVisible(bool visible);
  velk::SphereCollider* EnsureCollider(bool centreZero);
  velk::SceneObject* Instance(const std::string& path) const;
  void Hold(const std::string& path, velk::Ref<Velk::Res::AssetReference> reference);
  void ReleaseHeld(const std::string& path);
  void Record(const std::string& path, velk::SceneObject* instance);
  void OnReplaceLoaded(velk::Object* asset, const std::string& path, velk::Color colour,
                       float scale, float rotateY);
  void OnCastleEffectLoaded(velk::Object* asset, const std::string& path, velk::Vector3 scale,
                            velk::Vector3 position, velk::Quaternion rotation);
  void OnSkillEffectLoaded(velk::Object* asset, const std::string& path, int32_t type);
  /// Plays the skill of that `ParticleSkillType` on the instance's skill manager, when it has one.
  void PlayInstanceSkill(velk::SceneObject* instance, int32_t type);
  void OnCollisionArenaLoaded(velk::Object* asset, const std::string& path);
  void OnPlaceArenaLoaded(velk::Object* asset);
  void PlaceArena(velk::SceneObject* arena, float scale);
  void SetReplaceColliderCentre(bool show);

  velk::Weak<LCastle> lCastle;
  velk::Weak<velk::Transform> cityRoot;
  velk::Weak<velk::Transform> buildsRoot;
  velk::Weak<velk::SphereCollider> castleBc;
  velk::Weak<velk::Transform> castleArena;
  velk::Ref<velk::MaterialPropertyBlock> arenaMPB;
  int _colorBasePropertyId;
  int _colorPropertyId;
  velk::Weak<velk::MeshRenderer> instancRenderer;
  velk::Ref<velk::MaterialPropertyBlock> modelMPB;
  std::unique_ptr<RenderEntity> modelRender;
  velk::Weak<velk::Transform> replaceTrans;
  std::string _replaceModelPath;
  velk::Weak<velk::Tween> filterTween;
  bool bShowFilterEffect = false;
  velk::Color filterColor = velk::Color::White();
  velk::Color vaildArenaColor;
  bool _visible = false;
  int32_t _hashCode;
  /// The queued show and hide, made once and handed to the action sequence by turns.
  velk::Delegate<void()> _sequenceShowAction;
  velk::Delegate<void()> _sequenceHideAction;
  velk::OrderedMap<std::string, velk::Weak<velk::SceneObject>> _releaseGameObjs;
  velk::OrderedMap<std::string, velk::Ref<Velk::Res::AssetReference>> _releaseRef;
  std::vector<DisableListener> _targetDisAble;
  bool bShowCollisionArena = false;
  bool bShowPlaceArena = false;
  /// An arena model that finished loading while no arena was asked for.
  velk::Ref<velk::Object> _loadedArena;
  std::vector<BlockedTile> _blockedTiles;
};
