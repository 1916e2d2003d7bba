// Screen and ground queries, scene-object helpers, strings, battle records and the restart.
#include <cmath>

#include "core/defines/game_define.h"
#include "core/defines/res_define.h"
#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "core/events/scene_messages.h"
#include "core/io/u_file.h"
#include "core/scene/game_scene_manager.h"
#include "core/text/u_string.h"
#include "core/threading/loom.h"
#include "core/utility/game_utility.h"
#include "core/utility/task_manager.h"
#include "engine/anim/animation.h"
#include "engine/base/error.h"
#include "engine/base/routine.h"
#include "engine/base/text.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/io/file_io.h"
#include "engine/io/stores.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

constexpr float kZeroTolerance = 1e-10f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Zero doubles as the mark for "not worked out yet", and the setter keeps y at 0.
velk::Vector3 gScreenCenterToTerrainPos;
// Empty until the hooks are installed and again after they are cleared, so read it through
// Assets(), which checks.
std::optional<AssetSystemHooks> gAssets;
// This callback and the ones below may be unset; each use tests for that first, so a call made
// before installation does nothing.
std::function<void()> gDestroyBootObject;
std::function<void()> gWorldTeardown;
std::function<velk::Camera*()> gCurrentCamera;
ForwardingHooks gForwarding;

void DestroyBootObject() {
  if (gDestroyBootObject) gDestroyBootObject();
}

// Throws instead of returning null, so callers can use the result without a check. The reference
// points into gAssets and must not be kept across a change of the hooks.
const AssetSystemHooks& Assets() {
  if (!gAssets) throw velk::StateError("the asset system has not started");
  return *gAssets;
}

// Checks the loaders once per frame and tears the game down only when none is still working. If
// they are already done, it runs through without yielding. The hooks are looked up again on every
// pass, so clearing them during the wait ends it with a StateError.
velk::Routine WaitAllAssetDone() {
  while (!Assets().isAllLoaderDone())
    co_yield velk::NextFrame{};
  GameUtility::DestroyAll();
}

std::string RecordsFolder() { return velk::Stores::PersistentFolder() + "/BattleRecord"; }

// A record named by the scripts; a name that would leave its folder is refused.
std::string RecordPath(const std::string& folder, const std::string& fileName) {
  // Reading, saving and deleting a record all build their path here, so the check comes before any
  // file is touched.
  std::optional<std::string> path = velk::ResolveInside(folder, fileName);
  if (!path) throw velk::ArgumentError("battle record name leaves its folder: " + fileName);
  return *path;
}

}  // namespace

velk::Vector3 GameUtility::GetScreenCenterToTerrainPos() {
  // The tolerance is compared with a squared length, so 1e-10 means a distance of about 0.00001. A
  // real centre that lies on the world origin also looks unset and is worked out again on each
  // call.
  if (gScreenCenterToTerrainPos.SqrMagnitude() < kZeroTolerance) {
    if (gCurrentCamera) UpdateScreenCenterToTerrainPos(gCurrentCamera());
  }
  // Still zero when no camera query is installed or the camera it returns is gone.
  return gScreenCenterToTerrainPos;
}

void GameUtility::SetScreenCenterToTerrainPos(velk::Vector3 value) {
  gScreenCenterToTerrainPos = value;
  // The height is dropped so that the stored point lies on the plane y = 0, whatever the caller
  // passed.
  gScreenCenterToTerrainPos.y = 0.0f;
}

void GameUtility::UpdateScreenCenterToTerrainPos(velk::Camera* cam) {
  // A missing or destroyed camera leaves the last stored point as it was.
  if (!cam || !cam->IsAlive()) return;
  velk::Transform* transform = cam->GetTransform();
  const float height = transform->GetLocalPosition().y;
  const float pitch = transform->GetEulerAngles().x;
  // Length of the view line from the camera down to the plane y = 0, for a camera that looks
  // downward. At height 10 and pitch 30 degrees it is 10 / 0.5 = 20. The screen centre lies on the
  // view axis, so this length also serves as the depth for the conversion below.
  const float distance = height / std::sin(pitch * kRadiansPerDegree);
  const velk::Vector2 center = GameDefine::ScreenCenter();
  SetScreenCenterToTerrainPos(cam->ScreenToWorldPoint(velk::Vector3(center.x, center.y, distance)));
}

