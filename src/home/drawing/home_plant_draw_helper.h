// Draws the home island's crops and plants as instanced baked-animation meshes: one instanced
// draw, and one for its fake shadow, per plant type in view, whatever the number of plants. The
// scene lists a template per type; the scripts hand over each type's plants (state, rotation,
// position) with the ground rectangle that holds them, and later update single plants when their
// state changes. A state picks a short chain: a one-shot first clip (born, win) that hands over
// to a looping one (idle). The per-instance animation reaches the plant shader as float arrays
// in a property block, rebuilt only when a plant changes. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "world/actors/base/anim_type.h"
#include "world/actors/base/animation_frame_info.h"

/// One entry of the scene's plant list.
struct VELK_REFLECT PlantResInfo {
  /// 0: the entry is skipped.
  VELK_FIELD int32_t plantType = 0;
  /// The template: an object of the scene, or a prefab or model, with a child "BaseModel" that has
  /// the mesh, material and baked-animation controller, and below it a child "Shadow" whose
  /// renderer's material draws the shadow.
  VELK_FIELD velk::Ref<velk::Object> plantGO;
};

/// One plant, filled by the scripts.
struct VELK_REFLECT PlantInfo {
  /// Picks the animation chain; 1 hides the plant.
  VELK_FIELD int32_t state = 0;
  /// Degrees about the vertical axis.
  VELK_FIELD float rotate = 0.0f;
  /// Ground position relative to the component's object.
  VELK_FIELD float x = 0.0f;
  VELK_FIELD float z = 0.0f;
};

struct PlantAnimInfo {
  PlantAnimInfo(AnimType curr, AnimType next) : currAnimType(curr), nextAnimType(next) {}
  AnimType currAnimType;
  AnimType nextAnimType;
};

/// The draw state of one plant type.
struct PlantDrawData {
  /// What a plant slot plays: nothing (not drawn), its first clip, or the follow-up loop.
  enum SlotAnim : int32_t { kNotPlaying = 0, kFirst = 1, kFollowUp = 2 };

  velk::Ref<velk::Mesh> mesh;
  velk::Ref<velk::Material> material;
  velk::Ref<velk::Material> shadowMaterial;
  /// The clip table of the template's baked-animation controller, indexed by animation type.
  std::vector<AnimationFrameInfo> animController;
  /// The ground area holding this type's plants (x, z, width, depth).
  velk::Rect viewRect;

  // One slot per plant of the type's list, by index.
  std::vector<velk::Matrix4x4> matrixs;
  std::vector<float> frameCounts;
  std::vector<float> startFrames;
  std::vector<float> beginTimes;
  std::vector<float> speeds;
  velk::Ref<velk::MaterialPropertyBlock> mpb;
  std::vector<float> currAnimTimes;
  std::vector<int32_t> animTypes;

  // The drawn slots, in slot order.
  std::vector<velk::Matrix4x4> uploadMatrixs;
  std::vector<float> uploadFrameCounts;
  std::vector<float> uploadStartFrames;
  std::vector<float> uploadBeginTimes;
  std::vector<float> uploadSpeeds;
  std::vector<float> uploadAplhaScale;
};

class VELK_REFLECT HomePlantDrawHelper : public velk::Component {
 public:
  static constexpr int kStateHidden = 1;
  static constexpr float kClipFramesPerSecond = 30.0f;
  static constexpr float kPlantHeight = 0.01f;

  HomePlantDrawHelper();

  /// Registers a type's plants, not yet drawn; `viewAreas` holds the view rectangle's corner and
  /// size. A type registered already, or without a template, is left alone.
  void SetPlantInfo(int32_t plantType, const std::vector<PlantInfo>& plantInfos,
                    const std::vector<velk::Vector2>& viewAreas);
  /// Replaces the plants at the indices of `keys` and restarts their animations.
  void UpdatePlantInfo(int32_t plantType, const std::vector<int32_t>& keys,
                       const std::vector<PlantInfo>& plantInfos);
  /// Forgets every type's plants.
  void Clear();
  /// The scripts' `Destroy`: nothing to let go of.
  VELK_NAME("Destroy") void DestroyHelper() {}

  VELK_NATIVE const PlantDrawData* DrawDataOf(int32_t plantType) const;
  /// Times the upload lists were rebuilt, for the home's frame budget.
  VELK_NATIVE int ListBuilds() const { return _listBuilds; }

  /// Set in the scene.
  VELK_FIELD std::vector<PlantResInfo> plantResList;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void ConvertData(int32_t plantType, const std::vector<PlantInfo>& plantInfos,
                   const std::vector<velk::Vector2>& viewAreas);
  void SetPlantAnim(size_t slot, AnimType animType, bool followUp, PlantDrawData& data,
                    const PlantInfo& plant);
  void UploadMPBData(int32_t plantType);
  bool CheckInCameraArea(const PlantDrawData& data) const;
  void CheckNextAnim(int32_t plantType, PlantDrawData& data, const std::vector<PlantInfo>& plants);
  /// The chain of a state; a state outside the table is an argument error.
  const PlantAnimInfo& AnimOf(int32_t state) const;
  velk::Matrix4x4 PlantMatrix(const PlantInfo& plant) const;

  std::map<int32_t, std::vector<PlantInfo>> allPlantInfo;
  std::map<int32_t, PlantDrawData> allDrawData;
  /// The types in the order they were added.
  std::vector<int32_t> _typeOrder;
  std::map<int32_t, PlantAnimInfo> stateToAnimType;
  int _layer = 0;
  int _listBuilds = 0;
};
