// One map block as an actor: the logic half of a block's actor pair, whose id is the block id and
// whose position is the block's centre, so that its render block follows it like any other actor;
// and the body through which a block takes part in a generic quad tree. Logic blocks are pooled by
// the block streaming; a level map owns its one block.
#pragma once

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/l_actor.h"
#include "world/map/trees/quad_tree.h"

class VELK_REFLECT LMap : public LActor {
 public:
  /// For pools: id -1, not started.
  LMap();
  /// Sets the id and starts the actor.
  explicit LMap(int id);

  void Start() override;
};

/// A map block in a generic quad tree, placed at its logic block's position.
class VELK_REFLECT MapBody : public IQuadTreeBody {
 public:
  /// The logic block's current ground position (x, z), kept as the last known one; the last known
  /// one without a logic block.
  velk::Vector2 Position() const override;
  bool QuadTreeIgnore() const override { return false; }

  VELK_PROPERTY LMap* GetLogicMap() const { return _logicMap.Get(); }
  VELK_PROPERTY void SetLogicMap(LMap* value) { _logicMap = value; }

 private:
  velk::Weak<LMap> _logicMap;
  mutable velk::Vector2 _position;
};
