/*
 * Adapts the shared SceneCameraHelper to each scene mode: the LoadCamera overrides look up the
 * mode's camera by object name, set up lights and a controller where the mode has them, and then
 * hand over to the base LoadCamera. Modes without a ground of their own to hit create an invisible
 * trigger box in their constructor and remove it in Destory. The home mode projects its view onto
 * the ground itself and reports the area, and whether its camera is the base one, to Lua. The
 * endless mode can also lend its camera to a preview and take it back.
 */
#include "world/scene/camera/mode_camera_helpers.h"

#include <deque>
#include <string_view>

#include "common/camera/camera_manager.h"
#include "common/hooks/home_hooks.h"
#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "engine/audio/audio_listener.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/camera/over_mask_ui_camera.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "world/scene/control/card_camera_controller.h"
#include "world/scene/control/editor_city_camera_controller.h"
#include "world/scene/control/endless_camera_controller.h"
#include "world/scene/control/guide_world_camera_controller.h"
#include "world/scene/control/home_camera_controller.h"
#include "world/scene/control/pve_battle_camera_controller.h"

namespace {
// World y of the battle ground box; its x and z follow the view.
constexpr float kBattleGroundDepth = -1000.0f;

velk::Camera* CameraOf(velk::SceneObject* object) {
  return object ? object->GetComponent<velk::Camera>() : nullptr;
}

velk::Light* LightOf(velk::SceneObject* object) {
  return object ? object->GetComponent<velk::Light>() : nullptr;
}

/// The direct child `child` of the object named `parent`.
velk::SceneObject* ChildOf(std::string_view parent, std::string_view child) {
  velk::SceneObject* root = velk::SceneObject::Find(parent);
  // Searching under the parent keeps an object of the same name elsewhere in the scene from being
  // picked; a missing parent or child gives null.
  velk::Transform* found = root ? root->GetTransform()->Find(child) : nullptr;
  return found ? found->GetSceneObject() : nullptr;
}

/// Breadth-first below `root` by object name, a "(Clone)" suffix ignored.
velk::Transform* FindBelow(velk::Transform* root, std::string_view name) {
  if (!root) return nullptr;
  constexpr std::string_view kClone = "(Clone)";
  // The root itself is tested first, and of several matches the one nearest to it wins.
  std::deque<velk::Transform*> open{root};
  while (!open.empty()) {
    velk::Transform* next = open.front();
    open.pop_front();
    std::string_view own = next->GetSceneObject()->GetName();
    // One suffix is dropped: "HomeLight(Clone)" matches "HomeLight", while
    // "HomeLight(Clone)(Clone)" does not.
    if (own.ends_with(kClone)) own.remove_suffix(kClone.size());
    if (own == name) return next;
    for (int i = 0; i < next->ChildCount(); ++i)
      open.push_back(next->GetChild(i));
  }
  return nullptr;
}

void SendShown(velk::Camera* camera, bool visible) {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) {
    events->SendEventToLua(LuaEventKey::OnCameraVisibleChange,
                           velk::LuaValueList{velk::LuaValue(velk::Ref<velk::Object>(camera)),
                                              velk::LuaValue(visible)});
  }
}

/// The base view formulas at the camera's local height; the far-plane distance is left alone.
void LocalHeightViewArea(ViewPort& view, velk::Camera* camera, const CameraData* data) {
  if (!camera || !data) return;
  velk::Transform* transform = camera->GetTransform();
  const velk::Vector3 world = transform->GetPosition();
  // Filled separately and copied by parts, so whatever else FillViewPort writes stays out of the
  // live view.
  ViewPort computed;
  // Only the height is local: a camera at local height 30 under a parent raised by 10 is computed
  // with 30, not 40, while x and z stay in world space.
  SceneCameraHelper::FillViewPort(computed, *data,
                                  {world.x, transform->GetLocalPosition().y, world.z});
  view.SetCenter(computed.GetCenter());
  view.SetSize(computed.GetSize());
  view.ViewPortCenter = computed.ViewPortCenter;
}

}  // namespace

