// Answers the operating system's low-memory warning by emptying the idle pools of map decorations,
// effects and soldiers. Listens between entering and leaving the game state. Main thread only.
#pragma once

class IMessage;

class GameMemory {
 public:
  static void Init();
  static void Fini();
  static void OnLowMemory();
  static void OnCleanMemory(IMessage* message);
};
