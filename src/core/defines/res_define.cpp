/*
 * Answers the asset system's questions from constants and build settings; both functions that take
 * a quality ignore it, so any value will do.
 */
#include "core/defines/res_define.h"

#include "core/build_settings.h"

int32_t ResDefine::AssetOffsetCrypt() { return Velk::BuildSettings::kBundleOffset; }

const char* ResDefine::ZipPwd() { return Velk::BuildSettings::kZipPassword; }

std::string ResDefine::GetAssetBundleVariant(ResQuality) {
  return AssetBundleDefaultVariantWithPoint;
}

std::string ResDefine::GetPatchManifestFileName(ResQuality, bool plan) {
  return plan ? PatchManifestFilePlanName : PatchManifestFileName;
}
