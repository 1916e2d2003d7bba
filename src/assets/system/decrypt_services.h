// How the bundle loader opens a content bundle file: at a byte offset that skips the file's prefix,
// or from bytes that the service hands over. The quality module installs one in the asset system.
#pragma once

#include <cstdint>
#include <vector>

#include "core/defines/res_define.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::Res {

class DiskAssetInfo;

class VELK_REFLECT IDecryptServices : public velk::Object {
 public:
  VELK_PROPERTY virtual ResDefine::EDecryptMethod DecryptType() const = 0;
  /// The byte offset at which bundle data starts in the file.
  VELK_NATIVE virtual uint64_t GetDecryptOffset(const DiskAssetInfo& bundleInfo) = 0;
  /// The whole bundle; empty when the service has none.
  VELK_NATIVE virtual std::vector<uint8_t> GetDecryptBinary(const DiskAssetInfo& bundleInfo) = 0;
};

}  // namespace Velk::Res

/// Opens every content bundle file in place, behind the prefix of `ResDefine::AssetOffsetCrypt`
/// bytes that the content build writes ahead of the bundle.
class VELK_REFLECT AssetsDecrypter : public Velk::Res::IDecryptServices {
 public:
  ResDefine::EDecryptMethod DecryptType() const override {
    return ResDefine::EDecryptMethod::GetDecryptOffset;
  }
  VELK_NATIVE uint64_t GetDecryptOffset(const Velk::Res::DiskAssetInfo&) override {
    return static_cast<uint64_t>(ResDefine::AssetOffsetCrypt());
  }
  VELK_NATIVE std::vector<uint8_t> GetDecryptBinary(const Velk::Res::DiskAssetInfo&) override {
    return {};
  }
};
