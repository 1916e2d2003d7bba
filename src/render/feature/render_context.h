// A registry of extra command-buffer renders run at the start of every camera's rendering, in
// ascending priority (among equal priorities the one registered last runs first). Lives for the
// whole process; `Begin` and `End` bracket the period in which its renders run.
#pragma once

#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
class ScriptableRenderContext;
}  // namespace velk

/// Work recorded and run for the camera about to be drawn.
class ICommandBufferRender {
 public:
  virtual ~ICommandBufferRender() = default;
  virtual void Render(velk::ScriptableRenderContext* context, velk::Camera* camera) = 0;
  virtual int GetPriority() const = 0;
  virtual void SetPriority(int value) = 0;
  /// An execution count each implementer keeps for itself; the context never reads it.
  virtual int GetExcuteTimes() const = 0;
  virtual void SetExcuteTimes(int value) = 0;
};

class VELK_REFLECT RenderContext : public velk::Object {
 public:
  /// The process's context, made on first use and kept for the process; the scripts reach it
  /// by this name.
  VELK_PROPERTY static RenderContext* Instance();
  /// Subscribes `Render` to the pipeline's begin-camera event, once.
  void Begin();
  void End();
  VELK_NATIVE void Register(ICommandBufferRender* render);
  VELK_NATIVE void UnRegister(ICommandBufferRender* render);
  /// Empties the list; the subscription stays.
  void Release();
  /// Runs every registered render for the camera, in list order.
  VELK_NATIVE void Render(velk::ScriptableRenderContext* context, velk::Camera* camera);

  VELK_NATIVE const std::vector<ICommandBufferRender*>& Renders() const { return cmdRenders; }
  bool IsBegun() const { return _hasDelegate; }

 private:
  std::vector<ICommandBufferRender*> cmdRenders;
  bool _hasDelegate = false;
};
