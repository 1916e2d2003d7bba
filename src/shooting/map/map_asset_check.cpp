// The checks that a level map asset and the camera-shake table pass before a level uses them. The
// reader of data assets already refuses text of the wrong shape; these refuse what reads well but
// cannot be played: empty entries, ids outside their kind, numbers that are not finite, unknown
// shapes and spawners that would spawn without bound.
#include <cmath>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/map/map_info.h"

namespace Velk::ShootingGame {
namespace {

// A lower bound only: the zero quaternion (length 0) is refused, while an unnormalised one such as
// (0, 0, 0, 2) passes.
constexpr float kMinRotationLength = 1e-3f;

bool Finite(float value) { return std::isfinite(value); }
bool Finite(velk::Vector3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

/// Collects the first fault, prefixed with where it lies.
class Checker {
 public:
  // Keeps the first fault and ignores later ones. The result is false in both cases, so a caller
  // can write `return Fail(...)` or `condition || Fail(...)`. The stored text is never empty,
  // because ": " is always added, and this is what lets `Ok` test for emptiness.
  bool Fail(const std::string& where, const std::string& what) {
    if (_why.empty()) _why = where + ": " + what;
    return false;
  }
  bool Ok() const { return _why.empty(); }
  const std::string& Why() const { return _why; }

  bool Vector(const std::string& where, velk::Vector3 v) {
    return Finite(v) || Fail(where, "a number is not finite");
  }
  // Labels the element by its index, so a bad third start reads `levelInfo.teamBornPosition[2]`.
  // An empty list passes.
  bool Vectors(const std::string& where, const std::vector<velk::Vector3>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (!Vector(fmt::format("{}[{}]", where, i), list[i])) return false;
    }
    return true;
  }

  // The id must lie in the thousand that belongs to `kind`: View is 2, so 2000 to 2999 pass and
  // 3000 is refused. Position and scale need only be finite; a zero or negative scale is accepted.
  bool Object(const std::string& where, const MapDynamicObject& object, EMapDynamicObjType kind) {
    const int32_t first = static_cast<int32_t>(kind) * 1000;
    if (object.id < first || object.id > first + 999) {
      return Fail(where, fmt::format("id {} is not of this kind ({} to {})", object.id, first,
                                     first + 999));
    }
    if (!Vector(where + ".position", object.position) || !Vector(where + ".scale", object.scale)) {
      return false;
    }
    const velk::Quaternion& r = object.rotation;
    // An infinite or NaN component carries through the sum into `length`, so the one test below
    // covers all four components.
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (!Finite(length) || length < kMinRotationLength) {
      return Fail(where + ".rotation", "not a rotation");
    }
    return true;
  }

  // Colliders pass `sectorAllowed` as true and obstacles as false. For a sector the `break` is
  // conditional: when it isn't taken, the `return` under it refuses the shape. Any value without a
  // case of its own ends in `default`.
  bool Area(const std::string& where, const Shape& shape, bool sectorAllowed) {
    switch (shape.shapeType) {
      case EShape::Circular:
      case EShape::Box:
        break;
      case EShape::Sector:
        if (sectorAllowed) break;
        return Fail(where, "an obstacle is a circle or a box");
      default:
        return Fail(where, fmt::format("unknown shape {}", static_cast<int32_t>(shape.shapeType)));
    }
    // Needed beside the sign test below: NaN compares false with 0, so that test alone would let
    // it through. `degree` is checked here only and may have either sign.
    if (!Finite(shape.radius) || !Finite(shape.size) || !Finite(shape.degree)) {
      return Fail(where, "a number is not finite");
    }
    // Zero is allowed for the radius and for each side.
    if (shape.radius < 0.0f || shape.size.x < 0.0f || shape.size.y < 0.0f || shape.size.z < 0.0f) {
      return Fail(where, "a negative size");
    }
    return true;
  }

  bool Unit(const std::string& where, const MapDynamicUnit& unit) {
    // The slot count is tested before the positions are walked, so an oversized list is refused
    // without reading its entries.
    if (unit.posList.size() > MapDynamicScriptObj::kMaxSlots) {
      return Fail(where, fmt::format("{} spawn slots, more than {}", unit.posList.size(),
                                     MapDynamicScriptObj::kMaxSlots));
    }
    if (!Vectors(where + ".posList", unit.posList)) return false;
    for (size_t i = 0; i < unit.bornTimeList.size(); ++i) {
      if (!Finite(unit.bornTimeList[i])) {
        return Fail(fmt::format("{}.bornTimeList[{}]", where, i), "not finite");
      }
    }
    // Both ends are accepted: a `bornNum` of 0 is valid, and so is exactly `kMaxWave`.
    if (unit.bornNum < 0 || unit.bornNum > MapDynamicScriptObj::kMaxWave) {
      return Fail(where, fmt::format("bornNum {} is not in 0 to {}", unit.bornNum,
                                     MapDynamicScriptObj::kMaxWave));
    }
    // These seven share one message that doesn't name the field. Only finiteness is required, so
    // negative values pass.
    for (float value : {unit.unitScale, unit.hpHeigth, unit.hpWidth, unit.bornStartTime,
                        unit.bornEndTime, unit.interval, unit.timeElapsed}) {
      if (!Finite(value)) return Fail(where, "a number is not finite");
    }
    return true;
  }

 private:
  std::string _why;
};

// Runs `check` over a table of the asset and stops at the first entry that fails. `check` receives
// the entry's label, such as `units[3]`, and extends it with field names. An empty table passes.
template <class T, class Check>
bool EachEntry(Checker& checker, const char* name, const std::vector<velk::Ref<T>>& list,
               Check check) {
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = fmt::format("{}[{}]", name, i);
    // Must come before the dereference in the next line; a null reference is a fault of the asset
    // here, not an entry to skip.
    if (!list[i]) return checker.Fail(where, "empty entry");
    if (!check(where, *list[i])) return false;
  }
  return true;
}

}  // namespace

