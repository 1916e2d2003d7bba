/*
 * Stores factory functions in two keyed maps, ignoring null factories and keeping the first one
 * for each key.
 */
#include "shooting/skills/shoot_class_tables.h"

#include "engine/base/log.h"

namespace Velk::ShootingGame {

// Built on the first call, so registrations during static initialisation find ready maps, whatever
// order the source files initialise in.
ShootClassTables& ShootClassTables::Get() {
  static ShootClassTables tables;
  return tables;
}

void ShootClassTables::AddSkillClass(int32_t key, SkillFactory make) {
  if (!make) return;
  if (!_skills.emplace(key, make).second)
    velk::LogError("shooting skill class key {} is registered twice; the first class stays", key);
}

void ShootClassTables::AddBuffClass(int32_t key, BuffFactory make) {
  if (!make) return;
  if (!_buffs.emplace(key, make).second)
    velk::LogError("shooting buff class key {} is registered twice; the first class stays", key);
}

}  // namespace Velk::ShootingGame
