// One placed decoration of a block's decoration tree, relative to the block's origin corner, and
// the authoring records that group placements by layer. Placements are values: a tree holds
// thousands of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class PrefabAsset;
}  // namespace velk

struct VELK_REFLECT ActorData {
  /// The decoration id: the key of the catalogue's id table.
  VELK_FIELD int32_t MapActorIdx = 0;
  /// Position relative to the block's origin corner, in world units.
  VELK_FIELD velk::Vector3 Position;
  VELK_FIELD velk::Vector3 Scale;
  VELK_FIELD velk::Quaternion Rotation;
  /// Ground area that the decoration covers (lowest x, lowest z, width, depth), block-relative.
  VELK_FIELD velk::Rect ActorBounds;
  /// The decoration occupies `ActorBounds` in the tree; otherwise it is a point at `Position`.
  VELK_FIELD bool IsUseBounds = false;
  /// An empty-actor slot: nothing is drawn; its user data and position go to the scripts.
  VELK_FIELD bool IsEmpty = false;
  /// For empty-actor slots, a 64-bit id in decimal text.
  VELK_FIELD std::string UserData;
};

/// A placement with the model that the authoring tools show for it.
struct VELK_REFLECT DemoData : ActorData {
  VELK_FIELD velk::Weak<velk::PrefabAsset> DemoPrefab;
};

/// One layer of placements (authoring only).
class VELK_REFLECT LayerActors : public velk::Object {
 public:
  VELK_FIELD std::vector<ActorData> ActorDatas;
  VELK_FIELD std::vector<ActorData> Actro960Datas;
  VELK_FIELD std::vector<DemoData> DemoDatas;
  VELK_FIELD std::string Name;
};

/// The authored layers of one block (authoring only).
class VELK_REFLECT MapLayer : public velk::Object {
 public:
  VELK_FIELD std::vector<velk::Ref<LayerActors>> MapActors;
  /// The block id.
  VELK_FIELD int32_t MapNum = 0;
};

/// The authoring tools' layer names and their order (authoring only).
class VELK_REFLECT LayerDefine : public velk::Object {
 public:
  VELK_FIELD std::vector<std::string> _layerNames;
  VELK_FIELD std::vector<int32_t> _layerOrder;
};
