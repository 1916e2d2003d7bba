// The functions of the game's scripts that the shooting game calls by name, in one place: their
// names, the one road by which every call by name goes, and typed calls for those whose answers
// need reading with care. Without scripts a call gives nothing. A function the scripts lack is
// logged as an error naming it, once for each name while the same scripts run; a call that fails
// and an answer of the wrong form are logged each time. All of these read as "nothing", and each
// caller decides what nothing means. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/lua/lua_value.h"

namespace velk {
class SceneObject;
}  // namespace velk

namespace Velk::ShootingGame {

struct ShootItem;

class ShootScriptFunctions {
 public:
  static constexpr const char* kGetSkillCSharpInfo = "GetSkillCSharpInfo";
  static constexpr const char* kGetBuffCSharpInfo = "GetBuffCSharpInfo";
  static constexpr const char* kGetRoleBaseHeroCSharpInfo = "GetRoleBaseHeroCSharpInfo";
  static constexpr const char* kShowHintTip = "showHintTip";
  static constexpr const char* kShowBuffConfusion = "ShowBuffConfusion";
  static constexpr const char* kCloseBuffConfusion = "CloseBuffConfusion";
  static constexpr const char* kCShapeGetHpTrs = "CShapeGetHpTrs";
  static constexpr const char* kGetShootMazeBuffCount = "GetShootMazeBuffCount";
  static constexpr const char* kCheckCurFirstEnter = "ShootPlayerData.CheckCurFirstEnter";
  static constexpr const char* kDceShootClientReportLog = "ShootData.DceShootClientReportLog";
  static constexpr const char* kGetShootItemCSharpInfo = "GetShootItemCSharpInfo";
  static constexpr const char* kGetStageIsPass = "GetStageIsPass";
  static constexpr const char* kGetDropCSharpInfo = "GetDropCSharpInfo";
  static constexpr const char* kGetShootEachEffectMaxCount = "GetShootEachEffectMaxCount";
  static constexpr const char* kGetEffectCSharpInfo = "GetEffectCSharpInfo";
  static constexpr const char* kGetAudioRoarIntervalMin = "GetAudioRoarIntervalMin";
  static constexpr const char* kGetAudioRoarIntervalMax = "GetAudioRoarIntervalMax";

  static constexpr const char* kGetTaskCSharpInfo = "GetTaskCSharpInfo";
  static constexpr const char* kGetRoguelikeNewLevelCSharpInfo = "GetRoguelikeNewLevelCSharpInfo";
  static constexpr const char* kCheckSpecialDrop = "CheckSpecialDrop";
  static constexpr const char* kDamageValue = "DamageValue";
  static constexpr const char* kCheckPlayerPrefsAuto = "CheckPlayerPrefsAuto";
  static constexpr const char* kGetInitialAbsorbItemRange =
      "ShootMazeData.GetInitialAbsorbItemRange";

  /// Calls the scripts' function `name`, a global or a dotted path through global tables, and
  /// gives every result; nothing without scripts, without such a function or when it fails.
  static std::optional<velk::LuaValueList> Call(std::string_view name,
                                                const velk::LuaValueList& args);
  /// The same, with the results written into `results` (emptied first), whose storage a caller
  /// that calls on every hit keeps; false where `Call` gives nothing.
  static bool CallInto(std::string_view name, std::span<const velk::LuaValue> args,
                       velk::LuaValueList& results);
  /// The first result of `Call`; nothing also for no result and for nil.
  static std::optional<velk::LuaValue> FirstResult(std::string_view name,
                                                   const velk::LuaValueList& args);
  /// The first result as a number (integers too); nothing as for `FirstResult` and, logged, for
  /// another kind.
  static std::optional<double> Number(std::string_view name, const velk::LuaValueList& args);
  /// Whether the first result is true; false as for `FirstResult` and, logged, for another kind.
  static bool Test(std::string_view name, const velk::LuaValueList& args);
  /// Whether the scripts have the function; a missing one is logged as for `Call`.
  static bool Exists(std::string_view name);
  /// The answer of the function through the scripts' typed value getter; false, or 0, without
  /// such a function or when the getter fails (logged).
  static bool AskBool(const char* name);
  static float AskFloat(const char* name);

  /// The scripts show, or take away, the confusion notice.
  static void ShowBuffConfusion();
  static void CloseBuffConfusion();
  /// The health-bar object of the character with this run-time id; null when the scripts give
  /// none or something else.
  static velk::SceneObject* CShapeGetHpTrs(int32_t chaId);
  /// The first result of "GetShootMazeBuffCount" (2 or 3 is asked); nothing when it is no integer.
  static std::optional<int32_t> GetShootMazeBuffCount(int32_t kind);
  /// The player has passed the current stage before; false when the scripts cannot say.
  static bool GetStageIsPass();
  /// The item record; nothing when the scripts know no such item or give something else.
  static std::optional<ShootItem> GetShootItemCSharpInfo(int32_t itemId);
};

}  // namespace Velk::ShootingGame
