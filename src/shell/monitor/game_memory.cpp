/*
 * Subscribes static handlers to the engine's low-memory notice and to the app-paused event, and
 * removes both again in Fini. Only the low-memory handler does any work, by calling world hooks
 * that may be unset.
 */
#include "shell/monitor/game_memory.h"

#include "core/events/event_manager.h"
#include "engine/scene/frame_loop.h"
#include "shell/world_hooks.h"

namespace {

// Adding and removing both pass this one static listener, so they name the same handler.
const MessageListener& CleanListener() {
  static const MessageListener listener(&GameMemory::OnCleanMemory);
  return listener;
}

}  // namespace

void GameMemory::Init() {
  velk::FrameLoop::LowMemory() += &GameMemory::OnLowMemory;
  EventManager::Instance()->AddListener(EEventType::OnAppPaused, CleanListener());
}

void GameMemory::Fini() {
  velk::FrameLoop::LowMemory() -= &GameMemory::OnLowMemory;
  if (EventManager* events = EventManager::TryInstance())
    events->RemoveListener(EEventType::OnAppPaused, CleanListener());
}

void GameMemory::OnLowMemory() {
  if (WorldHooks().closeUnusedDecorations) WorldHooks().closeUnusedDecorations();
  if (WorldHooks().closeUnusedEffects) WorldHooks().closeUnusedEffects();
  // The soldier manager trims its idle bodies on the same warning, listening itself.
}

void GameMemory::OnCleanMemory(IMessage*) {}
