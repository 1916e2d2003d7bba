// The records of the hit effect asset ("Asset/roleSkillAttachConfig"): the effect shown where a
// bullet or show effect hits, by the kind of target it hits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

/// One hit effect.
class VELK_REFLECT AttachObj : public velk::Object {
 public:
  /// The key named in `BulletItem::attachId`.
  VELK_FIELD int32_t id = 0;
  /// The target kinds it serves, integers separated by "|"; kind 0 serves any kind without an
  /// entry of its own.
  VELK_FIELD std::string targetType;
  /// The hit effect's asset path.
  VELK_FIELD std::string attachEffect;
  /// Seconds of showing; 0.01 or less shows nothing.
  VELK_FIELD float attachTime = 0.0f;
  /// Euler degrees.
  VELK_FIELD velk::Vector3 attachQua;
  VELK_FIELD float attachScle = 0.0f;
  /// Carried in the data; nothing reads the four fields below.
  VELK_FIELD float delay = 0.0f;
  VELK_FIELD std::string soundSetPath;
  VELK_FIELD std::string soundPath;
  VELK_FIELD bool isLoop = false;
};

/// The hit effect asset.
class VELK_REFLECT RoleAnimAttach : public velk::Object {
 public:
  VELK_FIELD std::vector<velk::Ref<AttachObj>> attachItem;
};
