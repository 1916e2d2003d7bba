// The castle manager's placement arenas: where their sizes come from (the scripts' circle rows and
// square answers) and how a spot is tested against the other castles, the map, the troops and
// the scripts.
#include <cmath>

#include "engine/base/log.h"
#include "engine/lua/lua_value.h"
#include "script/lua_manager.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/map/streaming/map_manager.h"
#include "world/troops/arm/arm_manager.h"

namespace {

constexpr const char* kCircleArenaModel = "models/prefabs/castleArena";
// Factor from the scripts' arena sizes to the sizes used here: a script size of 6 becomes 24.
constexpr int32_t kArenaUnit = 4;

/// Whether a castle at `other` with its arena shape overlaps a point at `p`.
bool Overlaps(velk::Vector3 p, velk::Vector3 other, bool circle, float half) {
  // Both shapes compare strictly, so arenas that just touch do not overlap. The caller passes half
  // the sum of both sizes, which lets the other castle be treated as a point.
  if (circle) return velk::Vector3::Distance(p, other) < half;
  return std::fabs(p.x - other.x) < half && std::fabs(p.z - other.z) < half;
}

/// The integers of a script list, or none when an element is not an integer.
std::optional<std::vector<int32_t>> IntRow(const velk::LuaValue& value) {
  if (value.GetKind() != velk::LuaValue::Kind::Table) return std::nullopt;
  velk::LuaTable row = value.AsTable();
  std::vector<int32_t> ints;
  for (int64_t i = 1; i <= row.Length(); ++i) {
    velk::LuaValue element = row.Get(i);
    if (element.GetKind() == velk::LuaValue::Kind::Integer) {
      // A float with a whole value passes as well: 3.0 is taken as 3, while 3.5 rejects the entire
      // row.
      ints.push_back(int32_t(element.AsInteger()));
    } else if (element.GetKind() == velk::LuaValue::Kind::Number &&
               std::trunc(element.AsNumber()) == element.AsNumber()) {
      ints.push_back(int32_t(element.AsNumber()));
    } else {
      return std::nullopt;
    }
  }
  return ints;
}

}  // namespace

void CastleManager::CacheCastleArenaConf() {
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return;
  auto results = lua->CallLuaFunc("GetPlaceCastleArenaConfig", {});
  if (!results || results->empty() || results->front().IsNil()) return;
  if (results->front().GetKind() != velk::LuaValue::Kind::Table) {
    velk::LogError("GetPlaceCastleArenaConfig gave no list of rows");
    return;
  }
  velk::LuaTable rows = results->front().AsTable();
  for (int64_t i = 1; i <= rows.Length(); ++i) {
    auto row = IntRow(rows.Get(i));
    if (!row || row->empty()) {
      velk::LogError("GetPlaceCastleArenaConfig: row {} is no list of integers; skipped", i);
      continue;
    }
    // The row keeps its castle type as element 0, so size and placing value sit at 1 and 2. A
    // later row for the same type replaces the earlier one.
    placeScastleArenaConf[row->front()] = std::move(*row);
  }
}

// Circle rows win over square answers. For a row {7, 6, 3}, type 7 gets a circle of size 24. Types
// without a row are asked of the scripts per table id, and only a valid answer is cached, so a
// failed one is asked again next time. A size of 0 means no arena.
CastleManager::ArenaInfo CastleManager::GetPlaceCastleArena(int32_t castleType, int32_t tabId) {
  if (placeScastleArenaConf.empty()) CacheCastleArenaConf();
  if (auto row = placeScastleArenaConf.find(castleType); row != placeScastleArenaConf.end()) {
    if (row->second.size() >= 2) return {true, row->second[1] * kArenaUnit, kCircleArenaModel};
    return {};
  }
  auto& byTable = placeBoxCastleArenaConf[castleType];
  if (auto cached = byTable.find(tabId); cached != byTable.end())
    return {false, cached->second.scale, cached->second.path};
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return {};
  auto results = lua->CallLuaFunc("GetCityLocationCollision",
                                  {velk::LuaValue(castleType), velk::LuaValue(tabId)});
  if (!results || results->empty() || results->front().GetKind() != velk::LuaValue::Kind::Table)
    return {};
  velk::LuaTable answer = results->front().AsTable();
  if (answer.Length() != 2) return {};
  velk::LuaValue size = answer.Get(int64_t(1));
  velk::LuaValue path = answer.Get(int64_t(2));
  if (size.GetKind() != velk::LuaValue::Kind::Integer ||
      path.GetKind() != velk::LuaValue::Kind::String) {
    velk::LogError("GetCityLocationCollision({}, {}) gave no {{size, path}}", castleType, tabId);
    return {};
  }
  CastleCollisionInfo info{path.AsString(), int32_t(size.AsInteger()) * kArenaUnit};
  byTable[tabId] = info;
  return {false, info.scale, info.path};
}

