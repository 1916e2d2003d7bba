/*
 * Paints rectangles of temperature into a world-wide mask by copying it through a material into a
 * fresh texture and publishing the copy. Start requests the base texture and the shader, which may
 * arrive in either order. The setters turn temperatures into colours and queue rectangles, and
 * Tick takes one from the queue per call once both assets are there. Publish is the single place
 * where a new mask replaces the old one, so the held texture and the global shader slot change
 * together.
 */
#include "world/map/area/map_area_color_manager.h"

#include <cmath>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/content_bridge.h"
#include "engine/gfx/material.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/math/vector4.h"
#include "world/map/area/map_area_manager.h"
#include "world/map/config/map_asset_load.h"
#include "world/map/config/map_config_manager.h"

namespace {

constexpr const char* kMaskName = "_TemperatureMask";
constexpr const char* kKeyword = "_TEMPERATURE";
// Temperatures closer than this count as unchanged and are not painted again.
constexpr float kSameTemperature = 1e-6f;

// A world without a size maps every point to the mask's origin rather than to NaN.
float Fraction(float value, float size) { return size > 0.0f ? value / size : 0.0f; }

// Takes size and filtering from the given texture, so each repainted mask matches the one before
// it. The result is a pooled temporary and has to go back through ReleaseTemporary.
velk::Ref<velk::RenderTexture> MakeMask(const velk::Texture& like) {
  velk::Ref<velk::RenderTexture> mask =
      velk::RenderTexture::GetTemporary(like.Width(), like.Height(), 0);
  mask->SetFilterMode(like.GetFilterMode());
  return mask;
}

}  // namespace

MapAreaColorManager::MapAreaColorManager() = default;

// Does nothing more if Destroy has already given the mask back.
MapAreaColorManager::~MapAreaColorManager() { ReleaseMask(); }

velk::RenderTexture* MapAreaColorManager::GetMask() const { return renderTexture.Get(); }

void MapAreaColorManager::Start() {
  ModuleManager<MapAreaColorManager>::Start();
  const std::string prefix = MapConfigManager::Instance()->GetSeasonFilePrefix();
  // Both callbacks hold the manager weakly, so a load that ends after it is gone has no effect.
  velk::Weak<MapAreaColorManager> self(this);
  textureReference = world_map::AsyncLoad(BaseTexturePath + prefix + BaseTextureName,
                                          [self](velk::Object* loaded) {
                                            if (auto* manager = self.Get())
                                              manager->OnTexture(loaded);
                                          });
  ResManager::Instance()->AsynLoadShader(
      ShaderPath, ResManager::LoadCallback::Closure(this, [self](velk::Object* loaded) {
        if (auto* manager = self.Get()) manager->OnShader(loaded);
      }));
}

void MapAreaColorManager::OnTexture(velk::Object* asset) {
  velk::Texture* texture = velk::TextureOf(asset);
  if (!texture) {
    Logger::LogWarning("MapAreaColorManager: the mask texture is missing");
    return;
  }
  // Copied into a render texture because the later passes need a source of the same kind as their
  // target; the loaded asset itself is left unpainted.
  velk::Ref<velk::RenderTexture> mask = MakeMask(*texture);
  velk::Graphics::Blit(texture, mask.Get());
  Publish(std::move(mask));
}

void MapAreaColorManager::OnShader(velk::Object* asset) {
  velk::Shader* shader = velk::ShaderOf(asset);
  // Without a shader there is no material, and Tick then leaves the queue untouched.
  if (!shader) {
    Logger::LogWarning(std::string("MapAreaColorManager: the shader ") + ShaderPath +
                       " is missing");
    return;
  }
  material = velk::MakeRef<velk::Material>(shader);
}

void MapAreaColorManager::Publish(velk::Ref<velk::RenderTexture> mask) {
  // The old mask must be returned before the field is overwritten, since the field is what
  // ReleaseMask reads. Callers that still sample the old mask have to finish their blit first.
  ReleaseMask();
  renderTexture = std::move(mask);
  velk::Shader::SetGlobalTexture(kMaskName, renderTexture.Get());
}

void MapAreaColorManager::ReleaseMask() {
  if (!renderTexture) return;
  velk::RenderTexture::ReleaseTemporary(renderTexture.Get());
  renderTexture.Reset();
}

