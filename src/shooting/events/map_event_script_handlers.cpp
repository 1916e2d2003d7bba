// The node kinds whose work is the scripts': dialogues, panels, prompts, cards and reports. Each
// hands its node with the sub-code and its parameters to the scripts; most leave the node for the
// scripts to complete when the player has seen or closed what they show.
#include <cstdint>
#include <span>

#include "shooting/events/map_event_handlers.h"
#include "shooting/runtime/level/map_event_show.h"

namespace Velk::ShootingGame {
namespace {

using Key = ShootingGameEventKey;
using Kind = EMapEventDoType;

struct ScriptRow {
  Kind kind;
  int32_t subCode;
  /// Parameters 0 to count - 1 follow the node, in order.
  size_t count;
  /// The handler completes the node; otherwise the scripts do.
  bool completes;
};

constexpr ScriptRow kRows[] = {
    {Kind::Talk, Key::Talk, 1, false},
    {Kind::Bubble, Key::Bubble, 4, false},
    {Kind::ShowProgressBar, Key::ShowProgressBar, 4, false},
    {Kind::ClosePanel, Key::ClosePanel, 1, true},
    {Kind::HeadState, Key::HeadState, 4, true},
    {Kind::MapTips, Key::MapTips, 1, false},
    {Kind::ChangePanelShow, Key::ChangePanelShow, 2, false},
    {Kind::ShowClickArea, Key::ShowClickArea, 4, false},
    {Kind::ShowWeaponInfo, Key::ShowWeaponInfo, 5, false},
    {Kind::ShowMonsterInfo, Key::ShowMonsterInfo, 3, false},
    {Kind::EffectFly, Key::EffectFly, 4, true},
    {Kind::EnterCollider, Key::EnterCollider, 2, false},
    {Kind::ReportEventPoint, Key::ReportEventPoint, 1, false},
};

const ScriptRow* RowOf(Kind kind) {
  for (const ScriptRow& row : kRows) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

void Forward(MapEventObj* eventObj, MapEventNode* node) {
  const ScriptRow* row = node ? RowOf(node->doEvent) : nullptr;
  if (!row) return;
  NodeArgs args(eventObj, node);
  velk::LuaValueList values;
  values.reserve(row->count);
  for (size_t i = 0; i < row->count; ++i)
    values.push_back(args.Script(i));
  if (args.Skipped()) return;
  velk::Ref<MapEventNode> keep(node);
  SendToScripts(row->subCode, node, std::move(values));
  if (row->completes) node->isComplete = true;
}

/// The panel's parameter follows its name only when it is 1 or more.
void OpenPanel(MapEventObj* eventObj, MapEventNode* node) {
  NodeArgs args(eventObj, node);
  velk::LuaValueList values{args.Script(0)};
  const int32_t param = args.Int(1);
  if (args.Skipped()) return;
  if (param >= 1) values.emplace_back(param);
  SendToScripts(Key::OpenPanel, node, std::move(values));
}

}  // namespace

void AddScriptHandlers(MapEventHandlerTable& table) {
  for (const ScriptRow& row : kRows)
    table[size_t(row.kind)] = Forward;
  table[size_t(Kind::OpenPanel)] = OpenPanel;
}

}  // namespace Velk::ShootingGame
