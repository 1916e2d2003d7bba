/*
 * Fills, reads and resets the run-time records of map events. SetData gives a node its kind and
 * positional parameters; readers take them back through IntParam and FloatParam, which return
 * nothing, and do not throw, for a parameter that is missing or of another type. A run's progress
 * lives in the isStart and isComplete flags of the nodes, so all holders of a model share that
 * progress, and it has to be reset before another run.
 */
#include "shooting/events/map_event_types.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace Velk::ShootingGame {

void MapEventNode::SetData(EMapEventDoType kind, MapEventParams eveArgs) {
  doEvent = kind;
  eveParams = std::move(eveArgs);
  isStart = false;
  isComplete = false;
}

std::optional<int32_t> MapEventNode::IntParam(size_t index) const {
  if (index >= eveParams.size()) return std::nullopt;
  return std::visit(
      [](const auto& held) -> std::optional<int32_t> {
        using T = std::decay_t<decltype(held)>;
        // There is no conversion between types: a stored true or 2.5f gives nothing, while
        // EBubbleDirection::RightUp gives 2.
        if constexpr (std::is_same_v<T, int32_t>) {
          return held;
        } else if constexpr (std::is_enum_v<T>) {
          return static_cast<int32_t>(held);
        } else {
          return std::nullopt;
        }
      },
      eveParams[index]);
}

std::optional<float> MapEventNode::FloatParam(size_t index) const {
  if (index >= eveParams.size()) return std::nullopt;
  if (const auto* value = std::get_if<float>(&eveParams[index])) return *value;
  return std::nullopt;
}

MapEventModel::MapEventModel(std::vector<velk::Ref<MapEventNode>> nodes, int32_t weight,
                             EMapEventRunType runType, std::string triggerImagePath,
                             bool canInterrupt, bool canRepeat, std::string clickAudioPath)
    : runType(runType),
      weight(weight),
      triggerImagePath(std::move(triggerImagePath)),
      clickAudioPath(std::move(clickAudioPath)),
      nodes(std::move(nodes)),
      canInterrupt(canInterrupt),
      canRepeat(canRepeat) {}

void MapEventModel::Reset() { ResetPartNodes(0, static_cast<int32_t>(nodes.size()) - 1); }

void MapEventModel::ResetPartNodes(int32_t start, int32_t end) {
  const int32_t last = static_cast<int32_t>(nodes.size()) - 1;
  // Both ends are clamped to the list: with 3 nodes, (-1, 9) resets 0 to 2. An empty list has last
  // = -1, so the loop does not run.
  for (int32_t i = std::max(start, 0); i <= std::min(end, last); ++i) {
    if (MapEventNode* node = nodes[size_t(i)].Get()) {
      node->isComplete = false;
      node->isStart = false;
    }
  }
}

bool MapEventModel::AllComplete() const {
  for (const velk::Ref<MapEventNode>& node : nodes) {
    if (node && !node->isComplete) return false;
  }
  return true;
}

MapEventTrigger::MapEventTrigger(int32_t eventId, EMapEventTriggerType triggerType,
                                 velk::Ref<MapEventModel> model)
    : eventId(eventId), triggerType(triggerType), model(std::move(model)) {}

void MapEventTrigger::SetTriggerParams(MapEventParams params) { triggerParams = std::move(params); }

MapEventObj::MapEventObj(int32_t id, velk::Ref<MapEventModel> model)
    : eventId(id), model(std::move(model)) {}

}  // namespace Velk::ShootingGame
