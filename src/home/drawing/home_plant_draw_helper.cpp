/*
 * Draws home plants as instanced meshes, type by type, with animation clips passed as per-instance
 * frame ranges. `OnCreate` reads each type's mesh, materials and clips from its template;
 * `SetPlantInfo` then stores the type's plants, and `UpdatePlantInfo` changes chosen ones and
 * starts their clips. The per-slot arrays run parallel to the plant list, and `UploadMPBData`
 * packs the playing slots into the upload arrays that `Update` draws. A change to a slot therefore
 * shows only after `UploadMPBData` has run.
 */
#include "home/drawing/home_plant_draw_helper.h"

#include <string>

#include "common/camera/camera_manager.h"
#include "engine/anim/template_instance.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/renderer.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/drawing/home_layers.h"
#include "ui/kit/ui_helper.h"
#include "world/troops/bake/sprite_baker_anim_controller.h"

namespace {

constexpr const char* kBaseModel = "BaseModel";
constexpr const char* kShadow = "Shadow";
constexpr size_t kRoom = 128;

// Space for 128 plants up front spares early reallocation; longer lists still grow the vectors.
void Reserve(PlantDrawData& data) {
  for (auto* list : {&data.frameCounts, &data.startFrames, &data.beginTimes, &data.speeds,
                     &data.currAnimTimes, &data.uploadFrameCounts, &data.uploadStartFrames,
                     &data.uploadBeginTimes, &data.uploadSpeeds, &data.uploadAplhaScale}) {
    list->reserve(kRoom);
  }
  data.matrixs.reserve(kRoom);
  data.animTypes.reserve(kRoom);
  data.uploadMatrixs.reserve(kRoom);
}

/// The draw data read off a template object; throws when it lacks "BaseModel" or "Shadow".
PlantDrawData FromObject(velk::SceneObject& plant, int32_t plantType) {
  PlantDrawData data;
  velk::Transform* base = Velk::UI::UIHelper::FindChild(kBaseModel, plant.GetTransform());
  // "Shadow" is searched for below "BaseModel", not below the template's root.
  velk::Transform* shadow = base ? Velk::UI::UIHelper::FindChild(kShadow, base) : nullptr;
  if (!base || !shadow) {
    throw velk::ArgumentError("plant type " + std::to_string(plantType) + ": its template has no " +
                              (base ? "\"Shadow\"" : "\"BaseModel\""));
  }
  velk::SceneObject* object = base->GetSceneObject();
  if (auto* filter = object->GetComponent<velk::MeshFilter>())
    data.mesh = velk::Ref<velk::Mesh>(filter->GetSharedMesh());
  if (auto* renderer = object->GetComponent<velk::MeshRenderer>())
    data.material = velk::Ref<velk::Material>(renderer->GetSharedMaterial());
  // Without a controller the clip table stays empty, and starting a clip for this type fails the
  // index check in `SetPlantAnim`.
  if (auto* controller = object->GetComponent<SpriteBakerAnimController>())
    data.animController = controller->AnimFrameInfo;
  // Just the material is taken from the shadow object; `Update` draws it with the body's mesh.
  if (auto* renderer = shadow->GetSceneObject()->GetComponent<velk::MeshRenderer>())
    data.shadowMaterial = velk::Ref<velk::Material>(renderer->GetSharedMaterial());
  data.mpb = velk::MakeRef<velk::MaterialPropertyBlock>();
  Reserve(data);
  return data;
}

/// The draw data of a template: an object of the scene, read as it stands, or a prefab or model,
/// read off a throw-away copy.
PlantDrawData FromTemplate(velk::Object* plantGO, int32_t plantType) {
  // An object of the scene belongs to the scene, so it is read directly and not destroyed.
  if (auto* object = velk::Cast<velk::SceneObject>(plantGO)) return FromObject(*object, plantType);
  velk::SceneObject* instance = velk::InstantiateTemplate(plantGO);
  if (!instance) {
    throw velk::ArgumentError("plant type " + std::to_string(plantType) +
                              ": its template is neither an object nor an object template");
  }
  // The destructor removes the copy on every way out, including when `FromObject` throws.
  struct Discard {
    velk::SceneObject* instance;
    ~Discard() { instance->Destroy(); }
  } discard{instance};
  return FromObject(*instance, plantType);
}

}  // namespace

