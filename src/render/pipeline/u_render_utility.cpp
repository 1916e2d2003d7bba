/*
 * Checks the requested size, depth and format before making a render texture, either from the pool
 * with the quality's sample count or as a new object. Both ways share CheckedRequest and give an
 * empty reference when it refuses.
 */
#include "render/pipeline/u_render_utility.h"

#include <fmt/format.h>

#include <optional>

#include "core/logging/logger.h"
#include "engine/gfx/texture.h"
#include "render/pipeline/render_quality_hooks.h"

namespace {
constexpr int32_t kLastFormat = static_cast<int32_t>(velk::TextureFormat::Depth24Stencil8);
constexpr int32_t kMaxSide = 16384;
// The samples of a temporary render texture when the quality settings give none.
constexpr int32_t kDefaultSamples = 2;

std::optional<velk::TextureFormat> CheckedRequest(const char* what, int32_t width, int32_t hight,
                                                  int32_t depth, int32_t format) {
  // Sides of 1 to 16384 pass and 16385 is refused; a depth of 0 is allowed. The format range has
  // to be tested before the cast below turns the number into an enum value.
  if (width <= 0 || hight <= 0 || width > kMaxSide || hight > kMaxSide || depth < 0 || format < 0 ||
      format > kLastFormat) {
    Logger::LogError(fmt::format("{}: no render texture of {}x{}, depth {}, format {}", what, width,
                                 hight, depth, format));
    return std::nullopt;
  }
  return static_cast<velk::TextureFormat>(format);
}
}  // namespace

velk::Ref<velk::RenderTexture> URenderUtility::GetTemporary(int32_t width, int32_t hight,
                                                            int32_t depth, int32_t format) {
  auto checked = CheckedRequest("URenderUtility.GetTemporary", width, hight, depth, format);
  if (!checked) return {};
  // An empty std::function throws when called, hence the test.
  const RenderQualityHooks& quality = RenderQuality();
  const int32_t samples =
      quality.renderTextureSamples ? quality.renderTextureSamples() : kDefaultSamples;
  // An answer of 0 or less becomes 1 sample without memoryless storage; an answer of 4 gives 4
  // samples with it.
  auto texture =
      velk::RenderTexture::GetTemporary(width, hight, depth, *checked, samples < 1 ? 1 : samples);
  texture->SetMemoryless(samples >= 2);
  return texture;
}

velk::Ref<velk::RenderTexture> URenderUtility::GetRenderTexture(int32_t width, int32_t hight,
                                                                int32_t depth, int32_t format) {
  auto checked = CheckedRequest("URenderUtility.GetRenderTexture", width, hight, depth, format);
  if (!checked) return {};
  return velk::MakeRef<velk::RenderTexture>(width, hight, depth, *checked);
}
