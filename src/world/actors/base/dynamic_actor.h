// An actor with a transform agent and a root transform to write it to. The render actor and the
// effect actors of other parts of the world derive it; the root belongs to the subclass.
#pragma once

#include "engine/reflect/macros.h"
#include "world/actors/base/actor.h"
#include "world/actors/base/trans_agent.h"

namespace velk {
class Transform;
}  // namespace velk

class VELK_REFLECT DynamicActor : public Actor {
 public:
  DynamicActor();
  explicit DynamicActor(int id);

  VELK_NATIVE TransAgent& transAgent() { return agent; }
  VELK_NATIVE const TransAgent& transAgent() const { return agent; }
  /// Where the agent is written; none in this class.
  virtual velk::Transform* Root() const { return nullptr; }
  /// Whether Root may be written; false in this class.
  virtual bool RootIsValid() const { return false; }

  void Disable() override;
  void Tick(float deltaTime) override;
  /// Writes the agent's pending changes to the root.
  void Update() override;

 protected:
  TransAgent agent;
};