// Back to the unset mark, so the next read works the point out from the current camera.
void GameUtility::ResetScreenCenterToTerrainPos() { gScreenCenterToTerrainPos = velk::Vector3(); }

velk::Vector2 GameUtility::ConvertWorldPosToScreenPos(velk::Camera* Cam, velk::Vector3 worldPos) {
  if (!Cam) throw velk::NullReferenceError("ConvertWorldPosToScreenPos: no camera");
  const velk::Vector3 screen = Cam->WorldToScreenPoint(worldPos);
  // The z of the screen point is dropped, so the caller cannot tell a point behind the camera from
  // one in front.
  return {screen.x, screen.y};
}

velk::Vector3 GameUtility::ConvertScreenToTerrianPos(velk::Camera* camera, velk::Vector2 screenPos,
                                                     const std::string& layer) {
  if (!camera) throw velk::NullReferenceError("ConvertScreenToTerrianPos: no camera");
  const velk::Ray ray = camera->ScreenPointToRay(velk::Vector3(screenPos.x, screenPos.y, 0.0f));
  velk::RaycastHit hit;
  // A name that is no layer (-1) tests layer 31, as the mask is built from the low five bits.
  const int mask = int(1u << (uint32_t(velk::Layers::NameToLayer(layer)) & 31u));
  // A miss returns the zero vector, which looks the same as a hit at the world origin. Use
  // RayLineToScreen where the difference matters.
  if (!velk::Physics::Raycast(ray, hit, velk::Physics::kUnlimited, mask)) return {};
  return hit.point;
}

bool GameUtility::RayLineToScreen(velk::Camera* camera, velk::Vector2 screenPos,
                                  velk::SceneObject*& castGo, velk::Vector3& point, bool checkHitY,
                                  int layerMask) {
  // Both outputs are reset before anything can throw or return, so no exit leaves the caller with
  // values from an earlier query.
  castGo = nullptr;
  point = velk::Vector3();
  if (!camera) throw velk::NullReferenceError("RayLineToScreen: no camera");
  const velk::Ray ray = camera->ScreenPointToRay(velk::Vector3(screenPos.x, screenPos.y, 0.0f));
  velk::RaycastHit hit;
  if (!velk::Physics::Raycast(ray, hit, velk::Physics::kUnlimited, layerMask)) return false;
  // With checkHitY a hit at height 0 or below counts as a miss. Only this one hit is tested;
  // nothing behind it is tried.
  if (checkHitY && hit.point.y <= 0.0f) return false;
  castGo = hit.GetSceneObject();
  point = hit.point;
  return true;
}

bool GameUtility::RayLineToScreenArrar(velk::Camera* camera, velk::Vector2 tapPos,
                                       std::vector<velk::SceneObject*>& castGo, bool checkHitY,
                                       int layerMask) {
  // Emptied first, so entries of an earlier query never mix with the new ones.
  castGo.clear();
  if (!camera) throw velk::NullReferenceError("RayLineToScreenArrar: no camera");
  const velk::Ray ray = camera->ScreenPointToRay(velk::Vector3(tapPos.x, tapPos.y, 0.0f));
  const std::vector<velk::RaycastHit> hits =
      velk::Physics::RaycastAll(ray, velk::Physics::kUnlimited, layerMask);
  if (hits.empty()) return false;
  castGo.reserve(hits.size());
  for (const velk::RaycastHit& hit : hits) {
    // A hit that fails the height test leaves a null entry instead of being dropped, so there is
    // one entry per hit. The result can be true with nothing but nulls in the list, and callers
    // must test each entry.
    const bool below = checkHitY && hit.point.y <= 0.0f;
    castGo.push_back(below ? nullptr : hit.GetSceneObject());
  }
  return true;
}

float GameUtility::ConvertHorizonFov(float fov, float aspect) {
  const float radians = fov * kRadiansPerDegree;
  // Turns a vertical angle into the horizontal one by scaling the tangent of the half angle, as
  // the angle itself does not grow in proportion to the width. Aspect is width over height: 60
  // degrees at 16:9 gives about 91.5, and aspect 1 returns the angle unchanged.
  return 2.0f * std::atan(std::tan(radians / 2.0f) * aspect) / kRadiansPerDegree;
}

