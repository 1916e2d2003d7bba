// What the shell asks of the world and the UI kit, which build on the shell. The world installs
// most answers when its facade is first made; the battle's effect manager and the UI kit's images
// install theirs from their own files, so that they are in place wherever those are part of the
// program. Until then, and for an entry left empty, the shell's request does nothing and its
// question answers the default stated here. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

struct ShellWorldHooks {
  /// Allows or forbids camera shakes in the big world.
  std::function<void(bool)> setShakeCamera;
  /// Picks the cameras' shadow passes again after a shadow switch.
  std::function<void()> refreshShadowPass;
  /// The current detail band's id; -1 without one.
  std::function<int32_t()> currentLodId;
  /// Tells the world input of a pause or resume.
  std::function<void(bool)> applicationPause;
  /// A finger drags the world camera; false by default.
  std::function<bool()> isDraggingCamera;
  /// The player looks at the home; false by default.
  std::function<bool()> isInHome;
  /// Ends the camera registry, as a content update does.
  std::function<void()> endCameras;
  /// Trims the idle map decorations on low memory.
  std::function<void()> closeUnusedDecorations;
  /// Switches the city-road bake, with or without its shadows, and sets its texture size.
  std::function<void(bool enable, bool bakeShadow, int32_t size)> changeCityRoadBake;

  // The world's effect manager while a world scene has it registered.
  /// Closes the idle effects on low memory.
  std::function<void()> closeUnusedEffects;
  /// Holds the effect level's animation count and frequency, until the lock is cancelled.
  std::function<void(int32_t count, float freq)> lockWorldEffectLv;
  std::function<void()> cancelLockWorldEffectLv;
  /// The current effect level's animation count, frequency and level; -1 without a registered
  /// effect manager.
  std::function<int32_t()> worldEffectLvCount;
  std::function<float()> worldEffectLvFreq;
  std::function<int32_t()> worldEffectLv;

  /// Lets go of the UI kit's shared image materials, as the shell's end and a content update do.
  std::function<void()> unloadBuiltinUiMaterials;

  /// The camera-shake switch last asked for, which the world takes when it starts.
  bool shakeCamera = true;
  /// The city-road bake last asked for before the world could take it; the world applies it
  /// when it installs its answers.
  struct CityRoadBake {
    bool enable = true;
    bool bakeShadow = false;
    int32_t size = 1024;
  };
  std::optional<CityRoadBake> pendingCityRoadBake;
};

ShellWorldHooks& WorldHooks();
