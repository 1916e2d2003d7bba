/*
 * Turns four asset paths supplied by the scripts into one indirect instanced draw. `OnCreate`
 * gathers the paths, `LoadRes` starts the loads, and their callbacks fill in the mesh, material
 * and data textures. `Update` waits until `IsValid` holds, builds the GPU buffers once through
 * `InitData`, then hands over to `Render`. There the grass positions come from the kernel or from
 * a CPU list, and both routes leave their instance count in the second word of the argument
 * buffer. `DestroyHelper` drops everything loaded and raises the load epoch, so callbacks still
 * under way are ignored.
 */
#include "home/drawing/home_grass_draw_helper.h"

#include <algorithm>
#include <span>

#include "assets/facade/res_manager.h"
#include "common/camera/camera_manager.h"
#include "core/logging/logger.h"
#include "engine/anim/template_instance.h"
#include "engine/content/data_asset.h"
#include "engine/content/texture_asset.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/device.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_object.h"
#include "home/drawing/home_layers.h"
#include "script/lua_manager.h"

namespace {

constexpr const char* kDataMissing = "草数据缺失";
constexpr const char* kVisibleBufferName = "posVisibleBuffer";
constexpr float kBoundsSize = 100000.0f;
/// A data texel grows grass from this much red up.
constexpr float kGrowsFrom = 0.5f;

// Indexed by `Slot` in `OnCreate`, so the order must stay that of the enum.
constexpr std::array<const char*, 4> kPathGetters = {
    "GlobalConfig.GetGrassPrefabPath", "GlobalConfig.GetGrassDataTextPathLod0",
    "GlobalConfig.GetGrassDataTextPathLod1", "GlobalConfig.GetGrassDataTextPathLod2"};

// Without a script manager the path is empty, which `IsDataValid` counts as missing data.
std::string ScriptPath(const char* getter) {
  LuaManager* lua = LuaManager::TryInstance();
  return lua ? lua->CallLuaStringFunc(getter, {}) : std::string();
}

/// The grass data as a texture whose texels stay readable, rows bottom first: a picture of the
/// content is copied, a texture is taken as it is; null for anything else.
velk::Ref<velk::Texture2D> TextureOf(velk::Object* loaded) {
  // A data asset is unwrapped first, so that its value goes through the same two tests below as a
  // direct load.
  if (auto* data = velk::Cast<velk::DataAsset>(loaded)) loaded = data->GetValue();
  if (auto* texture = dynamic_cast<velk::Texture2D*>(loaded))
    return velk::Ref<velk::Texture2D>(texture);
  auto* picture = velk::Cast<velk::TextureAsset>(loaded);
  // The null returned here makes `OnLoaded` mark the slot as failed.
  if (!picture || picture->GetWidth() == 0 || picture->GetHeight() == 0) return {};
  // Four bytes a texel; the copy below relies on the picture holding width * height * 4 bytes.
  const size_t row = size_t(picture->GetWidth()) * 4;
  const std::span<const uint8_t> top = picture->Pixels();
  std::vector<uint8_t> bottomFirst(top.size());
  for (size_t y = 0; y < picture->GetHeight(); ++y) {
    // Mirrors the row order: in a picture 4 rows high, y = 0 reads row 3 and y = 3 reads row 0.
    const size_t from = (picture->GetHeight() - 1 - y) * row;
    std::copy_n(top.begin() + long(from), row, bottomFirst.begin() + long(y * row));
  }
  auto texture =
      velk::MakeRef<velk::Texture2D>(int(picture->GetWidth()), int(picture->GetHeight()));
  texture->LoadRawData(bottomFirst);
  texture->Apply();
  return texture;
}

/// A device below the compute shader level runs no kernels, whatever it reports.
bool DeviceHasCompute() {
  const velk::GraphicsDevice* device = velk::GraphicsDevice::Current();
  // With no device at all, compute is assumed; `DeviceShaderLevel` answers in the same spirit.
  if (!device) return true;
  const velk::GpuCapabilities& caps = device->Capabilities();
  return caps.compute && caps.shaderLevel >= HomeGrassDrawHelper::kComputeShaderLevel;
}

int DeviceShaderLevel() {
  const velk::GraphicsDevice* device = velk::GraphicsDevice::Current();
  return device ? device->Capabilities().shaderLevel : HomeGrassDrawHelper::kComputeShaderLevel;
}

}  // namespace

HomeGrassDrawHelper::HomeGrassDrawHelper()
    : _bounds(velk::Vector3(), velk::Vector3(kBoundsSize, kBoundsSize, kBoundsSize)) {}

