// The resource-level overlay: a flat marking over the world map at height 7 that draws the
// high-level resource rectangle of the scripts' configuration white and the rest of the map black.
// Built on the first request to show it and kept; shown while the show flag is set and the detail
// level is within `chaneLod`. A module that both world scenes register; the world facade reaches it
// through the world's hooks.
#pragma once

#include <array>
#include <cstdint>

#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/reflect/macros.h"

class IMessage;

namespace velk {
class Material;
class MeshRenderer;
class SceneObject;
class Texture2D;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class VELK_REFLECT ResLevelEffectManager : public ModuleManager<ResLevelEffectManager> {
 public:
  /// World height of the overlay.
  VELK_NATIVE static constexpr float kHeight = 7.0f;
  /// The material of both areas.
  VELK_NATIVE static constexpr const char* kMaterialPath = "Models/Materials/GeneralMat_Marking";

  ~ResLevelEffectManager() override;

  /// Listens for detail-level changes.
  void Start() override;
  /// Nothing when `show` equals the stored flag; builds the overlay on the first change.
  void SetMaskVisible(bool show);
  void InitData();
  /// Applies the layer rule to the root when it exists.
  void OnLodChange(int32_t msg);
  /// Once both materials are in: activates the root and applies the layer rule.
  void CheckShow();

  /// The root "ResLevelRoot", or null before the overlay is built.
  velk::SceneObject* Root() const;
  /// The overlay is drawn: shown while the flag is set and the detail level is at most
  /// `chaneLod`, on the world's default layer; hidden on "InVisableLayer" otherwise.
  bool IsDrawn() const;

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<ResLevelEffectManager>;
  ResLevelEffectManager();

  void InitMesh();
  void GenerateCreateMesh();
  void OnLodMessage(IMessage* message);
  /// Puts the root and its descendants on the layer that the show flag and detail level call for.
  void ApplyLayer();
  /// Gives an area its material and texture once the material has loaded.
  void OnMaterialLoaded(velk::Object* asset, velk::SceneObject* area, velk::Texture2D* texture,
                        bool& loaded);

  velk::Ref<velk::Texture2D> _texture2D;
  std::array<velk::Color32, 1> colors{};
  velk::Ref<velk::Texture2D> _texture2D2;
  std::array<velk::Color32, 1> colors2{};
  velk::Weak<velk::SceneObject> obj;
  velk::Weak<velk::SceneObject> lowerObj;
  velk::Weak<velk::SceneObject> highObj;
  bool init = false;
  bool show = false;
  velk::Ref<Velk::Res::AssetReference> meshMat;
  velk::Ref<Velk::Res::AssetReference> meshMat2;
  velk::Color32 black{0, 0, 0, 255};
  velk::Color32 white{255, 255, 255, 255};
  int32_t chaneLod = 0;
  float scale = 1.0f;
  velk::Rect highResRect;
  bool bLowerLoad = false;
  bool bHighLoad = false;
  /// The detail level last reported.
  int32_t _curLod = 0;
};