void MapAreaColorManager::SetCityAreaTemperatureAdded(int32_t mapAreaId, float temperatureAdd) {
  // The lookup also fails while the area configuration is still loading, so an id can be refused
  // early and accepted later.
  std::optional<MapAreaData> record = MapAreaManager::Instance()->GetMapAreaData(mapAreaId);
  if (!record) {
    Logger::LogError("mapAreaId 无效 " + std::to_string(mapAreaId));
    return;
  }
  auto cached = mapAreaTemperatureAddCache.find(mapAreaId);
  // An area not yet in the cache counts as 0, so a first request for 0 paints nothing.
  const float before = cached == mapAreaTemperatureAddCache.end() ? 0.0f : cached->second;
  if (std::fabs(temperatureAdd - before) < kSameTemperature) return;
  mapAreaTemperatureAddCache[mapAreaId] = temperatureAdd;
  // An addition of 10 gives 10 / 50 = 0.2, painted as (0, 0.2, 0, 0.2) with the green weight set.
  const float level = temperatureAdd / TemperatureRange;
  SetAreaColor({record->worldPos.x, record->worldPos.z}, record->areaWidth, record->areaHeight,
               velk::Color(0, level, 0, level), velk::Vector3(0, 1, 0));
}

// centerY is a position along world z. Unlike the city areas nothing is remembered here, so a
// repeated call queues another rectangle.
void MapAreaColorManager::SetUnionFurnaceTemperatureAdded(float centerX, float centerY, float width,
                                                          float height, float temperatureAdd) {
  const float level = temperatureAdd / TemperatureRange;
  SetAreaColor({centerX, centerY}, width, height, velk::Color(0, 0, level, level),
               velk::Vector3(0, 0, 1));
}

void MapAreaColorManager::SetAreaColor(velk::Vector2 center, float width, float height,
                                       velk::Color color, velk::Vector3 colorChannel) {
  // Rectangles are painted in the order they were queued.
  renderDataQueue.push_back({center, width, height, color, colorChannel});
}

void MapAreaColorManager::SwitchTemperatureGraphics(bool enable) {
  velk::Shader::SetKeyword(kKeyword, enable);
}

void MapAreaColorManager::Tick(float deltaTime) {
  // Requests made before both assets have arrived wait in the queue and are not lost.
  if (!renderTexture || !material || renderDataQueue.empty()) return;
  // Copied, because pop_front destroys the element that front refers to.
  const MapAreaColorRenderData rect = renderDataQueue.front();
  renderDataQueue.pop_front();
  const velk::Vector2 world = MapConfigManager::Instance()->GetWorldRealSize();
  const float halfW = rect.width / 2;
  const float halfH = rect.height / 2;
  // Corners are given as fractions of the world size: centre 200 and width 100 in a world 1000
  // wide run from 0.15 to 0.25. Nothing clamps them, so a rectangle over the border goes below 0
  // or above 1.
  material->SetVector("_MinUV", {Fraction(rect.center.x - halfW, world.x),
                                 Fraction(rect.center.y - halfH, world.y), 0, 0});
  material->SetVector("_MaxUV", {Fraction(rect.center.x + halfW, world.x),
                                 Fraction(rect.center.y + halfH, world.y), 0, 0});
  material->SetColor("_DrawColor", rect.color);
  material->SetVector("_RGBWeights",
                      {rect.colorChannel.x, rect.colorChannel.y, rect.colorChannel.z, 0});
  // The pass reads the current mask while writing, so it needs a second texture as its target.
  // Publish then returns the one that was read.
  velk::Ref<velk::RenderTexture> next = MakeMask(*renderTexture);
  velk::Graphics::Blit(renderTexture.Get(), next.Get(), material.Get());
  Publish(std::move(next));
}

void MapAreaColorManager::Destroy() {
  if (textureReference) textureReference->Release();
  textureReference.Reset();
  ReleaseMask();
  // Clears the global slot so that shaders no longer refer to the texture just returned.
  velk::Shader::SetGlobalTexture(kMaskName, nullptr);
  ModuleManager<MapAreaColorManager>::Destroy();
}
