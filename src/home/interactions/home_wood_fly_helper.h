// Logs that fly from a tree to a character's carrying point along a quadratic Bezier curve, and
// later from the character to the wood-processing building. The log objects are pooled under
// this component: idle ones are inactive children, reused newest first. Every flight and tween of
// a log ends when the log goes back to the pool, so a log is idle at most once; disabling the
// component cancels every flight. Lives on the home scene; owns its pool and the template's
// asset reference.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "assets/system/asset_reference.h"
#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class SceneObject;
class Transform;
class Tween;
}  // namespace velk

/// One log's flight to a character.
struct WoodFlyToChaStateData {
  velk::Vector3 startWorldPos;
  /// In the carrying point's space: (0, treeEndPosY, 0).
  velk::Vector3 endLocalPos;
  velk::Weak<velk::Transform> woodTRS;
  velk::Weak<velk::Transform> treeTRS;
  velk::Weak<velk::Transform> chaBindPointRoot;
  float currTime = 0.0f;
  float scale = 1.0f;
};

class VELK_REFLECT HomeWoodFlyHelper : public velk::Component {
 public:
  /// A log's roll at the start of a flight to a character, in degrees.
  static constexpr float kStartRoll = 90.0f;
  /// Seconds between the starts of consecutive logs sent to the building.
  static constexpr float kPlantStagger = 0.01f;

  /// Loads the log template at once, unless one is loaded.
  void LoadWoodRes(const std::string& path);
  /// Starts one log's flight from the tree to the character's carrying point; returns the log.
  velk::SceneObject* FlyWoodToChaState(velk::Transform* treeRootTRS, velk::Transform* treeTRS,
                                       velk::Transform* chaBindPointTRS, float treeEndPosY,
                                       float scale);
  /// Sends the logs to `endPos` (in the tree root's space), one after another.
  void FlyWoodToWoodProcessingPlant(velk::Transform* treeRootTRS,
                                    const std::vector<velk::SceneObject*>& woods,
                                    velk::Vector3 endPos);
  /// Returns a log to the pool; one already idle stays as it is.
  void WoodPoolClose(velk::SceneObject* wood);
  VELK_NAME("WoodPoolClose") void WoodPoolCloseAll(const std::vector<velk::SceneObject*>& woods);
  /// The scripts' `Destroy`: releases the template.
  VELK_NAME("Destroy") void DestroyHelper();

  VELK_NATIVE int IdleCount() const { return int(_woodPool.size()); }
  VELK_NATIVE int FlightCount() const { return int(_updateFlyData.size()); }
  VELK_NATIVE int PendingTweenCount() const { return int(_plantTweens.size()); }

  VELK_FIELD velk::Vector3 treeStartPos{0.0f, 3.0f, 0.0f};
  VELK_FIELD velk::Vector3 controlPos{0.0f, 3.0f, 0.0f};
  VELK_FIELD float duration = 0.5f;

 protected:
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  /// Moves a flight on by `dt`; false once it has ended or lost its log, tree or carrier.
  bool Step(WoodFlyToChaStateData& flight, float dt);
  void DropFlightsOf(const velk::Transform* wood);
  void KillPlantTween(const velk::Object* wood);
  velk::SceneObject* TakeLog();

  velk::Ref<velk::Object> _woodObj;
  velk::Ref<Velk::Res::AssetReference> _assetReference;
  std::vector<velk::Weak<velk::SceneObject>> _woodPool;
  std::vector<WoodFlyToChaStateData> _updateFlyData;
  /// The pending flight to the building of each log, by the log.
  std::map<const velk::Object*, velk::Weak<velk::Tween>> _plantTweens;
};
