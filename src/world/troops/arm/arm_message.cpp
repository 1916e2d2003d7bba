#include "world/troops/arm/arm_message.h"

#include <cmath>

#include "core/defines/game_define.h"
#include "engine/base/convert.h"
#include "engine/base/log.h"

namespace {

void LogBadArgument(int message, size_t index, const char* expected) {
  velk::LogError("arm message {}: argument {} is missing or not {}; the message is skipped",
                 message, index + 1, expected);
}

}  // namespace

std::optional<bool> ArmMessage::Bool(const ActorMsgParams& ps, size_t index, int message) {
  if (index < ps.size())
    if (const bool* value = std::get_if<bool>(&ps[index])) return *value;
  LogBadArgument(message, index, "a boolean");
  return std::nullopt;
}

std::optional<int64_t> ArmMessage::Int64(const ActorMsgParams& ps, size_t index, int message) {
  if (index < ps.size()) {
    if (const int64_t* value = std::get_if<int64_t>(&ps[index])) return *value;
    const double* number = std::get_if<double>(&ps[index]);
    if (number && std::trunc(*number) == *number && velk::detail::FitsIntegral<int64_t>(*number))
      return int64_t(*number);
  }
  LogBadArgument(message, index, "an integer");
  return std::nullopt;
}

bool ArmMessage::IsRebuild(int message) {
  return message == int(GameDefine::ArmMsg::UPDATEARMDATA) ||
         message == int(GameDefine::ArmMsg::CHANGETODEATH);
}