void HomeGrassDrawHelper::OnCreate() {
  GrassPrefabPath = ScriptPath(kPathGetters[kTemplate]);
  GrassDataTexturePathLOD0 = ScriptPath(kPathGetters[kLod0]);
  GrassDataTexturePathLOD1 = ScriptPath(kPathGetters[kLod1]);
  GrassDataTexturePathLOD2 = ScriptPath(kPathGetters[kLod2]);
  if (!IsDataValid()) {
    Logger::LogError(kDataMissing);
    return;
  }
  // A weaker device loads on its first visible frame and draws unculled, on the same layer.
  _layer = home_layers::HomeDefault();
  if (DeviceShaderLevel() >= kComputeShaderLevel) LoadRes();
}

// Not a pure test: it also looks up the culling program by name, and `Update` loads nothing while
// `CShader` is null. A program set in the scene takes precedence over the name.
bool HomeGrassDrawHelper::IsDataValid() {
  if (!CShader && !CShaderName.empty())
    CShader = velk::Ref<velk::ComputeShader>(velk::ComputeShader::Find(CShaderName));
  return !GrassPrefabPath.empty() && !GrassDataTexturePathLOD0.empty() &&
         !GrassDataTexturePathLOD1.empty() && !GrassDataTexturePathLOD2.empty() && CShader;
}

// May be called every frame while assets are outstanding, since `LoadSlot` passes over slots that
// have already been started.
void HomeGrassDrawHelper::LoadRes() {
  for (int slot = 0; slot < kSlots; ++slot)
    LoadSlot(slot);
}

void HomeGrassDrawHelper::LoadSlot(int slot) {
  // One load at a time for each asset, and none again after it failed: a missing asset would
  // otherwise take a new load and reference every frame for ever.
  if (_loads[size_t(slot)] != Load::None) return;
  const std::array<const std::string*, kSlots> paths = {&GrassPrefabPath, &GrassDataTexturePathLOD0,
                                                        &GrassDataTexturePathLOD1,
                                                        &GrassDataTexturePathLOD2};
  // Set before the request, so that a callback running inside the call would not have its result
  // overwritten with Pending.
  _loads[size_t(slot)] = Load::Pending;
  ++_loadsIssued;
  using Loaded = ResManager::LoadCallback;
  velk::Ref<Velk::Res::AssetReference> reference = ResManager::Instance()->AsyncLoadAsset(
      *paths[size_t(slot)],
      Loaded::Closure(this, [this, slot, epoch = _loadEpoch](velk::Object* loaded) {
        // A load that `Destroy` outlived delivers into nothing.
        if (epoch == _loadEpoch) OnLoaded(slot, loaded);
      }));
  // Held until `DestroyHelper` releases it.
  if (reference) _assetReferences.push_back(std::move(reference));
}

void HomeGrassDrawHelper::OnLoaded(int slot, velk::Object* loaded) {
  bool ok = false;
  if (slot == kTemplate) {
    if (loaded && velk::IsTemplateAsset(loaded)) {
      // The shared mesh and material are read off a throw-away instance of the template.
      if (velk::SceneObject* instance = velk::InstantiateTemplate(loaded)) {
        if (auto* filter = instance->GetComponentInChildren<velk::MeshFilter>(true))
          _mesh = velk::Ref<velk::Mesh>(filter->GetSharedMesh());
        if (auto* renderer = instance->GetComponentInChildren<velk::MeshRenderer>(true))
          _material = velk::Ref<velk::Material>(renderer->GetSharedMaterial());
        // The mesh and material are held by their own references by now, so they outlast the
        // instance.
        instance->Destroy();
      }
    }
    // A template that yields only one of the two counts as failed.
    ok = _mesh && _material;
  } else {
    // Ordered like the enum: `kLod2` is 3 and `kLod0` is 1, so slot 3 lands on index 2.
    velk::Ref<velk::Texture2D>* textures[] = {&_grassDataTexture2DLOD0, &_grassDataTexture2DLOD1,
                                              &_grassDataTexture2DLOD2};
    *textures[slot - kLod0] = TextureOf(loaded);
    ok = bool(*textures[slot - kLod0]);
  }
  // Either result is final until `DestroyHelper` clears the states.
  _loads[size_t(slot)] = ok ? Load::Done : Load::Failed;
  if (!ok) {
    const std::array<const std::string*, kSlots> paths = {
        &GrassPrefabPath, &GrassDataTexturePathLOD0, &GrassDataTexturePathLOD1,
        &GrassDataTexturePathLOD2};
    Logger::LogError("HomeGrassDrawHelper: cannot load " + *paths[size_t(slot)]);
  }
}

// All three detail levels are required though one is drawn at a time, so `SetLOD` can switch
// without waiting for a load.
bool HomeGrassDrawHelper::IsValid() const {
  return _mesh && _material && CShader && _grassDataTexture2DLOD0 && _grassDataTexture2DLOD1 &&
         _grassDataTexture2DLOD2;
}