HomePlantDrawHelper::HomePlantDrawHelper() {
  // Each state names the clip to start with and the one that follows it: state 2 plays Born and
  // then Idle, state 3 Win and then IdleA. State 1 has no clip, so its plants are not drawn.
  stateToAnimType.emplace(1, PlantAnimInfo(AnimType::None, AnimType::None));
  stateToAnimType.emplace(2, PlantAnimInfo(AnimType::Born, AnimType::Idle));
  stateToAnimType.emplace(3, PlantAnimInfo(AnimType::Win, AnimType::IdleA));
}

void HomePlantDrawHelper::OnCreate() {
  for (const PlantResInfo& entry : plantResList) {
    // Entries without a type or a template are skipped, so 0 cannot serve as a plant type.
    if (entry.plantType == 0 || !entry.plantGO) continue;
    if (allDrawData.contains(entry.plantType)) {
      throw velk::ArgumentError("plant type " + std::to_string(entry.plantType) +
                                " is listed twice");
    }
    allDrawData.emplace(entry.plantType, FromTemplate(entry.plantGO.Get(), entry.plantType));
    // `Update` walks this list, which keeps the drawing in the order of the scene's list.
    _typeOrder.push_back(entry.plantType);
  }
  _layer = home_layers::HomeDefault();
}

const PlantDrawData* HomePlantDrawHelper::DrawDataOf(int32_t plantType) const {
  auto found = allDrawData.find(plantType);
  return found == allDrawData.end() ? nullptr : &found->second;
}

// Also serves as the validity test for states: callers that ignore the result want the throw.
const PlantAnimInfo& HomePlantDrawHelper::AnimOf(int32_t state) const {
  auto found = stateToAnimType.find(state);
  if (found == stateToAnimType.end())
    throw velk::ArgumentError("plant state " + std::to_string(state) + " is not 1, 2 or 3");
  return found->second;
}

velk::Matrix4x4 HomePlantDrawHelper::PlantMatrix(const PlantInfo& plant) const {
  const velk::Vector3 origin = GetTransform()->GetPosition();
  // Plant x and z are offsets from this object: with the object at x = 10, a plant at 2.5 stands
  // at 12.5. The object's own height, rotation and scale play no part.
  return velk::Matrix4x4::TRS(velk::Vector3(origin.x + plant.x, kPlantHeight, origin.z + plant.z),
                              velk::Quaternion::Euler(0.0f, plant.rotate, 0.0f),
                              velk::Vector3::One());
}

void HomePlantDrawHelper::SetPlantInfo(int32_t plantType, const std::vector<PlantInfo>& plantInfos,
                                       const std::vector<velk::Vector2>& viewAreas) {
  ConvertData(plantType, plantInfos, viewAreas);
}

void HomePlantDrawHelper::ConvertData(int32_t plantType, const std::vector<PlantInfo>& plantInfos,
                                      const std::vector<velk::Vector2>& viewAreas) {
  // The first list for a type stays; later calls are ignored until `Clear`.
  if (allPlantInfo.contains(plantType)) return;
  auto found = allDrawData.find(plantType);
  if (found == allDrawData.end()) return;
  if (viewAreas.size() < 2) {
    throw velk::ArgumentError("SetPlantInfo: the view areas need a corner and a size");
  }
  // Every state is checked before anything is kept, so a refused list leaves the type as it was.
  for (const PlantInfo& plant : plantInfos) {
    if (plant.state != kStateHidden) AnimOf(plant.state);
  }
  allPlantInfo[plantType] = plantInfos;
  PlantDrawData& data = found->second;
  // The first entry is the corner and the second the size, not the opposite corner.
  data.viewRect = velk::Rect(viewAreas[0].x, viewAreas[0].y, viewAreas[1].x, viewAreas[1].y);
  data.matrixs.assign(plantInfos.size(), velk::Matrix4x4());
  data.frameCounts.assign(plantInfos.size(), 0.0f);
  data.startFrames.assign(plantInfos.size(), 0.0f);
  data.beginTimes.assign(plantInfos.size(), 0.0f);
  data.speeds.assign(plantInfos.size(), 1.0f);
  data.currAnimTimes.assign(plantInfos.size(), 0.0f);
  // No slot plays yet, so the upload below leaves the type's lists empty and nothing is drawn
  // until `UpdatePlantInfo` starts a clip.
  data.animTypes.assign(plantInfos.size(), PlantDrawData::kNotPlaying);
  UploadMPBData(plantType);
}