velk::Vector3 GameUtility::GetScreenRandomWorldPostion(velk::Camera* camera, float distance) {
  if (!camera) throw velk::NullReferenceError("GetScreenRandomWorldPostion: no camera");
  const velk::Vector2 center = GameDefine::ScreenCenter();
  // The centre is half the screen in each direction, so doubling it gives the size in pixels: a
  // centre of 960, 540 means 1920 by 1080.
  const int width = velk::RoundToInt(center.x * 2.0f);
  const int height = velk::RoundToInt(center.y * 2.0f);
  const float x = float(velk::Random::Range(0, width));
  const float y = float(velk::Random::Range(0, height));
  // The distance is the depth in front of the camera at which the random pixel is turned into a
  // world point.
  return camera->ScreenToWorldPoint(velk::Vector3(x, y, distance));
}

void GameUtility::ControlAddtiveSceneCamera(bool visible) {
  // The message lives on the stack and is passed by address, so a listener must not keep the
  // pointer after this call.
  AdditiveSceneCameraVisible message;
  message.visible = visible;
  EventManager::Instance()->PostMessage(EEventType::ControlAdditiveSceneCam, &message);
}

velk::Vector3 GameUtility::CalBounds(velk::SceneObject* go) {
  if (!go) throw velk::NullReferenceError("CalBounds: no object");
  return GetRenderersBounds(go).Size();
}

// Collects the boxes and the sum of their centres first, then grows one box from the starting
// centre over all of them. Without renderers the result is an empty box at the world origin.
velk::Bounds GameUtility::GetRenderersBounds(velk::SceneObject* go) {
  if (!go) throw velk::NullReferenceError("GetRenderersBounds: no object");
  const std::vector<velk::Renderer*> renderers = go->GetComponentsInChildren<velk::Renderer>();
  std::vector<velk::Bounds> boxes;
  velk::Vector3 sum;
  for (velk::Renderer* renderer : renderers) {
    boxes.push_back(renderer->GetBounds());
    sum += boxes.back().center;
  }
  // At least 1, so that an object without children does not divide by zero.
  const int children = std::max(go->GetTransform()->ChildCount(), 1);
  // The starting centre stays part of the box even when it lies outside every renderer.
  velk::Bounds box(sum / float(children), velk::Vector3());
  for (const velk::Bounds& each : boxes) {
    // Adding the two opposite corners is enough to take in a whole axis-aligned box.
    box.Encapsulate(each.Min());
    box.Encapsulate(each.Max());
  }
  return box;
}

velk::Vector3 GameUtility::GetPrefabSize(velk::SceneObject* go) {
  if (!go) return {};
  // The box starts as a point at the world origin and only grows, so the size also spans the
  // origin: vertices from x = 2 to x = 3 give a width of 3.
  velk::Bounds box{velk::Vector3{}, velk::Vector3{}};
  const auto add = [&box](const velk::Mesh* mesh, const velk::Transform* node) {
    if (!mesh) return;
    // Vertices are measured in world space, so the position, rotation and scale of every node
    // above the mesh count.
    const velk::Matrix4x4 toWorld = node->GetLocalToWorldMatrix();
    for (velk::Vector3 vertex : mesh->GetVertices())
      box.Encapsulate(toWorld.MultiplyPoint3x4(vertex));
  };
  for (velk::MeshFilter* filter : go->GetComponentsInChildren<velk::MeshFilter>())
    add(filter->GetSharedMesh(), filter->GetTransform());
  // Skinned meshes are measured by their shared vertices; the current pose of the bones is not
  // applied.
  for (velk::SkinnedMeshRenderer* skinned :
       go->GetComponentsInChildren<velk::SkinnedMeshRenderer>())
    add(skinned->GetSharedMesh(), skinned->GetTransform());
  return box.Max() - box.Min();
}

velk::Transform* GameUtility::InstanceSceneObject(velk::Transform* parent,
                                                  const std::string& name) {
  velk::SceneObject* object = velk::SceneObject::Create(name);
  velk::Transform* transform = object->GetTransform();
  // Parented before the placement below, because the local values are relative to the new parent.
  transform->SetParent(parent, false);
  transform->SetLocalPosition(velk::Vector3());
  transform->SetLocalScale(velk::Vector3::One());
  // This is the world rotation: the new node ends unrotated in the world even under a turned
  // parent. The overload that copies a template sets the local rotation and so turns with its
  // parent.
  transform->SetRotation(velk::Quaternion::Identity());
  return transform;
}