void VirtualGround::Make(const char* name, bool lyingFlat) {
  velk::SceneObject* object = velk::SceneObject::Create(name);
  velk::BoxCollider* box = object->AddComponent<velk::BoxCollider>();
  box->SetTrigger(true);
  object->SetLayer(velk::Layers::NameToLayer(GameDefine::TERRIAN_LAYER));
  // The object outlives its scene, so it stays until Destroy is called.
  object->KeepAcrossSceneLoads();
  // The quarter turn about x lays the box's local y along world z. A flat box is therefore sized
  // {width, depth, 0}, and an unturned one {width, 0, depth}.
  if (lyingFlat) object->GetTransform()->SetEulerAngles({-90.0f, 0.0f, 0.0f});
  _virtualTerrainTran = object->GetTransform();
  _virtualTerrainBox = box;
}

// Both handles are dropped, so a second call finds nothing to do.
void VirtualGround::Destroy() {
  if (velk::Transform* ground = _virtualTerrainTran.Get()) ground->GetSceneObject()->Destroy();
  _virtualTerrainTran.Reset();
  _virtualTerrainBox.Reset();
}

void HomeCameraHelper::LoadCamera() {
  _camera = CameraOf(ChildOf("HomeCameraParent", "HomeMainCamera"));
  if (velk::Camera* camera = _camera.Get())
    cameraController = velk::MakeRef<HomeCameraController>(camera);
  if (velk::SceneObject* root = velk::SceneObject::Find("HomeRoot"))
    _homeRoot = root->GetTransform();
  if (velk::Camera* camera = _camera.Get()) {
    camera->SetClearFlags(velk::CameraClearFlags::SolidColor);
    ClearCamera(camera);
  }
  SceneCameraHelper::LoadCamera();

  // The search starts at the home root, so without "HomeRoot" there is no main light either, and
  // the method ends in the dynamic shadow branch below.
  velk::Transform* lightObject = FindBelow(_homeRoot.Get(), "HomeLight");
  if (velk::Light* light = lightObject ? LightOf(lightObject->GetSceneObject()) : nullptr) {
    light->renderMode = velk::LightRenderMode::ForcePixel;
    _directLight = light;
    Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params()->MainLight = light;
  }
  // The assist light is looked for below the main light's object, and its presence picks the
  // shadow mode: found, it becomes the dynamic light of the mixed mode; missing, all shadows are
  // left to the dynamic mode.
  velk::Transform* assistObject = FindBelow(lightObject, "HomeShadowAssistLight");
  velk::Light* assist = assistObject ? LightOf(assistObject->GetSceneObject()) : nullptr;
  if (!assist) {
    OpenDynamicShadowMode();
    return;
  }
  assist->renderMode = velk::LightRenderMode::ForceVertex;
  _shadowAssistLight = assist;
  Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params()->DynamicLight = assist;
  OpenMixShadowMode();
}

void HomeCameraHelper::Enter() {
  SceneCameraHelper::Enter();
  // The qualified call passes over this class's own SetCameraVisible, so the immediate
  // notification which that override adds is not made from here.
  SceneCameraHelper::SetCameraVisible(true);
  // Taken as true on entry without looking at the cameras; CheckCurBaseIsHomeCamera looks only
  // when this flag and the visibility differ.
  _curBaseIsHomeCamera = true;
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(LuaEventKey::HomeCurBaseCameraIsHomeCamera,
                           velk::LuaValueList{velk::LuaValue(true)});
}

void HomeCameraHelper::Exit() {
  SceneCameraHelper::Exit();
  _curBaseIsHomeCamera = false;
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(LuaEventKey::HomeCurBaseCameraIsHomeCamera,
                           velk::LuaValueList{velk::LuaValue(false)});
}

void HomeCameraHelper::Tick(float deltaTime) {
  UpdateCameraViewArea();
  TickDestroyBlurRT();
  CheckCurBaseIsHomeCamera();
}

void HomeCameraHelper::Destory() {
  SceneCameraHelper::Destory();
  _homeRoot.Reset();
}

