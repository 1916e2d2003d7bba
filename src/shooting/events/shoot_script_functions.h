// The functions of the game's scripts that the shooting game calls by name, in one place: their
// names, and typed calls for those whose answers need reading with care. A missing script state, a
// missing function and an answer of the wrong form are logged and read as "nothing", so callers
// decide what nothing means. Stateless; main thread only.
#pragma once

#include <cstdint>
#include <optional>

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