velk::Transform* GameUtility::InstanceSceneObject(velk::SceneObject* go, velk::Transform* parent,
                                                  const std::string& name) {
  if (!go) throw velk::NullReferenceError("InstanceSceneObject: no template object");
  velk::SceneObject* clone = velk::SceneObject::Instantiate(*go);
  // An empty name keeps the one the copy was given on creation.
  if (!name.empty()) clone->SetName(name);
  velk::Transform* transform = clone->GetTransform();
  transform->SetParent(parent, false);
  transform->SetLocalPosition(velk::Vector3());
  transform->SetLocalScale(velk::Vector3::One());
  transform->SetLocalRotation(velk::Quaternion::Identity());
  return transform;
}

velk::SceneObject* GameUtility::CreatePrimitiveLocalObj(const std::string& name,
                                                        velk::Transform* root) {
  velk::SceneObject* object = velk::SceneObject::Create(name);
  velk::Transform* transform = object->GetTransform();
  // Without a root the object stays where Create put it, and the values below then place it in the
  // world.
  if (root) transform->SetParent(root, false);
  transform->SetLocalPosition(velk::Vector3());
  transform->SetLocalRotation(velk::Quaternion::Identity());
  transform->SetLocalScale(velk::Vector3::One());
  return object;
}

void GameUtility::DestroryAllChild(velk::Transform* root) {
  if (!root) return;
  // The children are gathered before any is destroyed, so the index loop never runs over a list
  // that is changing. Weak handles let the second loop skip a child that went away together with
  // an earlier one.
  std::vector<velk::Weak<velk::SceneObject>> children;
  for (int i = 0; i < root->ChildCount(); ++i)
    children.emplace_back(root->GetChild(i)->GetSceneObject());
  for (auto& child : children)
    if (velk::SceneObject* object = child.Get()) object->Destroy();
}

// Calls itself for each child, so the depth of the hierarchy is the depth of the recursion.
// Inactive objects are changed too, as the walk does not look at the active flag.
void GameUtility::SetAllLayer(velk::SceneObject* root, int layer) {
  if (!root) return;
  root->SetLayer(layer);
  velk::Transform* transform = root->GetTransform();
  for (int i = 0; i < transform->ChildCount(); ++i)
    SetAllLayer(transform->GetChild(i)->GetSceneObject(), layer);
}

void GameUtility::SetVisible(velk::SceneObject* go, bool bVisible) {
  if (!go) return;
  // Hiding moves the hierarchy to another layer and leaves it active. Showing puts every object on
  // layer 0, so layers that differed before are not restored.
  SetAllLayer(go, bVisible ? 0 : velk::Layers::NameToLayer(GameDefine::INVISIBLE_LAYER));
}

std::optional<std::vector<uint8_t>> GameUtility::ReadBattleRecord(const std::string& fileName) {
  return UFile::ReadFile(RecordPath(RecordsFolder(), fileName));
}

std::optional<std::vector<uint8_t>> GameUtility::ReadGuideBattleRecord(
    const std::string& fileName) {
  // Guide records come with the game's packaged files, apart from the saved records in the
  // persistent folder, and are read by a different call.
  const std::string folder = velk::Stores::PackagedFolder() + "/CG/GuideBattleLog";
  return UFile::GetTextForStreamingAssets(RecordPath(folder, fileName));
}

void GameUtility::SaveBattleRecord(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  UFile::CreateFile(RecordPath(RecordsFolder(), fileName), bytes);
}

void GameUtility::DeleBattleRecord(const std::string& fileName) {
  UFile::ClearFolder(RecordPath(RecordsFolder(), fileName));
}

void GameUtility::ClearAllBattleRecord() { UFile::ClearFolder(RecordsFolder()); }

// Counts UTF-16 units, not bytes or characters: an emoji of four UTF-8 bytes counts as 2.
// GetSubString uses the same units, so lengths and indices fit together.
int GameUtility::GetStringLength(const std::string& value) { return int(velk::Utf16Length(value)); }

std::string GameUtility::GetSubString(const std::string& content, int startIndex, int length) {
  // Tested before the casts below, which would turn -1 into a huge unsigned value.
  if (startIndex < 0 || length < 0)
    throw velk::IndexError("GetSubString: negative index or length");
  return velk::Utf16Substring(content, size_t(startIndex), size_t(length));
}