// Finds the ground rectangle seen by the camera in the home root's frame, where the ground is y =
// 0. Without a camera or root the last view stays and no event goes out.
void HomeCameraHelper::CalCameraViewArea() {
  velk::Camera* camera = _camera.Get();
  velk::Transform* root = _homeRoot.Get();
  if (!camera || !root) return;
  const velk::Vector3 p = root->InverseTransformPoint(camera->GetTransform()->GetPosition());
  // The rays keep their world directions; only the camera's position is taken into the frame.
  const auto groundHit = [&](velk::Vector3 viewportPoint, float& t) {
    const velk::Vector3 d = camera->ViewportPointToRay(viewportPoint).direction;
    // Distance along the ray to the ground: at height 20 a direction of (0.6, -0.8, 0) gives 20 /
    // 0.8 = 25, which lands 25 * 0.6 = 15 to the right of the camera. A level ray gives 0, so its
    // corner falls on the camera's own x and z instead of dividing by zero.
    t = d.y != 0.0f ? p.y / std::abs(d.y) : 0.0f;
    return d;
  };
  float tA = 0.0f;
  float tB = 0.0f;
  float tC = 0.0f;
  const velk::Vector3 a = groundHit({0, 0, 0}, tA);
  const velk::Vector3 b = groundHit({0, 1, 0}, tB);
  const velk::Vector3 c = groundHit({1, 1, 0}, tC);
  // Left and right come from the two upper screen corners, whose rays reach farther when the
  // camera looks down and ahead; the near edge comes from a lower corner. The rectangle thus
  // encloses the visible trapezoid.
  const float left = p.x + b.x * tB;
  const float right = p.x + c.x * tC;
  const float nearEdge = p.z + a.z * tA;
  const float farEdge = p.z + c.z * tC;
  // One unit of margin on each side: edges at -10 and 10 become -11 and 11, a width of 22 around
  // the same centre.
  const velk::Vector2 max(right + 1.0f, farEdge + 1.0f);
  const velk::Vector2 min(left - 1.0f, nearEdge - 1.0f);
  CurViewPort.SetSize(max - min);
  CurViewPort.SetCenter(max - CurViewPort.GetSize() / 2.0f);
  // Sent after CurViewPort is set, so a listener that reads it gets the new area.
  EventManager::Instance()->PostMessage(EEventType::HomeCameraUpdate);
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(LuaEventKey::HomeCameraAreaUpdate, min.x, min.y, max.x, max.y);
}

bool HomeCameraHelper::IsInCurViewPort(velk::Vector3 worldPos) {
  return SceneCameraHelper::IsInCurViewPort(velk::Vector2(worldPos.x, worldPos.z));
}

void HomeCameraHelper::SetCameraVisible(bool visible) {
  SceneCameraHelper::SetCameraVisible(visible);
  SetCameraVisibleImmediate(visible);
}

void HomeCameraHelper::SetCameraVisibleImmediate(bool visible) {
  // The hook is optional; an unset one is skipped and Lua is still told.
  if (const auto& set = HomeHooks().setHomeShadowCameraVisible) set(visible);
  SendShown(_camera.Get(), visible);
}

// Runs on each Tick, but walks the cameras only while visibility and the flag disagree. If the
// camera is visible and the flag is false, the flag turns true and Lua hears of it once the home
// camera is the topmost base camera; until then the walk repeats.
void HomeCameraHelper::CheckCurBaseIsHomeCamera() {
  if (bCameraVisible == _curBaseIsHomeCamera) return;
  velk::Camera* topmost = nullptr;
  for (velk::Camera* camera : velk::Camera::AllCameras()) {
    if (camera->GetRenderType() != velk::CameraRenderType::Base) continue;
    // Overlay cameras were passed over above; of two base cameras at equal depth the first one
    // listed wins.
    if (!topmost || camera->GetDepth() > topmost->GetDepth()) topmost = camera;
  }
  const bool home = topmost && topmost == _camera.Get();
  if (home == _curBaseIsHomeCamera) return;
  _curBaseIsHomeCamera = home;
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(LuaEventKey::HomeCurBaseCameraIsHomeCamera,
                           velk::LuaValueList{velk::LuaValue(home)});
}

void EditorCityCameraHelper::LoadCamera() {
  _camera = CameraOf(velk::SceneObject::Find("editCityCamera"));
  _directLight = LightOf(velk::SceneObject::Find("editorLight"));
  if (velk::Camera* camera = _camera.Get())
    cameraController = velk::MakeRef<EditorCityCameraController>(camera);
  if (velk::SceneObject* terrain = velk::SceneObject::Find("p1001_terrain")) {
    // The scene's own terrain serves as the ground here, so it gets the same trigger box and layer
    // that VirtualGround gives its object.
    terrain->AddComponent<velk::BoxCollider>()->SetTrigger(true);
    terrain->SetLayer(velk::Layers::NameToLayer(GameDefine::TERRIAN_LAYER));
  } else {
    Logger::LogError("EditorCityCameraHelper: no object p1001_terrain");
  }
  SceneCameraHelper::LoadCamera();
  if (velk::Camera* camera = _camera.Get()) {
    if (auto* listener = camera->GetComponent<velk::AudioListener>()) listener->SetEnabled(false);
  }
}

