// The data of the asset analysis: the configuration asset that lists the resource makers with
// their tags and detail-level lists, and the analysis's constants and records. The running client
// does not read them; the configuration asset and the analysis share this one definition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/defines/res_define.h"
#include "engine/base/object.h"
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

  std::vector<std::string> Platforms{AndroidPlatform, IphonePlatform};
};
