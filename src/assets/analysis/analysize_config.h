// The data of the asset analysis: the configuration asset that lists the resource makers with
// their tags and detail-level lists, and the analysis's constants and records. The running client
// does not read them; the configuration asset and the analysis share this one definition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/defines/res_define.h"
#include "engine/base/object.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"
#include "engine/reflect/macros.h"

struct VELK_REFLECT ResMaker {
  std::string Name;
  bool IsMaker = false;
  std::string Tag;
  std::vector<std::string> LodTex;
  std::vector<std::string> LodMesh;
};

/// A configuration asset (loaded as a data asset of this class).
class VELK_REFLECT AnalysizeConfig : public velk::Object {
 public:
  /// Marks an existing maker as one and sets its tag, or appends a new one that is not a maker.
  void Append(const std::string& name, const std::string& tag);
  /// Removes the first maker of that name, when there is one.
  void Remove(const std::string& name);
  bool IsExist(const std::string& name) const;
  /// The first maker of that name, or null.
  VELK_NATIVE ResMaker* GetResMaker(const std::string& name);
  /// The tag of every maker that has one, in list order, repeats included.
  std::vector<std::string> GetAllTags() const;

  VELK_FIELD std::vector<ResMaker> ResMakerList;
  VELK_FIELD ResDefine::ResQuality ResQuality = ResDefine::ResQuality::Default_HD;
};

class VELK_REFLECT AnalysizeDefine {
 public:
  enum class ShowType : int32_t { Models = 0, Textures = 1, DeviceConfig = 2, Preview = 3 };

  struct VELK_REFLECT ResData {
    int32_t ID = 0;
    std::string path;
  };
  struct VELK_REFLECT ResStruct {
    int32_t ID = 0;
    std::string path;
  };

  VELK_NATIVE static constexpr const char* IphonePlatform = "iPhone";
  VELK_NATIVE static constexpr const char* AndroidPlatform = "Android";
  VELK_NATIVE static constexpr const char* Standalone = "Standalone";
  /// Name fragments of assets that the detail-level texture and mesh steps skip.
  VELK_NATIVE static const std::vector<std::string> IgnoreLODTex;
  VELK_NATIVE static const std::vector<std::string> IgnoreLODMesh;
  /// Name fragments of assets that the quality texture step skips.
  VELK_NATIVE static const std::vector<std::string> IgnoreQTTex;

  /// One mesh of a model, with what draws it.
  struct VELK_REFLECT MeshDetail {
    velk::Ref<velk::Mesh> ShareMesh;
    bool IsSkinMesh = false;
    std::vector<velk::Ref<velk::Material>> RenderMats;
    velk::Weak<velk::Renderer> Renderer;
  };

  /// The meshes of a model: triangle and vertex counts, which vertex streams they carry, and their
  /// memory in bytes.
  struct VELK_REFLECT MeshInfo {
    int32_t Tris = 0;
    int32_t verts = 0;
    bool IsColorProperty = false;
    bool IsOtherUVProperty = false;
    bool IsNormalProperty = false;
    bool IsTangentProperty = false;
    int64_t MemorySize = 0;
    bool IsEmpty = false;
    std::vector<MeshDetail> Meshes;
  };

  /// The textures of a model and their memory in bytes.
  struct VELK_REFLECT TextureInfo {
    std::vector<velk::Ref<velk::Texture>> Textures;
    int64_t MemorySize = 0;
    bool IsEmpty = false;
  };

  /// An analysed model: its template, meshes and textures.
  class VELK_REFLECT ModelInfos : public velk::Object {
   public:
    VELK_FIELD velk::Ref<velk::PrefabAsset> Prefab;
    VELK_FIELD MeshInfo meshInfo;
    VELK_FIELD TextureInfo textureInfo;
  };

  /// A model of a lower quality beside the default-quality template it stands for.
  class VELK_REFLECT QualityModelAssetInfos : public ModelInfos {
   public:
    VELK_FIELD velk::Weak<velk::SceneObject> Instance;
    VELK_FIELD velk::Ref<velk::PrefabAsset> DefaultPrefab;
    VELK_FIELD MeshInfo DefaultMeshInfo;
  };

  /// A model's default template and its detail-level templates.
  class VELK_REFLECT LodAssetInfos : public velk::Object {
   public:
    VELK_FIELD velk::Ref<velk::PrefabAsset> DefaultPrefab;
    VELK_FIELD std::vector<velk::Ref<velk::PrefabAsset>> LodPrefabs;
  };

  std::vector<std::string> Platforms{AndroidPlatform, IphonePlatform};
};