velk::Texture2D* HomeGrassDrawHelper::grassDataTexture2D() const {
  switch (_currLod) {
    case 1:
      return _grassDataTexture2DLOD1.Get();
    case 2:
      return _grassDataTexture2DLOD2.Get();
    default:
      return _grassDataTexture2DLOD0.Get();
  }
}

void HomeGrassDrawHelper::SetHomeConfig(float minX, float minZ, float maxX, float maxZ,
                                        float homeTileW, float homeTileH) {
  // Packed as x = minX, y = minZ, z = maxX, w = maxZ; `FillUnculled` depends on this order.
  _homeArea = velk::Vector4(minX, minZ, maxX, maxZ);
  _homeTileSize = velk::Vector2(homeTileW, homeTileH);
  // The CPU list holds positions worked out from the old area, so it has to be made again. The
  // kernel is given the area every frame and needs no such step.
  _unculledFrom.Reset();
}

void HomeGrassDrawHelper::SetVisible(bool visible) { _visible = visible; }

// Nothing needs resetting: the kernel is handed the current texture each frame, and `FillUnculled`
// notices that the texture differs.
void HomeGrassDrawHelper::SetLOD(int32_t lod) { _currLod = lod; }

void HomeGrassDrawHelper::Update() {
  // Hiding also holds back the first loads and the buffer setup, while loads already issued still
  // complete.
  if (!_visible) return;
  if (!IsValid()) {
    if (CShader) LoadRes();
    return;
  }
  if (!_initialized) InitData();
  // `InitData` may have refused the capacity, in which case there are no buffers to draw from.
  if (!_initialized) return;
  CameraManager* cameras = CameraManager::TryInstance();
  // `DoCulling` uses the current camera without a check of its own and relies on this one. A
  // missing kernel stops the unculled route as well.
  if (_csCullingID != -1 && cameras && cameras->GetCurCameraEnum() == CamEnum::Home &&
      cameras->GetCurCamera()) {
    Render();
  }
}

void HomeGrassDrawHelper::InitData() {
  if (MaxCount < 1) {
    if (!_refusedCount) {
      Logger::LogError("HomeGrassDrawHelper: MaxCount " + std::to_string(MaxCount) +
                       " cannot hold any grass; set it in the scene");
    }
    // `InitData` is tried again every visible frame, so the flag keeps the error to one line; a
    // valid `MaxCount` set later is still picked up.
    _refusedCount = true;
    return;
  }
  // For example, a `MaxCount` of 2000000 is cut to 1048576.
  const int capacity = std::min<int>(MaxCount, kMaxInstances);
  const velk::SubMeshDescriptor blade = _mesh->GetSubMesh(0);
  // The standard indexed indirect layout: index count, instance count, first index, base vertex,
  // first instance. The instance count at index 1 is a placeholder that both routes overwrite
  // before the draw.
  m_Args = {uint32_t(blade.indexCount), uint32_t(capacity), uint32_t(blade.indexStart),
            uint32_t(blade.baseVertex), 0u};
  _bufferWithArgs = velk::MakeRef<velk::GraphicsBuffer>(velk::GraphicsBuffer::IndirectArguments,
                                                        int(m_Args.size()), 4);
  _bufferWithArgs->SetData(std::span<const uint32_t>(m_Args));
  _posVisibleBuffer =
      velk::MakeRef<velk::GraphicsBuffer>(velk::GraphicsBuffer::Append, capacity, kInstanceStride);
  _csCullingID = CShader->FindKernel(kKernelName);
  if (_csCullingID != -1)
    CShader->SetBuffer(_csCullingID, kVisibleBufferName, _posVisibleBuffer.Get());
  _materialPropertyBlock = velk::MakeRef<velk::MaterialPropertyBlock>();
  _hasCompute = DeviceHasCompute();
  if (!_hasCompute && !_toldUnculled) {
    Logger::LogWarning("HomeGrassDrawHelper: the device has no compute: the grass is unculled");
    // Not cleared by `DestroyHelper`, so building the buffers again does not repeat the warning.
    _toldUnculled = true;
  }
  _initialized = true;
}

void HomeGrassDrawHelper::Render() {
  // Either branch has to come before the draw, as it fills both the position buffer and the
  // instance count.
  if (_hasCompute) {
    DoCulling();
  } else {
    FillUnculled();
  }
  _materialPropertyBlock->Clear();
  // By id: a name this long would be copied to be looked up, every frame.
  static const int kVisibleBufferId = velk::PropertyToID(kVisibleBufferName);
  _materialPropertyBlock->Values().SetBuffer(kVisibleBufferId, _posVisibleBuffer.Get());
  velk::Graphics::DrawMeshInstancedIndirect(_mesh.Get(), 0, _material.Get(), _bufferWithArgs.Get(),
                                            0, _materialPropertyBlock.Get(), false, false, _layer);
}