void HomePlantDrawHelper::UpdatePlantInfo(int32_t plantType, const std::vector<int32_t>& keys,
                                          const std::vector<PlantInfo>& plantInfos) {
  if (keys.empty()) return;
  auto found = allDrawData.find(plantType);
  if (found == allDrawData.end()) return;
  auto plants = allPlantInfo.find(plantType);
  if (plants == allPlantInfo.end()) {
    throw velk::StateError("UpdatePlantInfo: plant type " + std::to_string(plantType) +
                           " has no plants; SetPlantInfo comes first");
  }
  // `plantInfos[i]` belongs to `keys[i]`; surplus plants are ignored.
  if (plantInfos.size() < keys.size())
    throw velk::ArgumentError("UpdatePlantInfo: fewer plants than keys");
  PlantDrawData& data = found->second;
  std::vector<PlantInfo>& list = plants->second;
  // Keys and states are checked first: a bad one changes nothing.
  for (size_t i = 0; i < keys.size(); ++i) {
    velk::CheckIndex(keys[i], list.size(), "plant key");
    AnimOf(plantInfos[i].state);
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    const size_t slot = size_t(keys[i]);
    list[slot] = plantInfos[i];
    // Restarts the clip even when the state is unchanged. If a key occurs twice, the later entry
    // wins.
    SetPlantAnim(slot, AnimOf(list[slot].state).currAnimType, false, data, list[slot]);
  }
  // One rebuild serves the whole batch.
  UploadMPBData(plantType);
}

void HomePlantDrawHelper::SetPlantAnim(size_t slot, AnimType animType, bool followUp,
                                       PlantDrawData& data, const PlantInfo& plant) {
  data.currAnimTimes[slot] = 0.0f;
  if (animType == AnimType::None) {
    data.frameCounts[slot] = 0.0f;
    data.startFrames[slot] = 0.0f;
    data.beginTimes[slot] = 0.0f;
    data.animTypes[slot] = PlantDrawData::kNotPlaying;
    // Such a slot is left out of the upload anyway, so the zero matrix is never drawn.
    data.matrixs[slot] = velk::Matrix4x4::Zero();
    return;
  }
  // The enum value is itself the index into the template's clip table.
  const int clipIndex = static_cast<int>(animType);
  velk::CheckIndex(clipIndex, data.animController.size(), "plant clip");
  const AnimationFrameInfo& clip = data.animController[size_t(clipIndex)];
  data.frameCounts[slot] = float(clip.FrameCount);
  data.startFrames[slot] = float(clip.StartFrame);
  data.beginTimes[slot] = velk::Time::GameTime();
  // `CheckNextAnim` advances first clips alone, so a follow-up stays until the next
  // `UpdatePlantInfo` for that plant.
  data.animTypes[slot] = followUp ? PlantDrawData::kFollowUp : PlantDrawData::kFirst;
  data.matrixs[slot] = PlantMatrix(plant);
}