// The ground exists from construction on, before any camera is loaded, and gets its size from
// CalCameraViewArea.
PVEBattleCameraHelper::PVEBattleCameraHelper() { _ground.Make("VirtualTerrain", true); }

void PVEBattleCameraHelper::LoadCamera() {
  _camera = CameraOf(velk::SceneObject::Find("editCityCamera"));
  _directLight = LightOf(velk::SceneObject::Find("battleLight"));
  if (velk::Camera* camera = _camera.Get())
    cameraController = velk::MakeRef<PVEBattleCameraController>(camera);
  SceneCameraHelper::LoadCamera();
}

void PVEBattleCameraHelper::Destory() {
  SceneCameraHelper::Destory();
  _ground.Destroy();
}

void PVEBattleCameraHelper::CalCameraViewArea() {
  LocalHeightViewArea(CurViewPort, _camera.Get(), GameCameraData());
  velk::BoxCollider* box = _ground._virtualTerrainBox.Get();
  if (!box) return;
  const velk::Vector2 size = CurViewPort.GetSize();
  const velk::Vector2 center = CurViewPort.GetCenter();
  // The box is turned flat, so the view's depth goes into its y. A view of 80 by 60 centred on
  // (100, 200) gives size {80, 60, 0} at {100, -1000, 200}.
  box->SetSize({size.x, size.y, 0.0f});
  box->GetTransform()->SetPosition({center.x, kBattleGroundDepth, center.y});
}

GuideWorldCameraHelper::GuideWorldCameraHelper() { _ground.Make("GuideVirtualTerrain", true); }

void GuideWorldCameraHelper::LoadCamera() {
  _camera = CameraOf(velk::SceneObject::Find("Camera_0001_map"));
  _directLight = LightOf(velk::SceneObject::Find("MainLight_0001_map"));
  if (velk::Camera* camera = _camera.Get())
    cameraController = velk::MakeRef<GuideWorldCameraController>(camera);
  SceneCameraHelper::LoadCamera();
}

void GuideWorldCameraHelper::Destory() {
  SceneCameraHelper::Destory();
  _ground.Destroy();
}

EndlessCameraHelper::EndlessCameraHelper() {
  _ground.Make("VirtualTerrain", false);
  LuaManager* lua = LuaManager::TryInstance();
  // The endless ground is sized once from the Lua configuration and does not follow the view.
  // Without Lua both values are zero, leaving a box without extent at the origin.
  const velk::Vector2 size =
      lua ? lua->CallLuaVector2Func("GlobalConfig.EndlessMapWorldSize", {}) : velk::Vector2();
  const velk::Vector2 center =
      lua ? lua->CallLuaVector2Func("GlobalConfig.EndlessMapCenter", {}) : velk::Vector2();
  if (velk::BoxCollider* box = _ground._virtualTerrainBox.Get()) {
    // This box is not turned, so the map's depth goes into z: (1000, 800) becomes {1000, 0, 800}.
    box->SetSize({size.x, 0.0f, size.y});
    box->GetTransform()->SetPosition({center.x, 0.0f, center.y});
  }
}

void EndlessCameraHelper::LoadCamera() {
  _camera = CameraOf(velk::SceneObject::Find("editCityCamera"));
  _directLight = LightOf(velk::SceneObject::Find("battleLight"));
  if (velk::Camera* camera = _camera.Get())
    cameraController = velk::MakeRef<EndlessCameraController>(camera);
  SceneCameraHelper::LoadCamera();
}

// Does not pass through the base Exit; hiding the camera and clearing the flag is all that happens
// on leaving.
void EndlessCameraHelper::Exit() {
  SetCameraVisible(false);
  _isForceCamerViewChangeAfterDive = false;
}

void EndlessCameraHelper::Destory() {
  SceneCameraHelper::Destory();
  // The preview's texture goes back to the pool; the camera is not moved any more.
  if (_preview.IsActive()) _preview.End(_camera.Get());
  _ground.Destroy();
}

void EndlessCameraHelper::MoveBigWorldCamera(velk::Vector3 worldPos, bool isInstance,
                                             bool isUseDefaultHeight) {
  UpdateCameraParams();
  // x and z come from worldPos in both cases. With isUseDefaultHeight false, worldPos is the full
  // camera position, which is how a preview keeps the height it was given and how its end restores
  // the old one.
  SetCameraPositon({worldPos.x, isUseDefaultHeight ? DefaultCamHeight : worldPos.y, worldPos.z});
  UpdateCameraViewArea();
  // Repeated because the first call still saw the camera at its old position.
  UpdateCameraParams();
}