bool GameUtility::IsLetterOrDigit(const std::string& str) {
  if (str.empty()) return false;
  // No increment here: NextCodePoint moves i past the character it reads, so text beyond ASCII is
  // tested by whole characters.
  for (size_t i = 0; i < str.size();)
    if (!velk::IsLetterOrDigit(velk::NextCodePoint(str, i))) return false;
  return true;
}

void GameUtility::SetAssetSystemHooks(AssetSystemHooks hooks) { gAssets = std::move(hooks); }

void GameUtility::SetForwardingHooks(ForwardingHooks hooks) { gForwarding = std::move(hooks); }

void GameUtility::SetShadowProxyEnable(bool enable) {
  if (gForwarding.enableShadowLowFrequency) gForwarding.enableShadowLowFrequency(enable);
}

void GameUtility::UpdateProxyShadow() {
  if (gForwarding.forceUpdateShadowProxy) gForwarding.forceUpdateShadowProxy(true);
}

void GameUtility::UseHighFrameRate(bool enable, bool isForce) {
  if (gForwarding.useHighFrameRate) gForwarding.useHighFrameRate(enable, isForce);
}

// Run by DestroyAll only; FixGameToLogin does not call it. An empty function removes the callback.
void GameUtility::SetWorldTeardown(std::function<void()> destroy) {
  gWorldTeardown = std::move(destroy);
}

void GameUtility::SetCurrentCameraQuery(std::function<velk::Camera*()> query) {
  gCurrentCamera = std::move(query);
}

void GameUtility::SetBootObjectTeardown(std::function<void()> destroy) {
  gDestroyBootObject = std::move(destroy);
}

// From here on, any method that goes through Assets() throws until new hooks are installed.
void GameUtility::ClearAssetSystemHooks() { gAssets.reset(); }

// Only starts the wait and returns at once; the teardown follows when the loaders are done.
void GameUtility::BackGameToLogin() { TaskManager::CreateTask(WaitAllAssetDone()); }

// The order matters: the world and the boot object go while the resource manager still exists, and
// the start scene is requested last, when the old state is gone. Without asset hooks this throws
// before the scene change.
void GameUtility::DestroyAll() {
  TaskManager::DestroyHost();
  Loom::Current();
  Loom::DestroyCurrent();
  if (gWorldTeardown) gWorldTeardown();
  DestroyBootObject();
  Assets().destroyResManager();
  GameSceneManager::Instance()->ChangeMainScene("Start", true, nullptr);
}

// Unlike BackGameToLogin, this does not wait for the loaders and leaves the world teardown out.
void GameUtility::FixGameToLogin() {
  TaskManager::DestroyHost();
  Loom::Current();
  Loom::DestroyCurrent();
  DestroyBootObject();
  Assets().destroyResManager();
  // Set after the resource manager is destroyed and before the start scene is requested.
  Assets().setClearAbAndDirty();
  GameSceneManager::Instance()->ChangeMainScene("Start", true, nullptr);
}

void GameUtility::ChangeSceneManager(int) {}

void GameUtility::ClearCacheAb() {
  // Posted before the sandbox is cleared; keep this order for listeners that still need its files.
  EventManager::Instance()->PostMessage(EEventType::OnFixApp);
  Assets().clearSandbox();
}

bool GameUtility::CheckAssetExist(const std::string& assetName, const std::string& postfix) {
  const std::string path = std::string(GameDefine::PREFAB_PATH) + assetName;
  // In bundle mode the whole path is lower-cased and the postfix is left out. Otherwise case is
  // kept and the postfix added: "UI/Main" with ".prefab" is looked up as "ui/main" or
  // "UI/Main.prefab", each behind the prefab path.
  if (Assets().isBundleMode()) return Assets().checkAssetExist(UString::ToLowerFast(path));
  return Assets().checkAssetExist(path + postfix);
}

bool GameUtility::CheckAssetPathExist(const std::string& assetPath) {
  // Outside bundle mode the answer is true without a look at the path, so true does not prove that
  // the asset exists there.
  if (!Assets().isBundleMode()) return true;
  return Assets().checkAssetExist(UString::ToLowerFast(assetPath));
}

ResDefine::ResQuality GameUtility::GetGameResQuality() { return Assets().resQuality(); }

bool GameUtility::IsLoadAbModel() { return Assets().isBundleMode(); }

velk::AnimationState* GameUtility::GetAnimationState(velk::Animation* ani,
                                                     const std::string& stateName) {
  return ani ? ani->GetState(stateName) : nullptr;
}
