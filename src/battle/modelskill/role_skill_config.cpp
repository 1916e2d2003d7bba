/*
 * Answers questions about authored skills: which resource a record needs, how it reads in the
 * tools, and which skill has a given name. Paths are built record by record in GetResPath and
 * gathered upwards, first per skill and then for the whole configuration.
 */
#include "battle/modelskill/role_skill_config.h"

#include <fmt/format.h>

#include "core/text/u_string.h"

namespace {

/// The folder pattern of a kind's resources; null for kinds that use the name unchanged.
const char* ResPattern(int32_t actionType) {
  switch (actionType) {
    case 1:
    case 11:
      return "models/anim/{0}";
    case 2:
      return "models/prefabs/{0}";
    case 3:
      return "audio/herovoice/{0}";
    case 6:
      return "models/materials/{0}";
    default:
      return nullptr;
  }
}

const char* KindLabel(int32_t actionType) {
  switch (actionType) {
    case 1:
    case 11:
      return "动画";
    case 2:
      return "特效";
    case 3:
      return "声音";
    case 4:
      return "事件";
    case 5:
      return "替换shader";
    case 6:
      return "替换材质";
    case 7:
      return "修改参数";
    case 8:
      return "旋转节点";
    case 9:
      return "播放UIParticle特效";
    case 10:
      return "控制节点的显隐";
    default:
      return "";
  }
}

// Script events carry their text in boneName, so ToDesc shows that field instead of actionResName.
constexpr int32_t kScriptEventKind = 4;

}  // namespace

std::string skillActionData::GetResPath() const {
  const char* pattern = ResPattern(actionType);
  if (!pattern) return actionResName;
  return UString::Format(pattern, actionResName);
}

std::string skillActionData::ToString() const { return KindLabel(actionType); }

// Parts are added when their field is set. Kind 2 with delay 0.5, name "fx", bindBone on "hand"
// and lastTime 1.5 reads "开始0.5秒之后，播放特效 fx并绑定在hand上持续1.5秒". The default lastTime of -1 leaves the
// length out.
std::string skillActionData::ToDesc() const {
  const std::string& subject = actionType == kScriptEventKind ? boneName : actionResName;
  std::string desc = fmt::format("开始{}秒之后，播放{} {}", beginDelayTime, ToString(), subject);
  if (bindBone) desc += fmt::format("并绑定在{}上", boneName);
  if (!curveParamKey.empty()) desc += fmt::format("修改{}参数", curveParamKey);
  if (!colorParamKey.empty()) desc += fmt::format("修改{}参数", colorParamKey);
  if (lastTime > 0.0f) desc += fmt::format("持续{}秒", lastTime);
  return desc;
}

std::vector<std::string> RoleSkillData::GetDependces() const {
  std::vector<std::string> paths;
  paths.reserve(skillActions.size());
  for (const auto& action : skillActions)
    paths.push_back(action ? action->GetResPath() : std::string());
  return paths;
}

bool RoleSkillConfig::CheckContainName(const std::string& name) const {
  return GetSkillData(name) != nullptr;
}

// Compares names exactly, in list order, so a later skill with the same name is not reached. The
// configuration still owns the returned object.
RoleSkillData* RoleSkillConfig::GetSkillData(const std::string& name) const {
  for (const auto& skill : actionDatas)
    if (skill && skill->name == name) return skill.Get();
  return nullptr;
}

// Joins the lists as they are: duplicates and empty paths stay in, so callers have to cope with
// both.
std::vector<std::string> RoleSkillConfig::GetDependces() const {
  std::vector<std::string> paths;
  for (const auto& skill : actionDatas) {
    if (!skill) continue;
    for (std::string& path : skill->GetDependces())
      paths.push_back(std::move(path));
  }
  return paths;
}
