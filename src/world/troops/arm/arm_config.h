// The static data of arms, as the formation and role-animation configuration assets store it: the
// formations of soldier groups per detail level, the stand groups that make up a whole arm, and the
// weighted variants of a model's animations. The older formation records are kept so that their
// assets still read; nothing loads them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "world/troops/arm/arm_type.h"

/// The soldier standing on one stand of a formation.
struct VELK_REFLECT PositionData {
  /// Soldier model id; negative in an ordinary group is a configuration error.
  int32_t RoleId = 0;
  /// Kind of soldier (and of its footprints).
  int32_t TypeId = 0;
  float FlyHeight = 0.0f;
  /// Death order; informational.
  int32_t DeathId = 0;
  /// Below 0.01 means 1.
  float Scale = 1.0f;
};

/// One stand of a formation: its index on the arm's stand grid and the soldier there.
struct VELK_REFLECT PositionNewParam {
  int32_t StandId = 0;
  PositionData soldierData;
  /// Informational.
  PositionData otherData;
  /// Informational.
  int32_t showType = 0;
};

/// One formation: the soldiers of one group at each detail level.
class VELK_REFLECT FormationNewData : public velk::Object {
 public:
  /// The stands of a detail level; null for `None`, `Disable` and unknown levels.
  VELK_NATIVE const std::vector<PositionNewParam>* GetPosList(Format format) const;

  VELK_FIELD int32_t ID = 0;
  /// Number of groups of the arm this variant is for.
  VELK_FIELD int32_t groupCount = 0;
  /// Informational.
  VELK_FIELD int32_t count = 0;
  /// Selection radius of the group (1.2 is used when its magnitude is below 0.1).
  VELK_FIELD float selectOutSize = 0.0f;
  VELK_FIELD std::vector<PositionNewParam> PositionParams;
  VELK_FIELD std::vector<PositionNewParam> PositionLod;
  VELK_FIELD std::vector<PositionNewParam> PositionLodest;
  VELK_FIELD std::vector<PositionNewParam> SimpeFormat;
};

/// A stand group: the make-up of a whole arm, one anchor and formation id per soldier group.
class VELK_REFLECT FormationGroupData : public velk::Object {
 public:
  VELK_FIELD int32_t ID = 0;
  VELK_FIELD std::vector<velk::Vector2> pointList;
  VELK_FIELD std::vector<int32_t> formatDataID;
  VELK_FIELD velk::Vector3 boxColliderOffect;
  VELK_FIELD velk::Vector3 boxColliderSize;
  VELK_FIELD velk::Vector3 boxColliderLodOffect;
  VELK_FIELD velk::Vector3 boxColliderLodSize;
  VELK_FIELD velk::Vector3 boxColliderLodestOffect;
  VELK_FIELD velk::Vector3 boxColliderLodestSize;
  /// 1: soldier models come from the arm's hero ids; 2: a death formation; else ordinary.
  VELK_FIELD int32_t formatType = 0;
  /// The key of a death formation.
  VELK_FIELD std::string formatRoleType;
  /// The arm faces (0, 0, -1) after a fight.
  VELK_FIELD bool fightEndTurn = false;
  /// One of these plays when the player clicks the arm.
  VELK_FIELD std::vector<std::string> clickSound;
};

/// The formation asset ("Asset/FormationNewConfig").
class VELK_REFLECT FormationNewConfig : public velk::Object {
 public:
  VELK_NATIVE std::vector<velk::Ref<FormationNewData>>& GetFormationDatas() {
    return _formationData;
  }
  /// The stand groups; an asset without any gets five default groups, group i with i anchors at
  /// the origin.
  VELK_NATIVE std::vector<velk::Ref<FormationGroupData>>& GetFormationGroupDatas();

  VELK_FIELD std::vector<velk::Ref<FormationNewData>> _formationData;
  VELK_FIELD std::vector<velk::Ref<FormationGroupData>> _formationGroupData;
};

/// The weighted variants of one animation of one model.
struct VELK_REFLECT AnimRat {
  int32_t roleId = 0;
  /// The first entry is the animation being replaced.
  std::vector<int32_t> animType;
  /// One weight per entry of `animType`.
  std::vector<int32_t> animRat;
};

