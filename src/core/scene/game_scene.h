// The view of a scene loaded through the asset system that the scene switcher works with.
#pragma once

#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

/// A scene loaded through the asset system, as the scene switcher sees it. The asset system's scene
/// handle is one, and the asset system installs the factory that makes them.
class VELK_REFLECT IGameScene : public velk::Object {
 public:
  using Callback = velk::Delegate<void()>;

  /// Starts the load once; `callback` runs when it completes.
  virtual void Load(bool isAdditive, bool activeOnLoad, Callback callback) = 0;
  /// 0 to 100.
  virtual int32_t Progress() const = 0;
  /// Lets a held scene activate; false when no scene was loaded.
  virtual bool SetAllowActivate() = 0;
  virtual void SetActiveScene() = 0;
  /// Releases the scene's content; with `unloadScene` also unloads the scene, once it can be.
  virtual void UnLoad(bool unloadScene) = 0;
};
