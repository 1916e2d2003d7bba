#include "devserver/map_ground.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string_view>

#include "core/build_settings.h"
#include "core/io/u_file.h"
#include "core/pack/file_packer.h"
#include "engine/content/asset.h"
#include "engine/content/bundle.h"

namespace devserver {

namespace fs = std::filesystem;

namespace {

/// The variant that the content build gives every bundle's address.
constexpr std::string_view kBundleVariant = "qz";
/// Seasons whose prefixed bitmap names are looked for, after the one without a season.
constexpr int32_t kSeasonsLooked = 100;

/// The addresses the bitmap's bundle may have: without a season prefix, then "s00_" to "s99_".
std::vector<std::string> BitmapAddresses() {
  std::vector<std::string> addresses;
  addresses.push_back(
      UFile::AssetName2AddressPath(fmt::format("asset/mapglobal.{}", kBundleVariant)));
  for (int32_t season = 0; season < kSeasonsLooked; ++season) {
    addresses.push_back(UFile::AssetName2AddressPath(
        fmt::format("asset/s{:02}_mapglobal.{}", season, kBundleVariant)));
  }
  return addresses;
}

/// Season 0's packages, the newest version first: "s0/VERSION/NAME.zip" below the root.
std::vector<fs::path> SeasonZeroPackages(const fs::path& root) {
  std::vector<std::pair<int64_t, fs::path>> found;
  std::error_code error;
  for (fs::recursive_directory_iterator at(root, error), end; !error && at != end;
       at.increment(error)) {
    const fs::path& path = at->path();
    if (path.extension() != ".zip" || !at->is_regular_file(error)) continue;
    const fs::path versionDir = path.parent_path();
    if (versionDir.parent_path().filename() != "s0") continue;
    const std::string name = versionDir.filename().string();
    int64_t version = 0;
    const auto [next, problem] = std::from_chars(name.data(), name.data() + name.size(), version);
    if (problem != std::errc() || next != name.data() + name.size()) continue;
    found.emplace_back(version, path);
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<fs::path> packages;
  for (auto& [version, path] : found)
    packages.push_back(std::move(path));
  return packages;
}

std::optional<std::string> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The body of the pack's first file whose path ends with one of `addresses`, earlier addresses
/// first; none for a damaged pack or when no file matches.
std::optional<std::string> PackedFile(const std::string& pack,
                                      const std::vector<std::string>& addresses) {
  uint32_t headerSize = 0;
  if (pack.size() < sizeof(headerSize)) return std::nullopt;
  std::memcpy(&headerSize, pack.data(), sizeof(headerSize));
  if (headerSize > pack.size() - sizeof(headerSize)) return std::nullopt;
  const auto* json = reinterpret_cast<const uint8_t*>(pack.data() + sizeof(headerSize));
  const std::optional<FilePacker::CacheFile> header =
      FilePacker::ParseHeader(std::span(json, headerSize));
  if (!header) return std::nullopt;
  std::vector<std::pair<size_t, size_t>> bodies;
  size_t offset = sizeof(headerSize) + headerSize;
  for (const FilePacker::FileElement& element : header->elements) {
    const size_t size = size_t(std::max(element.size, 0));
    if (size > pack.size() - offset) return std::nullopt;
    bodies.emplace_back(offset, size);
    offset += size;
  }
  for (const std::string& address : addresses) {
    for (size_t i = 0; i < header->elements.size(); ++i) {
      const std::string& path = header->elements[i].path;
      const bool matches =
          path == address || (path.size() > address.size() && path.ends_with(address) &&
                              path[path.size() - address.size() - 1] == '/');
      if (matches) return pack.substr(bodies[i].first, bodies[i].second);
    }
  }
  return std::nullopt;
}

/// The bytes of the first entry of a bundle file, which starts behind the content's prefix.
std::optional<std::vector<uint8_t>> FirstEntryBytes(const std::string& file) {
  const size_t prefix = size_t(Velk::BuildSettings::kBundleOffset);
  if (file.size() <= prefix) return std::nullopt;
  const auto* start = reinterpret_cast<const std::byte*>(file.data()) + prefix;
  velk::Ref<velk::Bundle> bundle =
      velk::Bundle::OpenMemory(std::span(start, file.size() - prefix), 0, "map ground");
  if (!bundle) return std::nullopt;
  const std::vector<std::string> names = bundle->AllAssetNames();
  velk::Ref<velk::TextAsset> asset =
      names.empty() ? nullptr : bundle->LoadAsset<velk::TextAsset>(names.front());
  std::optional<std::vector<uint8_t>> bytes;
  if (asset) {
    const std::string& text = asset->GetText();
    bytes.emplace(text.begin(), text.end());
  }
  bundle->Unload(true);
  return bytes;
}

}  // namespace

MapGround::MapGround(std::vector<uint8_t> bits, int32_t tiles)
    : _bits(std::move(bits)), _tiles(std::max(tiles, 0)) {
  _bits.resize((size_t(_tiles) * size_t(_tiles) + 7) / 8, 0);
}

std::optional<MapGround> MapGround::FromBitmap(std::vector<uint8_t> bits) {
  // The last byte may hold fewer than eight tiles.
  const auto side = static_cast<int32_t>(std::sqrt(double(bits.size()) * 8.0));
  if (side <= 0 || (size_t(side) * size_t(side) + 7) / 8 != bits.size()) return std::nullopt;
  return MapGround(std::move(bits), side);
}

std::optional<MapGround> MapGround::FromContent(const std::string& serverRoot) {
  const std::vector<std::string> addresses = BitmapAddresses();
  for (const fs::path& package : SeasonZeroPackages(serverRoot)) {
    const std::optional<std::string> pack = ReadWhole(package);
    if (!pack) continue;
    const std::optional<std::string> file = PackedFile(*pack, addresses);
    if (!file) continue;
    std::optional<std::vector<uint8_t>> bits = FirstEntryBytes(*file);
    if (!bits) continue;
    std::optional<MapGround> ground = FromBitmap(std::move(*bits));
    if (ground) return ground;
    std::fprintf(stderr, "devserver: the map's tile bitmap in %s is not square\n",
                 package.string().c_str());
  }
  return std::nullopt;
}

bool MapGround::IsDryTile(int32_t column, int32_t row) const {
  if (column < 0 || row < 0 || column >= _tiles || row >= _tiles) return false;
  const size_t tile = size_t(row) * size_t(_tiles) + size_t(column);
  return (_bits[tile / 8] & (1u << (tile % 8))) == 0;
}

bool MapGround::IsDryInSquare(float x, float z, float half) const {
  // Far beyond any map, and no tile index to overflow.
  constexpr float kFarAway = 1e9f;
  if (!(std::fabs(x) + std::fabs(half) < kFarAway) || !(std::fabs(z) + std::fabs(half) < kFarAway))
    return false;
  // The client cuts the square's edges to tiles toward zero, so a square that pokes past the
  // map's low edge by less than a tile still counts its edge tile; the server does the same.
  const auto tile = [](float v) { return static_cast<int32_t>(std::trunc(v / kTileSize)); };
  for (int32_t row = tile(z - half); row <= tile(z + half); ++row) {
    for (int32_t column = tile(x - half); column <= tile(x + half); ++column) {
      if (!IsDryTile(column, row)) return false;
    }
  }
  return true;
}

}  // namespace devserver