void HomePlantDrawHelper::UploadMPBData(int32_t plantType) {
  // Throws for an unknown type, so callers look the type up first.
  PlantDrawData& data = allDrawData.at(plantType);
  ++_listBuilds;
  data.uploadMatrixs.clear();
  data.uploadFrameCounts.clear();
  data.uploadStartFrames.clear();
  data.uploadBeginTimes.clear();
  data.uploadSpeeds.clear();
  data.uploadAplhaScale.clear();
  for (size_t i = 0; i < data.animTypes.size(); ++i) {
    // Skipping closes the gaps: if slots 0 and 2 of three are playing, they become instances 0 and
    // 1. All upload lists grow together, so one index means the same plant in each.
    if (data.animTypes[i] == PlantDrawData::kNotPlaying) continue;
    data.uploadMatrixs.push_back(data.matrixs[i]);
    data.uploadFrameCounts.push_back(data.frameCounts[i]);
    data.uploadStartFrames.push_back(data.startFrames[i]);
    data.uploadBeginTimes.push_back(data.beginTimes[i]);
    data.uploadSpeeds.push_back(data.speeds[i]);
    data.uploadAplhaScale.push_back(1.0f);
  }
  // The block keeps its old values here, which does no harm as `Update` does not draw a type with
  // no matrices.
  if (data.uploadMatrixs.empty()) return;
  velk::MaterialPropertyBlock& block = *data.mpb;
  block.Clear();
  block.SetFloatArray("_FrameCount", data.uploadFrameCounts);
  block.SetFloatArray("_StartFrame", data.uploadStartFrames);
  block.SetFloatArray("_BeginTime", data.uploadBeginTimes);
  block.SetFloatArray("_Speed", data.uploadSpeeds);
  block.SetFloatArray("_AlphaScale", data.uploadAplhaScale);
}

bool HomePlantDrawHelper::CheckInCameraArea(const PlantDrawData& data) const {
  const CameraManager* cameras = CameraManager::TryInstance();
  // Without a camera manager the plants count as in view.
  return !cameras || cameras->IsRectInViewRect(data.viewRect);
}

void HomePlantDrawHelper::CheckNextAnim(int32_t plantType, PlantDrawData& data,
                                        const std::vector<PlantInfo>& plants) {
  const float dt = velk::Time::DeltaTime();
  bool changed = false;
  for (size_t i = 0; i < data.animTypes.size(); ++i) {
    if (data.animTypes[i] != PlantDrawData::kFirst) continue;
    const float t = data.currAnimTimes[i];
    const float d = data.frameCounts[i] / kClipFramesPerSecond;
    // True in the frame that reaches the clip's end: with d = 1.0, t = 0.95 and dt = 0.1, the end
    // lies within 0.95 to 1.05 and the follow-up starts now. Otherwise t + dt is stored, which for
    // a running clip is still below d, so even a long frame cannot jump past the end.
    if (t < d && d <= t + dt) {
      SetPlantAnim(i, AnimOf(plants[i].state).nextAnimType, true, data, plants[i]);
      changed = true;
    } else {
      data.currAnimTimes[i] = t + dt;
    }
  }
  // Done once after the loop, however many plants switched.
  if (changed) UploadMPBData(plantType);
}

void HomePlantDrawHelper::Update() {
  if (allPlantInfo.empty()) return;
  for (int32_t type : _typeOrder) {
    PlantDrawData& data = allDrawData.at(type);
    auto plants = allPlantInfo.find(type);
    if (data.uploadMatrixs.empty() || plants == allPlantInfo.end()) continue;
    // Comes before the view test, so clips move on while the plants are off screen.
    CheckNextAnim(type, data, plants->second);
    // The matrices are tested again because the step above may have rebuilt the lists.
    if (!CheckInCameraArea(data) || data.uploadMatrixs.empty()) continue;
    velk::Graphics::DrawMeshInstanced(data.mesh.Get(), 0, data.material.Get(), data.uploadMatrixs,
                                      data.mpb.Get(), false, false, _layer);
    // The shadow shares the body's matrices and property block, which keeps it on the same
    // animation frame.
    velk::Graphics::DrawMeshInstanced(data.mesh.Get(), 0, data.shadowMaterial.Get(),
                                      data.uploadMatrixs, data.mpb.Get(), false, false, _layer);
  }
}

// The draw data keeps its old upload lists, but `Update` skips types without plants, and the next
// `SetPlantInfo` resets every slot.
void HomePlantDrawHelper::Clear() { allPlantInfo.clear(); }
