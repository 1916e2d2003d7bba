/*
 * Ties the transform agent to its actor and writes it to a valid root on Update and once more on
 * Disable.
 */
#include "world/actors/base/dynamic_actor.h"

DynamicActor::DynamicActor() { agent.SetOwner(this); }

DynamicActor::DynamicActor(int id) : Actor(id) { agent.SetOwner(this); }

void DynamicActor::Disable() {
  Actor::Disable();
  if (RootIsValid()) agent.SyncTRS(Root(), false);
}

void DynamicActor::Tick(float deltaTime) { Actor::Tick(deltaTime); }

void DynamicActor::Update() {
  if (RootIsValid()) agent.SyncTRS(Root(), false);
}
