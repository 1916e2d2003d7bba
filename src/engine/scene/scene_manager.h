// Loading and unloading of scenes by name, single or additive, and the list of loaded scenes with
// the active one, into which new objects go. The content layer registers a builder per scene name;
// a load runs over frames (stepped by the frame loop) and builds the scene when it activates. The
// whole scene layer belongs to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {

class Scene;

namespace detail {
class SceneWorld;
}  // namespace detail

enum class VELK_REFLECT LoadSceneMode : uint8_t {
  /// Unloads every loaded scene (not the one kept across loads) when the new one activates.
  Single,
  /// Adds the scene to those loaded.
  Additive,
};

/// Fills a scene with its objects. Runs when the scene activates; objects created meanwhile go
/// into that scene.
using SceneBuilder = std::function<void(Scene& scene)>;

/// One asynchronous load or unload. A load reaches progress 0.9 one frame after it starts and
/// stays at exactly 0.9f while activation is held; once allowed it activates in the next frame
/// step and reaches 1.
class VELK_REFLECT SceneOperation : public Object {
 public:
  /// Made by the scene manager only.
  VELK_NATIVE SceneOperation() = default;

  float GetProgress() const { return _progress; }
  bool IsDone() const { return _done; }
  bool GetAllowActivation() const { return _allowActivation; }
  void SetAllowActivation(bool allow) { _allowActivation = allow; }
  /// The scene loaded or unloaded; null once an unloaded scene is gone.
  Scene* GetScene() const;
  /// Runs once when the operation is done (at the next frame step when it is done already).
  VELK_NATIVE MulticastDelegate<void(SceneOperation*)> completed;

 private:
  friend class detail::SceneWorld;

  enum class Kind : uint8_t { Load, Unload };

  Kind _kind = Kind::Load;
  LoadSceneMode _mode = LoadSceneMode::Single;
  float _progress = 0.0f;
  bool _done = false;
  bool _allowActivation = true;
  bool _notified = false;
  bool _stepped = false;
  Weak<Scene> _scene;
  Ref<Scene> _loading;
  /// Taken when the load starts, so that a builder unregistered meanwhile still builds it.
  SceneBuilder _build;
};

class VELK_REFLECT SceneManager {
 public:
  /// Makes a scene loadable under `name`; a second registration replaces the first. Scene names
  /// are matched without regard to the case of ASCII letters, as asset paths are.
  VELK_NATIVE static void RegisterSceneBuilder(std::string name, SceneBuilder builder);
  static void UnregisterSceneBuilder(std::string_view name);
  static bool HasSceneBuilder(std::string_view name);

  /// Starts loading a registered scene. Null (with a warning) for an unknown name.
  static Ref<SceneOperation> LoadSceneAsync(std::string_view name,
                                            LoadSceneMode mode = LoadSceneMode::Single);
  /// Unloads a loaded scene at the next frame step. Null for a scene that is gone or still
  /// loading, for the scene kept across loads and for the last loaded scene.
  static Ref<SceneOperation> UnloadSceneAsync(Scene* scene);
  /// The first loaded scene of that name.
  static Ref<SceneOperation> UnloadSceneAsync(std::string_view name);

  static Scene* GetActiveScene();
  /// False (and nothing changes) for a scene that is gone or not loaded yet.
  static bool SetActiveScene(Scene* scene);
  /// Loaded and loading scenes, in the order their loads started (not the one kept across loads).
  static int SceneCount();
  /// Throws `IndexError` outside 0..SceneCount()-1.
  static Scene* GetSceneAt(int index);
  /// The first of that name, or null.
  static Scene* GetSceneByName(std::string_view name);
  /// The scene that holds the objects kept across loads.
  static Scene* GetPersistentScene();

  VELK_NATIVE static MulticastDelegate<void(Scene*, LoadSceneMode)>& SceneLoaded();
  VELK_NATIVE static MulticastDelegate<void(Scene*)>& SceneUnloaded();
  /// Called with the previous and the new active scene.
  VELK_NATIVE static MulticastDelegate<void(Scene*, Scene*)>& ActiveSceneChanged();

  /// Destroys every scene and object, the kept ones too, and drops pending loads and frame work:
  /// the end of the process, or a clean slate in a test. Throws `StateError` inside a frame.
  VELK_NATIVE static void Reset();
};

}  // namespace velk
