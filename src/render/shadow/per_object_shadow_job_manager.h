// The data side of the per-object shadow atlas: objects that need a crisp shadow of their own get
// a square slice of one shared depth atlas, each drawn with a light view fitted around that one
// object. Every frame the manager measures each registered object, culls it against the camera's
// view rectangle, packs the visible slices into the atlas and computes their matrices; the
// per-slice arithmetic runs as parallel jobs over plain records.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/macros.h"

namespace velk {
class Material;
class Mesh;
class Renderer;
class SkinnedMeshRenderer;
}  // namespace velk

/// What the per-object shadow renderer feature configures.
struct VELK_REFLECT PerObjectShadowSettings {
  enum class VELK_REFLECT AtlasResolution : int32_t {
    _512 = 512,
    _1024 = 1024,
    _2048 = 2048,
    _4096 = 4096
  };
  enum class VELK_REFLECT SliceResolution : int32_t {
    _16 = 16,
    _32 = 32,
    _64 = 64,
    _128 = 128,
    _256 = 256,
    _512 = 512
  };
  enum class VELK_REFLECT UpdateMethod : int32_t { Manually = 0, OnInit = 1, PerFrame = 2 };
  enum class VELK_REFLECT LightDirectionFrom : int32_t {
    MainDirectionalLight = 0,
    EulerAngles = 1
  };
  enum class VELK_REFLECT Filtering : int32_t { None = 0, PCF2x2 = 1, PCF3x3 = 2 };

  VELK_FIELD AtlasResolution atlasResolution = AtlasResolution::_512;
  VELK_FIELD SliceResolution sliceResolution = SliceResolution::_128;
  VELK_FIELD UpdateMethod updateMethod = UpdateMethod::PerFrame;
  VELK_FIELD LightDirectionFrom lightDirectionFrom = LightDirectionFrom::EulerAngles;
  VELK_FIELD velk::Vector3 eulerAngles{50, -30, 0};
  VELK_FIELD float frustumExtend = 3.0f;
  VELK_FIELD velk::Ref<velk::Material> depthMaterial;
  VELK_FIELD float globalResScaleFactor = 1.0f;
  VELK_FIELD bool frustumCulling = true;
  VELK_FIELD bool adaptiveRes = true;
  VELK_FIELD float padding = 0.01f;
  VELK_FIELD float adaptiveResRemapFactor = 3.0f;

  /// The light rotation of `eulerAngles` (degrees) in EulerAngles mode, else the identity.
  velk::Quaternion LightRotation() const;
};

/// One registered object.
class SliceData {
 public:
  /// Unless `replace`, takes the next id; returns the slice's id.
  int SetRenders(std::vector<velk::Renderer*> renderers, bool replace, bool doubleResolution);
  int ID() const { return _id; }

  velk::Weak<velk::SkinnedMeshRenderer> skinnedMeshRenderer;
  std::vector<velk::Weak<velk::Renderer>> renderers;
  bool doubleResolution = false;

 private:
  inline static int _baseID = 0;
  int _id = 0;
};

/// One slice's frame data: a plain record the jobs read and write (504 bytes).
struct SliceDataPerFrame {
  struct Float3 {
    float x = 0, y = 0, z = 0;
  };
  struct Int2 {
    int32_t x = 0, y = 0;
  };
  bool disabled = false;
  int32_t ID = 0;
  int32_t sliceResolution = 0;
  Int2 sliceOffset;
  Float3 boundsWS_min, boundsWS_max, boundsWS_center;
  Float3 boundsSVS_extents, boundsSVS_size, boundsSVS_center;
  Float3 nearPlaneCenterWS;
  velk::Vector4 sliceUVOffsetExtend;
  velk::Matrix4x4 shadowViewToWorldMatrixForBounds;
  velk::Matrix4x4 shadowViewMatrix;
  velk::Matrix4x4 shadowProjMatrix;
  velk::Matrix4x4 frustumLocalToWorldMatrix;
  velk::Matrix4x4 worldToAtlasUVMatrix;
  velk::Matrix4x4 apiAwareProjMatrix;
};
static_assert(sizeof(SliceDataPerFrame) == 504, "records are packed as the jobs expect");

