// The scripts' single entry to the world: owns the current play scene's manager, the home flag
// and the camera-shake switch, and switches the camera modes of the side modes. Created on first
// use; its teardown leaves the current scene first.
#pragma once

#include <cstdint>
#include <string>

#include "core/framework/manager_base.h"
#include "engine/lua/lua_value.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "world/scene/managers/world_scene_manager_base.h"

enum class CamEnum : int32_t;

/// The map's mode as the terrain and the scripts see it.
enum class VELK_REFLECT MapMode : int32_t {
  None = 0,
  Bigworld = 1,
};

class VELK_REFLECT BigWorldManager : public ManagerBase<BigWorldManager> {
 public:
  /// Makes and enters a new manager of the type; nothing when the type is already current. The
  /// manager before is not left here.
  void ChangeSceneManager(ESceneType sceneType);
  /// Leaves the current scene; the manager stays addressed until the next change.
  void ExitSceneManager();
  WorldSceneManagerBase* GetCurSceneManager() const { return _curSceneMgr.Get(); }
  /// Passes the message to the current manager; nothing without one. The scripts pass the
  /// arguments as an argument array.
  void SendMsgToSceneMgr(int32_t message, const velk::LuaValueList& ps);
  /// `Bigworld` while the big world's manager is current, else `None`.
  MapMode CurWorldMode() const;
  bool IsInShootModel() const;

  /// The home flag, read true only in the big world.
  VELK_PROPERTY bool GetIsInHome() const;
  VELK_PROPERTY void SetIsInHome(bool value) { _isInHome = value; }
  VELK_PROPERTY bool GetBigWorldShakeCam() const { return _bigWorldShakeCam; }
  VELK_PROPERTY void SetBigWorldShakeCam(bool value) { _bigWorldShakeCam = value; }

  /// The view data that a camera move waits for has arrived (world scenes only).
  void OnRecevieWaitAoiData();
  void OnCancelWaitAoi();
  /// Entering: the vector `name` moves the ground far below and "_GroundHeight" follows; leaving
  /// sets both back.
  void EnterScenceSetShader(bool isEnter, const std::string& name);
  /// The endless land's camera mode is current.
  bool CheckInLevelMap() const;
  void LeaveGame() {}
  void InitalMap(velk::Vector2 playerPos) {}
  void CheckMapLoaded(velk::Vector2 pos) {}

  void ChangeEditorModel(bool enter, bool bRenderUI);
  void ChangePVEModel(bool enter);
  void ChangeGuideCamera(bool enter);
  void ChangeEndlessModel(bool enter, bool bRenderUI);
  void ChangeCardCamera(bool enter);
  void ChangeHomeModel(bool enter);

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<BigWorldManager>;
  BigWorldManager() = default;

  void SwitchSideCamera(CamEnum mode, bool enter);
  void SetUpUICamera(bool bRenderUI);

  velk::Ref<WorldSceneManagerBase> _curSceneMgr;
  ESceneType _curSceneType = ESceneType::None;
  // TODO(render): tempMpb, the per-renderer property block the material helpers reuse
  bool _isInHome = false;
  bool _bigWorldShakeCam = true;
};