/// The role animation asset ("Asset/RoleGameData").
class VELK_REFLECT RoleGameDatas : public velk::Object {
 public:
  VELK_FIELD std::vector<AnimRat> roleAnimRat;
};

struct VELK_REFLECT DesGroup {
  int32_t id = 0;
  std::string des;
};

/// Readable descriptions of formations and groups for the content tools.
class VELK_REFLECT FormationNewDes : public velk::Object {
 public:
  VELK_FIELD std::vector<DesGroup> foramtDes;
  VELK_FIELD std::vector<DesGroup> groupDes;
};

struct VELK_REFLECT ArmData {
  int32_t Type = 0;
  velk::Ref<velk::Object> Prefab;
  float Scale = 1.0f;
};

/// An older arm list asset.
class VELK_REFLECT ArmConfig : public velk::Object {
 public:
  VELK_FIELD std::vector<ArmData> ArmDatas;
};

enum class VELK_REFLECT CreatFormatType : int32_t { Normal = 0, Special = 1 };

struct VELK_REFLECT PositionParam {
  int32_t StandId = 0;
  int32_t RoleId = 0;
  int32_t TypeId = 0;
  float FlyHeight = 0.0f;
  int32_t DeathId = 0;
};

/// An older formation record.
class VELK_REFLECT FormationData : public velk::Object {
 public:
  /// Sorts each stand list by death order.
  void SortDeath();
  /// `PositionLod` for `Lod`, `PositionLodest` for `Lodest`, else `PositionParams`.
  VELK_NATIVE std::vector<PositionParam>& GetPointsByType(Format format);

  VELK_FIELD int32_t Id = 0;
  VELK_FIELD std::string Name;
  VELK_FIELD velk::Vector3 boxColliderOffect;
  VELK_FIELD velk::Vector3 boxColliderSize;
  VELK_FIELD velk::Vector3 boxColliderLodOffect;
  VELK_FIELD velk::Vector3 boxColliderLodSize;
  VELK_FIELD velk::Vector3 boxColliderLodestOffect;
  VELK_FIELD velk::Vector3 boxColliderLodestSize;
  VELK_FIELD CreatFormatType creatType = CreatFormatType::Normal;
  VELK_FIELD float scale = 1.0f;
  VELK_FIELD std::vector<PositionParam> PositionParams;
  VELK_FIELD std::vector<PositionParam> PositionLod;
  VELK_FIELD std::vector<PositionParam> PositionLodest;
};

struct VELK_REFLECT FormationMoveParam {
  float MoveSpeed = 0.0f;
  float RotationSpeed = 0.0f;
};

/// An older formation asset.
class VELK_REFLECT FormationConfig : public velk::Object {
 public:
  VELK_FIELD std::vector<velk::Ref<FormationData>> _formationData;
  VELK_FIELD FormationMoveParam MoveParam;
};

/// A soldier stand placed by content on an object: it reports moves of its object and changes of
/// its death order and scale. No code of the client adds it.
class VELK_REFLECT ArmActor : public velk::Component {
 public:
  using ChangedCallback = std::function<void()>;

  void SetInit(int32_t death, float initScale);
  /// Copies the role, type, death order and scale of `data` into the exchange values.
  void SetOtherData(const PositionData& data);
  void GetRoleId() {}

  VELK_NATIVE ChangedCallback OnTransformChanged;
  VELK_NATIVE ChangedCallback OnDeathIndexChanged;

  VELK_FIELD int32_t Id = 0;
  VELK_FIELD int32_t TypeId = 0;
  VELK_FIELD int32_t StandIdx = 0;
  VELK_FIELD int32_t formatID = 0;
  /// The death order last reported, and the one asked for.
  int32_t deathIndex = 0;
  VELK_FIELD int32_t DeathIndex = 0;
  /// The scale last applied, and the one asked for.
  float scale = 1.0f;
  VELK_FIELD float Scale = 1.0f;
  VELK_FIELD int32_t ExchangeId = 0;
  VELK_FIELD int32_t ExchangeTypeId = 0;
  VELK_FIELD int32_t ExchangeDeathIndex = 0;
  VELK_FIELD float ExchangeScale = 1.0f;

 protected:
  void Update() override;

 private:
  velk::Vector3 _lastPosition;
};