// Each step is joined with `ok &&`, so after the first fault the remaining tables are not visited
// and `why` names that fault alone. The order of the steps therefore decides which of several
// faults is reported. `why` is left untouched when the asset passes.
bool MapDynamicScriptObj::Validate(std::string& why) const {
  Checker checker;
  const LevelInfo& level = levelInfo;
  bool ok = Finite(level.mapRotaAngle) || checker.Fail("levelInfo.mapRotaAngle", "not finite");
  ok = ok && checker.Vector("levelInfo.bornPosition", level.bornPosition) &&
       checker.Vectors("levelInfo.teamBornPosition", level.teamBornPosition) &&
       checker.Vectors("levelInfo.autoBattleMovePos", level.autoBattleMovePos);
  ok = ok && EachEntry(checker, "group", group, [&](const std::string& where, const auto& item) {
         return checker.Object(where, item, EMapDynamicObjType::Group);
       });
  ok = ok && EachEntry(checker, "view", view, [&](const std::string& where, const auto& item) {
         return checker.Object(where, item, EMapDynamicObjType::View);
       });
  ok = ok &&
       EachEntry(checker, "obstacle", obstacle, [&](const std::string& where, const auto& item) {
         return checker.Object(where, item, EMapDynamicObjType::Obstacle) &&
                checker.Area(where + ".mapShape", item.mapShape, false);
       });
  ok = ok &&
       EachEntry(checker, "collider", collider, [&](const std::string& where, const auto& item) {
         // The asset stores a number that need not match an enumerator, so the state is compared
         // as an integer: 0 (None) to 3 (Stay) pass. This runs before the id check, so a record
         // with both faults reports its state.
         const auto state = static_cast<int32_t>(item.colliderState);
         if (state < 0 || state > static_cast<int32_t>(EMapColliderState::Stay)) {
           return checker.Fail(where, fmt::format("unknown collider state {}", state));
         }
         return checker.Object(where, item, EMapDynamicObjType::Collider) &&
                checker.Area(where + ".mapShape", item.mapShape, true);
       });
  // `Unit` runs only after the common fields have passed; spawner ids lie in 5000 to 5999.
  ok = ok && EachEntry(checker, "units", units, [&](const std::string& where, const auto& item) {
         return checker.Object(where, item, EMapDynamicObjType::Enemy) && checker.Unit(where, item);
       });
  if (!ok) why = checker.Why();
  return ok;
}

// Stops at the first bad row and reports both its index and its id. A duration or vibrato of 0
// passes. `why` is written only on failure.
bool CameraShakeScriptObj::Validate(std::string& why) const {
  for (size_t i = 0; i < cameraShakeInfos.size(); ++i) {
    const CameraShakeInfo& row = cameraShakeInfos[i];
    if (!Finite(row.duration) || row.duration < 0.0f || !Finite(row.strength) || row.vibrato < 0) {
      why = fmt::format(
          "cameraShakeInfos[{}] (id {}): a negative or non-finite time, strength or "
          "vibrato",
          i, row.id);
      return false;
    }
  }
  return true;
}

}  // namespace Velk::ShootingGame