void EndlessCameraHelper::CalCameraViewArea() {
  LocalHeightViewArea(CurViewPort, _camera.Get(), GameCameraData());
}

// The texture belongs to _preview: it is given back on the next Preview, on CancelPreview and in
// Destory, so a caller must not keep it beyond those.
velk::RenderTexture* EndlessCameraHelper::Preview(velk::Vector3 worldPos,
                                                  velk::Vector2Int resolution, int cullingMask) {
  velk::Camera* camera = _camera.Get();
  if (!camera) return nullptr;
  // Stopped before the position is read, so a running move does not go on during the preview.
  if (SceneCameraController* controller = cameraController.Get()) controller->StopMoveCamera();
  // Has to come before the move, or CancelPreview would return to the previewed point instead of
  // the place the player left.
  _preview.Begin(camera, GetCameraPositon());
  MoveBigWorldCamera(worldPos, true, false);
  if (auto* overMask = camera->GetComponent<OverMaskUICamera>()) overMask->DisableCamera();
  return _preview.Render(camera, resolution, cullingMask);
}

void EndlessCameraHelper::CancelPreview() {
  if (!_preview.IsActive()) return;
  // End runs before the move, so the mask and screen target are already restored when the camera
  // goes back to the saved position, height included.
  MoveBigWorldCamera(_preview.End(_camera.Get()), true, false);
  velk::Camera* camera = _camera.Get();
  // Undoes the DisableCamera made in Preview.
  if (auto* overMask = camera ? camera->GetComponent<OverMaskUICamera>() : nullptr)
    overMask->InitCamera();
  CameraManager::ChangeCameraRenderType(CameraManager::Instance()->GetUICamera(), true);
}

void CardCameraHelper::LoadCamera() {
  velk::SceneObject* parent = velk::SceneObject::Find("CameraParent");
  CheckFindNull("CameraParent", parent);
  velk::SceneObject* child = ChildOf("CameraParent", "Main Camera");
  // A failed search is only logged; loading goes on with a null camera and no new controller.
  CheckFindNull("Main Camera", child);
  _camera = CameraOf(child);
  if (velk::Camera* camera = _camera.Get()) {
    // The child may be inactive in the scene, so it is switched on before the controller is made.
    camera->GetSceneObject()->SetActive(true);
    cameraController = velk::MakeRef<CardCameraController>(camera);
  }
  SceneCameraHelper::LoadCamera();
}

// Only the blur texture is looked after; the view area is not recomputed per tick in this mode.
void CardCameraHelper::Tick(float deltaTime) { TickDestroyBlurRT(); }

void CardCameraHelper::CheckFindNull(const std::string& name, const velk::Object* obj) {
  // A non-null pointer to a destroyed object counts as missing too.
  if (obj && obj->IsAlive()) return;
  std::string text = "[CardCamera]物体：" + name + " ,";
  const velk::Scene* active = velk::SceneManager::GetActiveScene();
  const std::string activeName = active ? active->GetName() : std::string();
  for (int i = 0; i < velk::SceneManager::SceneCount(); ++i) {
    const velk::Scene* scene = velk::SceneManager::GetSceneAt(i);
    const std::vector<velk::SceneObject*> roots = scene->GetRootObjects();
    std::string names;
    for (const velk::SceneObject* root : roots)
      names += root->GetName() + ",";
    // Each scene adds its name, load state, the active scene's name, the root count and the root
    // names. A loaded, active scene A with roots X and Y gives "[场景]A,True,A ,2,X,Y,", which shows
    // whether the wanted root was there at all.
    text += "[场景]" + scene->GetName() + "," + (scene->IsLoaded() ? "True" : "False") + "," +
            activeName + " ," + std::to_string(roots.size()) + "," + names + "\n";
  }
  Logger::LogError(text);
}

// Unlike the other LoadCamera methods here, this one makes no controller.
void ShootWorldCameraHelper::LoadCamera() {
  _camera = CameraOf(ChildOf("CameraParent", "Main Camera"));
  if (velk::Camera* camera = _camera.Get()) {
    camera->SetClearFlags(velk::CameraClearFlags::SolidColor);
    ClearCamera(camera);
  }
  SceneCameraHelper::LoadCamera();
}

void ShootWorldCameraHelper::Tick(float deltaTime) { TickDestroyBlurRT(); }
