// Rain on the big world: a screen-space look (a global shader keyword and value, the colour grading
// of the post-processing and a rain effect carried by the camera) that it switches on and off, a
// fade between fine and rainy looks that runs across frames, and two rain states: near, which
// tiles rain effect units over the ground the camera sees at the height of the rain layer, and
// far. The world environment initialises it with the world and destroys it when the world is
// left. Main thread only.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "core/framework/manager_base.h"
#include "core/utility/view_port.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/lua/lua_ref.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
class SceneObject;
class Transform;
}  // namespace velk
namespace Velk::Res {
class AssetOperationHandle;
class AssetReference;
}  // namespace Velk::Res
class Task;

class VELK_REFLECT RainManager : public ManagerBase<RainManager> {
 public:
  class RainState {
   public:
    virtual ~RainState() = default;
    virtual void Enter(RainManager& rm) = 0;
    virtual void Exit(RainManager& rm) = 0;
    virtual void Tick(RainManager& rm, float deltatime) = 0;
    virtual void OnDistroy() {}
  };

  class RainInFar : public RainState {
   public:
    void Enter(RainManager&) override {}
    void Exit(RainManager&) override {}
    void Tick(RainManager&, float) override {}
  };

  /// Rain effect units laid in a grid over the ground the current camera sees, at the height of
  /// the rain layer, and laid again when the view moves by more than a unit.
  class RainInNear : public RainState {
   public:
    struct RainUnit {
      velk::Vector3 center;
      velk::Rect rect;
      velk::Weak<velk::SceneObject> effect;
    };

    /// Makes the root and starts loading the rain effect.
    RainInNear();
    ~RainInNear() override;
    void Enter(RainManager& rm) override;
    void Exit(RainManager& rm) override;
    void Tick(RainManager& rm, float deltatime) override;
    void OnDistroy() override;

    /// The loaded rain effect: its copy becomes the template of the units.
    void UseRainEffect(const velk::SceneObject& loaded);
    /// The ground the current camera sees at the rain layer; unchanged when a corner ray misses.
    void Calc_ViewPort();
    void ReFill();
    void Fill();
    /// Returns the units that lie outside the grid around the last view.
    void Remove();
    RainUnit Create(velk::Vector3 pos, int r, int c);
    void DeleteRainUnit(RainUnit& unit);

    const std::vector<RainUnit>& Units() const { return rainUnits; }
    size_t IdleCount() const { return rainUnitPool.size(); }
    bool LoadFinished() const { return loadFinished; }

    float cloudH = 3.0f;
    int cachedMaxCount = 100;
    velk::Vector2 unitSize{15.0f, 15.0f};
    ViewPort curViewPort;
    ViewPort lastViewPort;

   private:
    void AfterEnter();
    /// The grid's unit counts and lower corner for the last view.
    void Grid(int& columns, int& rows, float& x0, float& z0) const;
    void OnLoaded(Velk::Res::AssetOperationHandle* handle);

    velk::Ref<Velk::Res::AssetReference> assetRef;
    velk::Weak<velk::SceneObject> rainEffect;
    bool loadFinished = false;
    bool bEnter = false;
    velk::Vector3 worldPos;
    velk::Weak<velk::SceneObject> rGo;
    velk::Weak<velk::Transform> root;
    std::vector<RainUnit> rainUnits;
    std::deque<RainUnit> rainUnitPool;
    velk::Rect lastRange;
    velk::Plane farClip;
  };

  ~RainManager() override;

  /// Once until `Destroy`: reads the weather parameters, makes the states, loads the screen effect.
  virtual void Init();
  /// Starts rain: the keyword, the fade from fine to rainy, the screen effect.
  virtual void Run();
  virtual void Stop() {}
  void Tick(float deltaTime) override {}
  /// Does not end the singleton.
  void Dispose() {}

  /// Ends rain, with the fade back to fine or with the fine look at once.
  void StopfadeOut(bool fadeOut);
  /// The fine look at once; the screen effect hides.
  void Pause();
  /// The rainy look at once, unless a fade runs.
  void Resume();
  /// The fade between two looks; it ends at its first step without changing anything.
  VELK_NATIVE velk::Routine PlayRainy(bool reverse, float time, velk::Color startVal,
                                      velk::Color endVal, float constrastMin, float constrastMax,
                                      float saturationMin, float saturationMax);
  /// Marks the colour-grading table of the big-world camera for an immediate rebuild.
  void SetColorLutStatic(bool enable);
  /// Tells the post-processing the rain intensity of the current detail level; true below level 5.
  bool CheckRainState();
  /// An orthographic projection sized to the camera's far-plane cross-section.
  velk::Matrix4x4 CaculateNearPlaneDimensions(velk::Camera* camera);

  VELK_FIELD velk::Color RainyColor{0.75686276f, 0.7921569f, 1.0044445f, 1.0f};
  VELK_FIELD velk::Color FineColor{1.0f, 1.0f, 1.0f, 1.0f};
  VELK_FIELD velk::Vector2 RainyCoRntrastAndSaturation{-16.0f, 45.0f};
  VELK_FIELD velk::Vector2 FineContrastAndSaturation{20.0f, 5.0f};
  VELK_FIELD float timeOFineToRainy = 0.0f;
  VELK_FIELD bool pausePlayRainy = false;
  VELK_NATIVE RainInNear* NearState() const { return nearState.get(); }
  VELK_NATIVE bool IsInit() const { return bInit; }
  VELK_NATIVE velk::SceneObject* ScreenEffect() const;
  /// Ends the rain: keyword off, screen effect and states gone; the next `Init` starts afresh.
  void Destroy() override;

 private:
  friend class ManagerBase<RainManager>;
  RainManager();

  void ApplyLook(bool rainy);
  void StartFade(bool reverse);
  void StopFade();
  void ShowScreenEffect(bool visible);
  void ReadWeatherParams();

  std::unique_ptr<RainInNear> nearState;
  std::unique_ptr<RainInFar> farState;
  RainState* lastRainState = nullptr;
  velk::Weak<velk::SceneObject> rainScreenEffect;
  bool bInit = false;
  velk::Ref<Task> rainyTask;
  velk::Ref<Velk::Res::AssetReference> assetref;
  velk::LuaFunction _getWeatherParams;
};
