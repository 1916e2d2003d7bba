// One map block as an actor: the logic half of a block's actor pair, whose id is the block id and
// whose position is the block's centre, so that its render block follows it like any other actor.
// Logic blocks are pooled by the block streaming; a level map owns its one block.
#pragma once

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/l_actor.h"

class VELK_REFLECT LMap : public LActor {
 public:
  /// For pools: id -1, not started.
  LMap();
  /// Sets the id and starts the actor.
  explicit LMap(int id);

  void Start() override;
};

// TODO(world/map): MapBody, the block as an IQuadTreeBody of the generic quad tree
