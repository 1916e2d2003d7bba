// The fixed names, folders and enumerations of the asset system and the patcher. Scripts see only
// `ResDefine.ResQuality`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/enum_names.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT ResDefine {
 public:
  enum class ECheckLevel : int32_t { CheckSize = 0, CheckMD5 = 1 };
  enum class EDecryptMethod : int32_t { GetDecryptOffset = 0, GetDecryptBinary = 1 };
  enum class ResQuality : int32_t { None = -1, Default_HD = 0, Low = 1, Low2 = 2, Max = 3 };

  VELK_NATIVE static constexpr const char* DefaultAssetWorkSpace = "Assets/Works/Resources";
  VELK_NATIVE static constexpr const char* AssetBundleDefaultVariantWithPoint = ".qz";
  VELK_NATIVE static constexpr const char* NowBuildAbFolder = "NowBundle";
  VELK_NATIVE static constexpr const char* ManifestFolder = "Manifest";
  VELK_NATIVE static constexpr const char* PatchManifestFileName = "PatchManifest.bytes";
  VELK_NATIVE static constexpr const char* PatchManifestFilePlanName = "PatchManifest.txt";
  VELK_NATIVE static constexpr const char* ShaderManifestPath = "shader/shader";
  VELK_NATIVE static constexpr const char* webResGameVersionFileName = "GameVersion.txt";
  VELK_NATIVE static constexpr const char* PipelineAssetPath =
      "renderpipeLine/standard/standardpipelineasset";
  VELK_NATIVE static constexpr const char* LuaByteFolder = "LuaByte";
  /// Length of the prefix ahead of the bundle data in every content bundle file (a build setting).
  VELK_NATIVE static int32_t AssetOffsetCrypt();
  /// Password of the zipped season manifests (a build setting).
  VELK_NATIVE static const char* ZipPwd();
  /// Bundles that the forced release before a content update keeps loaded.
  VELK_NATIVE inline static std::vector<std::string> unloadResLists{"city_unknown", "S01_Snow"};

  /// The bundle file extension; the same for every quality.
  VELK_NATIVE static std::string GetAssetBundleVariant(ResQuality quality);
  /// The stored or the plain manifest name; the quality plays no part.
  VELK_NATIVE static std::string GetPatchManifestFileName(ResQuality quality, bool plan);
};

template <>
struct EnumNames<ResDefine::ResQuality> {
  static constexpr std::string_view kType = "ResQuality";
  static constexpr std::pair<ResDefine::ResQuality, std::string_view> kMembers[] = {
      {ResDefine::ResQuality::None, "None"},
      {ResDefine::ResQuality::Default_HD, "Default_HD"},
      {ResDefine::ResQuality::Low, "Low"},
      {ResDefine::ResQuality::Low2, "Low2"},
      {ResDefine::ResQuality::Max, "Max"}};
};
