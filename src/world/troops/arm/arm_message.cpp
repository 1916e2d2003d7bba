/*
 * Typed argument reads that give an empty optional when the read fails, plus a test for rebuild
 * messages.
 */
#include "world/troops/arm/arm_message.h"

#include "core/defines/game_define.h"
#include "world/actors/base/msg_args.h"

// Arms read their arguments as every actor does: one checked reader for all messages.
std::optional<bool> ArmMessage::Bool(const ActorMsgParams& ps, size_t index, int message) {
  bool value = false;
  // A successfully read false still fills the optional, so callers must test for presence before
  // the value.
  if (msg_args::Read(ps, index, value, "arm", message)) return value;
  return std::nullopt;
}

std::optional<int64_t> ArmMessage::Int64(const ActorMsgParams& ps, size_t index, int message) {
  int64_t value = 0;
  if (msg_args::Read(ps, index, value, "arm", message)) return value;
  return std::nullopt;
}

// Any other number, even one outside the enum, gives false.
bool ArmMessage::IsRebuild(int message) {
  return message == int(GameDefine::ArmMsg::UPDATEARMDATA) ||
         message == int(GameDefine::ArmMsg::CHANGETODEATH);
}