void HomeGrassDrawHelper::DoCulling() {
  velk::Texture2D* data = grassDataTexture2D();
  velk::Camera* camera = CameraManager::Instance()->GetCurCamera();
  velk::ComputeShader* shader = CShader.Get();
  // Appending continues from the counter, so without this reset the records of earlier frames
  // would pile up.
  _posVisibleBuffer->SetCounterValue(0);
  shader->SetTexture(_csCullingID, "grassMaskTexute", data);
  // View first, then projection, takes a world position to clip space.
  shader->SetMatrix("matrix_VP",
                    velk::Camera::GpuProjectionMatrix(camera->GetProjectionMatrix(), false) *
                        camera->GetWorldToCameraMatrix());
  shader->SetVector("homeArea", _homeArea);
  shader->SetVector("homeTileSize", velk::Vector4(_homeTileSize.x, _homeTileSize.y, 0, 0));
  shader->SetVector("textureSize",
                    velk::Vector4(float(data->Width()), float(data->Height()), 0, 0));
  // The kernel gives back a slot past the end, so the count never passes the buffer.
  shader->SetInt("maxCount", _posVisibleBuffer->Count());
  // Whole groups only: a texture 130 texels wide gives 16 groups, which cover 128 columns.
  shader->Dispatch(_csCullingID, data->Width() / kGroupSize, data->Height() / kGroupSize, 1);
  // Byte offset 4 is `m_Args[1]`, the instance count. The copy stays on the GPU, so the CPU's
  // `m_Args` does not show the culled number.
  velk::GraphicsBuffer::CopyCount(_posVisibleBuffer.Get(), _bufferWithArgs.Get(), 4);
}

void HomeGrassDrawHelper::FillUnculled() {
  velk::Texture2D* data = grassDataTexture2D();
  // The list depends on the texture and the home area alone, so it is kept until the texture
  // changes or `SetHomeConfig` resets the marker.
  if (_unculledFrom.Get() == data) return;
  _unculledFrom = data;
  _unculled.clear();
  // Rounded down to whole groups to cover the same texels as the dispatch: 130 becomes 128.
  const int width = data->Width() / kGroupSize * kGroupSize;
  const int height = data->Height() / kGroupSize * kGroupSize;
  // Divided by the full width, not the rounded one, so texels keep their true place. With x from 0
  // to 256 and 128 texels a cell is 2 wide, and texel 3 has its centre at 7.
  const float cellX = (_homeArea.z - _homeArea.x) / float(data->Width());
  const float cellZ = (_homeArea.w - _homeArea.y) / float(data->Height());
  // Once the buffer is full the scan stops, so the rows nearest minZ are the ones kept.
  for (int j = 0; j < height && int(_unculled.size()) < _posVisibleBuffer->Count(); ++j) {
    for (int i = 0; i < width && int(_unculled.size()) < _posVisibleBuffer->Count(); ++i) {
      if (data->GetPixel(i, j).r < kGrowsFrom) continue;
      _unculled.emplace_back(_homeArea.x + (float(i) + 0.5f) * cellX,
                             _homeArea.y + (float(j) + 0.5f) * cellZ);
    }
  }
  // An empty list needs no upload, because the count of 0 written below draws nothing.
  if (!_unculled.empty()) _posVisibleBuffer->SetData(std::span<const velk::Vector2>(_unculled));
  m_Args[1] = uint32_t(_unculled.size());
  _bufferWithArgs->SetData(std::span<const uint32_t>(m_Args));
}

void HomeGrassDrawHelper::ReleaseBuffers() {
  if (_bufferWithArgs) _bufferWithArgs->ReleaseGpu();
  if (_posVisibleBuffer) _posVisibleBuffer->ReleaseGpu();
  _bufferWithArgs.Reset();
  _posVisibleBuffer.Reset();
}

void HomeGrassDrawHelper::DestroyHelper() {
  // Also keeps `Update` from starting the loads again; a later `SetVisible(true)` sets everything
  // up afresh from the paths and program, which are kept.
  _visible = false;
  for (velk::Ref<Velk::Res::AssetReference>& reference : _assetReferences) {
    if (reference) reference->Release();
  }
  _assetReferences.clear();
  _loads = {};
  // Callbacks issued before this point carry the old number and are dropped, so they cannot mark a
  // slot of the new round.
  ++_loadEpoch;
  _mesh.Reset();
  _material.Reset();
  _grassDataTexture2DLOD0.Reset();
  _grassDataTexture2DLOD1.Reset();
  _grassDataTexture2DLOD2.Reset();
  ReleaseBuffers();
  _initialized = false;
  _unculledFrom.Reset();
}

// The scripts may have called `DestroyHelper` already; a second run finds empty lists and null
// references.
void HomeGrassDrawHelper::OnDestroy() { DestroyHelper(); }
