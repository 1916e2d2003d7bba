// The class tables of shooting skills and buffs: which class makes an object for a class key. Each
// package of concrete skills or buffs fills them through a registration function of its own, run
// before `main` by `VELK_SHOOT_CLASS_PACKAGE` in one of the package's source files; the skill and
// buff managers take a copy of the tables when a level makes them.
//
//   void RegisterHeroSkills(ShootClassTables& tables) {
//     tables.AddSkill<SkillVeronicaActive>(ESkillClassType::VeronicaActiveSkill);
//   }
//   VELK_SHOOT_CLASS_PACKAGE(RegisterHeroSkills)
//
// The library is an archive, and the linker takes a source file from it only when something refers
// to one of its symbols. The class tables of the scripts make every reflected class, which refers
// to its virtual table, and that lives in the file that defines the class's first virtual function
// out of line: put the macro in such a file of one of the package's classes, never in a file of its
// own.
#pragma once

#include <cstdint>
#include <map>

#include "engine/base/object.h"
#include "shooting/skills/buff_info.h"
#include "shooting/skills/skill_info.h"

namespace Velk::ShootingGame {

class BaseBuffObj;
class BaseSkillObj;

class ShootClassTables {
 public:
  using SkillFactory = velk::Ref<BaseSkillObj> (*)();
  using BuffFactory = velk::Ref<BaseBuffObj> (*)();

  /// The one process-wide pair of tables.
  static ShootClassTables& Get();

  /// Registers the class of a skill key; a key registered twice keeps its first class and logs.
  void AddSkillClass(int32_t key, SkillFactory make);
  void AddBuffClass(int32_t key, BuffFactory make);
  template <class T>
  void AddSkill(ESkillClassType key) {
    AddSkillClass(static_cast<int32_t>(key), [] { return velk::Ref<BaseSkillObj>(new T()); });
  }
  template <class T>
  void AddBuff(EBuffClassType key) {
    AddBuffClass(static_cast<int32_t>(key), [] { return velk::Ref<BaseBuffObj>(new T()); });
  }
  /// Takes a key away again (for tests that register classes of their own).
  void RemoveSkillClass(int32_t key) { _skills.erase(key); }
  void RemoveBuffClass(int32_t key) { _buffs.erase(key); }

  const std::map<int32_t, SkillFactory>& Skills() const { return _skills; }
  const std::map<int32_t, BuffFactory>& Buffs() const { return _buffs; }

 private:
  std::map<int32_t, SkillFactory> _skills;
  std::map<int32_t, BuffFactory> _buffs;
};

/// Runs a package's registration function once, at static initialisation.
struct ShootClassPackage {
  explicit ShootClassPackage(void (*registerClasses)(ShootClassTables&)) {
    registerClasses(ShootClassTables::Get());
  }
};

}  // namespace Velk::ShootingGame

#define VELK_SHOOT_CLASS_PACKAGE(registerFunction)                                               \
  static const ::Velk::ShootingGame::ShootClassPackage velkShootClassPackage_##registerFunction{ \
      &registerFunction};
