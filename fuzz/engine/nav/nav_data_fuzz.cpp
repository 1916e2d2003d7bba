// Reads arbitrary bytes as baked navigation data and, when they are accepted, asks the live mesh
// for a path and a walk: nothing may crash. Unless the lowest bit of the first byte is set, the
// trailing checksum is mended first, so that the fuzzer reaches the checks behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "engine/base/error.h"
#include "engine/content/bundle_format.h"
#include "engine/nav/nav_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() > 4 && (bytes[0] & 1) == 0) {
    size_t body = bytes.size() - 4;
    uint32_t crc =
        velk::BundleCrc32(std::span(reinterpret_cast<const std::byte*>(bytes.data()), body));
    std::memcpy(bytes.data() + body, &crc, sizeof(crc));
  }
  try {
    velk::Ref<velk::NavMeshData> navData = velk::NavMeshData::FromBytes(std::move(bytes));
    velk::NavMesh::AddNavMeshData(navData.Get());
    velk::Ref<velk::NavMeshPath> path = velk::MakeRef<velk::NavMeshPath>();
    velk::NavMesh::CalculatePath({-5, 0, -5}, {5, 0, 5}, velk::NavMesh::kAllAreas, *path);
    velk::NavMeshHit hit;
    velk::NavMesh::Raycast({-5, 0, -5}, {5, 0, 5}, hit, velk::NavMesh::kAllAreas);
    velk::NavMesh::RemoveAllNavMeshData();
  } catch (const velk::Error&) {
  }
  velk::ObjectHeap::FlushFrameEnd();
  return 0;
}