class VELK_REFLECT PerObjectShadowJobManager : public velk::Object,
                                               public Singleton<PerObjectShadowJobManager> {
 public:
  VELK_NATIVE PerObjectShadowJobManager() = default;

  static constexpr const char* s_PerObjectShadowAtlas = "_PerObjectShadowAtlas";
  static constexpr const char* s_WorldToUVMatrix = "_WorldToUVMatrix";
  static constexpr const char* s_SliceUVOffsetExtend = "_SliceUVOffsetExtend";
  static constexpr const char* s_TexelSize = "_PerObjectShadowAtlasTexelSize";
  static constexpr const char* s_ScreenSpaceShadowmap = "_ScreenSpaceShadowMap";

  VELK_NATIVE void SetSetting(const PerObjectShadowSettings& settings);
  VELK_NATIVE void SetCameraOffset(velk::Vector3 offset) { _cameraOffset = offset; }
  VELK_NATIVE void SetMainLightDirection(velk::Vector3 eulerAngles);
  VELK_NATIVE void RegisterSliceData(std::vector<velk::Renderer*> renderers, int& id,
                                     bool doubleResolution);
  VELK_NATIVE void ReplaceSliceData(std::vector<velk::Renderer*> renders, int id,
                                    bool doubleResolution);
  VELK_NATIVE void RemoveSliceData(int id);
  /// The per-frame update: bounds, culling, packing and matrices of every slice.
  VELK_NATIVE void UpdateSliceData();
  /// As `UpdateSliceData`, with the view rectangle (min x, min z, max x, max z) given.
  VELK_NATIVE void UpdateSliceData(velk::Vector4 cameraViewArea);

  VELK_NATIVE velk::Vector2Int GetAtlasResolution() const {
    return {_currAtlasResolution, _currAtlasResolution};
  }
  VELK_NATIVE const std::vector<SliceData>& GetSliceDataList() const { return _sliceDataList; }
  VELK_NATIVE std::span<SliceDataPerFrame> GetSliceDataPerFrameList() {
    return _sliceDataPerFrameList;
  }
  VELK_NATIVE velk::Vector2 TexelSize() const;
  VELK_NATIVE int validCount() const;
  VELK_NATIVE const std::vector<velk::Matrix4x4>& WorldToAtlasUVMatrixArray();
  VELK_NATIVE const std::vector<velk::Matrix4x4>& FrustumLocalToWorldMatrixArray();
  VELK_NATIVE const std::vector<velk::Vector4>& SliceUVOffsetExtendArray();

  VELK_NATIVE void SetShadowColor(velk::Color color);
  VELK_NATIVE velk::Color ShadowColor() const { return _shadowColor; }
  VELK_NATIVE bool ShadowColorChanged() const { return _shadowColorChanged; }
  VELK_NATIVE void SetShadowColorChanged(bool changed) { _shadowColorChanged = changed; }
  /// The unit box that the resolve draws over each slice's light box: x and y from -0.5 to 0.5,
  /// z from 0 (the near face) to 1, four vertices a face. Made and uploaded on first use.
  VELK_NATIVE static velk::Mesh* FrustumCube();

  VELK_NATIVE void OnDestroy() {
    _sliceDataPerFrameList.clear();
    _sliceDataPerFrameList.shrink_to_fit();
  }

  VELK_FIELD bool Pause = false;

 private:
  void Prepare(SliceData& slice, SliceDataPerFrame& record) const;
  void Pack();

  PerObjectShadowSettings::LightDirectionFrom lightDirectionFrom =
      PerObjectShadowSettings::LightDirectionFrom::EulerAngles;
  int _currAtlasResolution = 512;
  velk::Vector4 _cameraViewArea;
  velk::Quaternion _settingLightRotation = velk::Quaternion::Identity();
  velk::Quaternion _mainLightRotation = velk::Quaternion::Identity();
  float _padding = 0.01f;
  float _frustumExtend = 3.0f;
  int _settingSliceResolution = 128;
  int _settingAtlasResolution = 512;
  velk::Vector3 _cameraOffset;
  std::vector<SliceData> _sliceDataList;
  std::vector<SliceDataPerFrame> _sliceDataPerFrameList;
  bool _shadowColorChanged = false;
  velk::Color _shadowColor{0, 0, 0, 0.5f};
  std::vector<velk::Matrix4x4> worldToAtlasUVMatrixArray;
  std::vector<velk::Matrix4x4> frustumLocalToWorldMatrixArray;
  std::vector<velk::Vector4> sliceUVOffsetExtendArray;
};