// Third element of the circle row, not multiplied by the arena unit; 0 when the type has no row or
// a shorter one.
int32_t CastleManager::GetPlacingCastleArena(int32_t castleType) {
  if (placeScastleArenaConf.empty()) CacheCastleArenaConf();
  auto row = placeScastleArenaConf.find(castleType);
  if (row == placeScastleArenaConf.end() || row->second.size() < 3) return 0;
  return row->second[2];
}

// Tests the dragged castle against the map, the other castles, the troops and finally the scripts,
// which can only refuse a spot the native tests accepted. Without running scripts the answer is
// false.
bool CastleManager::CheckVaildArena(LCastle* dragCastle) {
  if (!dragCastle) return false;
  const velk::Vector3 p = dragCastle->GetCurPosition();
  const MapManager* map = MapManager::TryInstance();
  bool valid = !map || !map->IsInBlock({p.x, p.z}, dragCastle->collisionSize * 0.5f);
  for (const auto& entry : _aliveLCastle) {
    LCastle* other = entry.value.Get();
    if (!other || other == dragCastle || other->collisionSize == 0.0f) continue;
    const float half = (dragCastle->collisionSize + other->collisionSize) * 0.5f;
    const bool overlap = Overlaps(p, other->GetCurPosition(), other->castleCirclePlaceArena, half);
    // Each neighbour is told its own result, so the loop must not stop at the first overlap.
    other->SendMessage(int(GameDefine::MapMsg::COLLISIONVAILD), {!overlap});
    if (overlap) valid = false;
  }
  if (ArmManager* arms = ArmManager::TryInstance())
    valid = arms->CheckIntersectWithCastle(p, dragCastle->collisionSize) && valid;
  if (!valid) return false;
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return false;
  try {
    return lua->Env()->Call<bool>("CheckIsVaildArean", p, dragCastle->collisionSize);
  } catch (const std::exception& error) {
    velk::LogError("CheckIsVaildArean failed: {}", error.what());
    return false;
  }
}

// Tests a point with a given size against all live castles. It also stores each arena's shape and
// size on its castle, the values the drag check reads; that check skips castles whose size is 0.
bool CastleManager::CheckVaildArena(float x, float y, float z, float size, velk::Vector3& castlePos,
                                    float& radius) {
  castlePos = velk::Vector3::Zero();
  radius = 0.0f;
  bool result = true;
  const velk::Vector3 p{x, y, z};
  for (const auto& entry : _aliveLCastle) {
    LCastle* other = entry.value.Get();
    if (!other) continue;
    const ArenaInfo arena = GetPlaceCastleArena(other->GetCastleType(), other->GetID());
    if (arena.size == 0) continue;
    other->castleCirclePlaceArena = arena.circle;
    other->collisionSize = float(arena.size);
    const float half = (other->collisionSize + size) * 0.5f;
    // With size 8 against an arena of 24, half is 16 and the reported radius 12. The loop runs on,
    // so with several overlaps the last castle in table order is reported.
    if (Overlaps(p, other->GetCurPosition(), arena.circle, half)) {
      castlePos = other->GetCurPosition();
      radius = other->collisionSize * 0.5f;
      result = false;
    }
  }
  return result;
}
