// Feeds arbitrary bytes to the patch manifest reader, plain and ciphered: it must either give a
// whole manifest whose tables agree with its records or fail with a clear error.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "assets/patch/patch_manifest.h"
#include "engine/base/error.h"
#include "engine/base/object.h"

namespace {

void Check(const Velk::Res::Patch::PatchManifest& manifest) {
  for (const auto& [path, index] : manifest.Elements) {
    if (index >= manifest.ElementList.size() || manifest.ElementList[index].path != path) abort();
  }
  Velk::Res::Patch::PatchElement element;
  for (const auto& record : manifest.ElementList) {
    if (!manifest.Find(record.path)) abort();
    manifest.TryGetValue(record.path, record.vn, element);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (bool plan : {true, false}) {
    try {
      auto manifest = Velk::Res::Patch::PatchManifest::Deserialize(bytes, plan);
      Check(*manifest);
    } catch (const velk::Error&) {
    }
  }
  velk::ObjectHeap::FlushFrameEnd();
  return 0;
}
