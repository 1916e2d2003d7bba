// Draws the home island's grass as GPU-driven instances. A grass data texture (one per detail
// level) says where grass grows; each frame a compute kernel over the texture, in groups of 8 x 8
// texels, tests the grass against the home area and the camera, appends what is visible to a
// buffer, and that buffer's count becomes the instance count of one indirect draw: the instance
// list never reaches the CPU. On a device without compute the grass is drawn unculled from a list
// made once on the CPU. Lives on the home scene's grass object; the scripts set the home area, the
// detail level and the visibility. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/system/asset_reference.h"
#include "engine/base/object.h"
#include "engine/gfx/compute_shader.h"
#include "engine/gfx/graphics_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"
#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT HomeGrassDrawHelper : public velk::Component {
 public:
  static constexpr const char* kKernelName = "CSCulling";
  /// Texels a thread group covers along each axis.
  static constexpr int kGroupSize = 8;
  /// Bytes of one visible-instance record: the blade's ground x and z as floats.
  static constexpr int kInstanceStride = 8;
  /// The most instances the visible buffer may hold.
  static constexpr int kMaxInstances = 1 << 20;
  /// Shader level of devices with compute.
  static constexpr int kComputeShaderLevel = 45;

  HomeGrassDrawHelper();

  /// Stores the home area and tile size for the kernel.
  void SetHomeConfig(float minX, float minZ, float maxX, float maxZ, float homeTileW,
                     float homeTileH);
  /// Grass is updated and drawn only while visible.
  void SetVisible(bool visible);
  /// Chooses the data texture: 1 and 2 their own levels, anything else level 0.
  void SetLOD(int32_t lod);
  /// The scripts' `Destroy`: releases the assets and the GPU buffers.
  VELK_NAME("Destroy") void DestroyHelper();

  /// The data texture of the current detail level.
  VELK_NATIVE velk::Texture2D* grassDataTexture2D() const;
  VELK_NATIVE bool IsValid() const;
  VELK_NATIVE bool IsInitialized() const { return _initialized; }
  VELK_NATIVE int KernelIndex() const { return _csCullingID; }
  VELK_NATIVE const std::array<uint32_t, 5>& Arguments() const { return m_Args; }
  VELK_NATIVE velk::GraphicsBuffer* ArgumentsBuffer() const { return _bufferWithArgs.Get(); }
  VELK_NATIVE velk::GraphicsBuffer* VisibleBuffer() const { return _posVisibleBuffer.Get(); }
  /// Loads issued so far (one outstanding load per asset at most).
  VELK_NATIVE int LoadsIssued() const { return _loadsIssued; }

  /// The culling program (set in the scene).
  VELK_FIELD velk::Ref<velk::ComputeShader> CShader;
  /// For scenes that name the culling program rather than hold it: found by name when `CShader`
  /// is empty.
  VELK_FIELD std::string CShaderName;
  /// Capacity of the visible-instance buffer (set in the scene; -1 is unset).
  VELK_FIELD int32_t MaxCount = -1;

 protected:
  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  /// The four assets, in load order.
  enum Slot { kTemplate, kLod0, kLod1, kLod2, kSlots };
  enum class Load : uint8_t { None, Pending, Done, Failed };

  bool IsDataValid();
  void LoadRes();
  void LoadSlot(int slot);
  void OnLoaded(int slot, velk::Object* loaded);
  void InitData();
  void Render();
  void DoCulling();
  /// Without compute: every grass texel of the current texture, once.
  void FillUnculled();
  void ReleaseBuffers();

  std::string GrassDataTexturePathLOD0;
  std::string GrassDataTexturePathLOD1;
  std::string GrassDataTexturePathLOD2;
  std::string GrassPrefabPath;
  velk::Ref<velk::Mesh> _mesh;
  velk::Ref<velk::Material> _material;
  velk::Ref<velk::Texture2D> _grassDataTexture2DLOD0;
  velk::Ref<velk::Texture2D> _grassDataTexture2DLOD1;
  velk::Ref<velk::Texture2D> _grassDataTexture2DLOD2;
  velk::Ref<velk::GraphicsBuffer> _bufferWithArgs;
  velk::Ref<velk::GraphicsBuffer> _posVisibleBuffer;
  int _csCullingID = -1;
  velk::Ref<velk::MaterialPropertyBlock> _materialPropertyBlock;
  bool _visible = true;
  int _currLod = 0;
  std::array<uint32_t, 5> m_Args{};
  velk::Bounds _bounds;
  std::vector<velk::Ref<Velk::Res::AssetReference>> _assetReferences;
  bool _initialized = false;
  velk::Vector4 _homeArea;
  velk::Vector2 _homeTileSize;
  int _layer = 0;

  std::array<Load, kSlots> _loads{};
  int _loadsIssued = 0;
  bool _hasCompute = true;
  bool _refusedCount = false;
  bool _toldUnculled = false;
  int _loadEpoch = 0;
  /// The texture the unculled list was made from.
  velk::Weak<velk::Texture2D> _unculledFrom;
  std::vector<velk::Vector2> _unculled;
};
