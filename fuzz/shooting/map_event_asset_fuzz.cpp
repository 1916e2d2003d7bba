// Feeds arbitrary text to the level script asset's reader and check: a script that passes the
// check must give every node parameters that the event engine can walk, with its node indices in
// range; anything else must be refused with a clear error.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/content/data_asset.h"
#include "shooting/events/map_event_trigger_asset.h"

namespace {

using namespace Velk::ShootingGame;

void CheckWalkable(const MapEventTriggerConfig& trigger) {
  const auto& nodes = trigger.model.nodes;
  for (size_t i = 0; i < nodes.size(); ++i) {
    MapEventNode node;
    node.SetData(nodes[i].doEvent, nodes[i].BuildParams());
    const auto kind = static_cast<int32_t>(node.doEvent);
    if (kind < 0 || kind >= kMapEventDoTypeCount) abort();
    if (node.doEvent == EMapEventDoType::WaitEventNodeComplete) {
      const auto index = node.IntParam(0);
      if (!index || *index < 0 || size_t(*index) >= nodes.size()) abort();
    }
    if (node.doEvent == EMapEventDoType::GotoNode) {
      const auto index = node.IntParam(0);
      if (!index || *index < 0 || size_t(*index) > i) abort();
    }
  }
  trigger.BuildParams();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  try {
    velk::Ref<velk::DataAsset> asset = velk::DataAsset::FromJson("events", text, error);
    if (!asset && error.empty()) abort();
    const auto* script = asset ? asset->ValueAs<MapEventTriggerScirptObj>() : nullptr;
    if (script && script->Check().empty()) {
      for (const MapEventTriggerConfig& trigger : script->triggers)
        CheckWalkable(trigger);
    }
    if (asset) asset->Destroy();
  } catch (const velk::Error&) {
  }
  // Objects are freed only at a frame's end; without this every input's asset would stay.
  velk::ObjectHeap::FlushFrameEnd();
  return 0;
}
