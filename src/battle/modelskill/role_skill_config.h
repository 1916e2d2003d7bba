// The authored timelines of model skills: one configuration asset per model holds its skills, each
// a named list of action records (play a clip, show an effect, play a voice, send a script event,
// swap a shader or material, animate material parameters, rotate or show a node, play a UI
// particle). A model's skill players hold their asset directly; nothing looks it up by path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/animation_curve.h"
#include "engine/math/bounds.h"
#include "engine/math/gradient.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

/// One action of a skill timeline. What each field means depends on `actionType`.
class VELK_REFLECT skillActionData : public velk::Object {
 public:
  /// The resource path of the record's `actionResName` under its kind's folder.
  VELK_NATIVE std::string GetResPath() const;
  /// The kind's label for the editing tools; empty for an unknown kind.
  VELK_NATIVE std::string ToString() const;
  /// A one-line description for the editing tools.
  VELK_NATIVE std::string ToDesc() const;

  /// 1 clip, 2 effect, 3 voice, 4 script event, 5 shader swap, 6 material swap, 7 material
  /// parameters, 8 node rotation, 9 UI particle, 10 node visibility, 11 clip on a named node.
  VELK_FIELD int32_t actionType = 0;
  /// Seconds after the start of a pass at which the action starts.
  VELK_FIELD float beginDelayTime = 0.0f;
  /// The action's own length; 0 or less runs to the end of the pass.
  VELK_FIELD float lastTime = -1.0f;
  /// A file name under the kind's folder; for a shader swap, the shader's name.
  VELK_FIELD std::string actionResName;
  /// Effect: attach to `boneName`; swaps and parameters: work on that node's renderer only;
  /// rotation and UI particle: hide the node at the end; visibility: hide it while running.
  VELK_FIELD bool bindBone = false;
  /// The node the action works on; for a script event, the text sent with it.
  VELK_FIELD std::string boneName;
  /// Playback speed factor of a clip.
  VELK_FIELD float speed = 1.0f;
  /// The colour property that a parameter action animates; empty for none.
  VELK_FIELD std::string colorParamKey;
  VELK_FIELD velk::Gradient colorParams;
  /// The float property that a parameter action animates; empty for none.
  VELK_FIELD std::string curveParamKey;
  VELK_FIELD velk::AnimationCurve cureParams;
  /// Rotation: the start local rotation in Euler degrees; UI particle: the anchored position.
  VELK_FIELD velk::Vector3 vec3Param1;
  /// Rotation: degrees added about the node's local axes over `lastTime`.
  VELK_FIELD velk::Vector3 vec3Param2;
  /// Swaps and parameters: keep the change after the stop; effect: keep it running; visibility:
  /// the node is shown afterwards.
  VELK_FIELD bool bSaveChange = false;
};

/// One named skill: its pass length, whether it loops and its actions in build and call order.
class VELK_REFLECT RoleSkillData : public velk::Object {
 public:
  /// The resource path of every action, in order (also for kinds without a resource).
  VELK_NATIVE std::vector<std::string> GetDependces() const;

  VELK_FIELD std::vector<velk::Ref<skillActionData>> skillActions;
  VELK_FIELD std::string name;
  VELK_FIELD float duration = 0.0f;
  VELK_FIELD bool bLoop = false;
};

/// The skill timelines of one model.
class VELK_REFLECT RoleSkillConfig : public velk::Object {
 public:
  VELK_NATIVE bool CheckContainName(const std::string& name) const;
  /// The first skill of exactly that name, or null.
  VELK_NATIVE RoleSkillData* GetSkillData(const std::string& name) const;
  /// The resource paths of every skill's actions, skill by skill.
  VELK_NATIVE std::vector<std::string> GetDependces() const;

  VELK_FIELD std::vector<velk::Ref<RoleSkillData>> actionDatas;
};

/// Describes one skinned mesh for the content tools; the running client does not read it.
class VELK_REFLECT SkinnedMeshRendererData : public velk::Object {
 public:
  VELK_FIELD std::string rootBoneName;
  VELK_FIELD velk::Bounds localBounds;
  VELK_FIELD std::vector<std::string> boneNames;
};
