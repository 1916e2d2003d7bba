// The temperature mask of the big world: a render texture over the whole world, published as the
// global shader texture "_TemperatureMask", into which rectangles of added temperature (per city
// area and per union furnace) are painted through the mask shader, one rectangle a frame. The big
// world registers it as its last module. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class Material;
class RenderTexture;
}  // namespace velk
namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

/// A queued mask rectangle: centre (world x, z), size, colour and per-channel weights.
struct VELK_REFLECT MapAreaColorRenderData {
  VELK_FIELD velk::Vector2 center;
  VELK_FIELD float width = 0.0f;
  VELK_FIELD float height = 0.0f;
  VELK_FIELD velk::Color color;
  VELK_FIELD velk::Vector3 colorChannel;
};

class VELK_REFLECT MapAreaColorManager : public ModuleManager<MapAreaColorManager> {
 public:
  VELK_NATIVE static constexpr const char* BaseTexturePath = "Models/Textures/";
  VELK_NATIVE static constexpr const char* BaseTextureName = "temperaturemask";
  VELK_NATIVE static constexpr const char* ShaderPath = "BigWorldAreaColor";
  /// Temperatures are painted as fractions of this.
  VELK_NATIVE static constexpr float TemperatureRange = 50.0f;

  ~MapAreaColorManager() override;

  /// Loads the mask texture and the mask shader.
  void Start() override;
  /// Paints one queued rectangle once the mask and its material exist.
  void Tick(float deltaTime) override;
  void Destroy() override;

  /// Paints the city area's rectangle in the green channel; a repeated value paints nothing.
  void SetCityAreaTemperatureAdded(int32_t mapAreaId, float temperatureAdd);
  /// Paints the rectangle in the blue channel.
  void SetUnionFurnaceTemperatureAdded(float centerX, float centerY, float width, float height,
                                       float temperatureAdd);
  /// Queues a mask rectangle.
  void SetAreaColor(velk::Vector2 center, float width, float height, velk::Color color,
                    velk::Vector3 colorChannel);
  /// Switches the global shader keyword "_TEMPERATURE".
  void SwitchTemperatureGraphics(bool enable);

  VELK_NATIVE velk::RenderTexture* GetMask() const;
  VELK_NATIVE size_t QueuedRectangles() const { return renderDataQueue.size(); }

 private:
  friend class ManagerBase<MapAreaColorManager>;
  MapAreaColorManager();

  void OnTexture(velk::Object* asset);
  void OnShader(velk::Object* asset);
  void Publish(velk::Ref<velk::RenderTexture> mask);
  void ReleaseMask();

  velk::Ref<velk::RenderTexture> renderTexture;
  velk::Ref<Velk::Res::AssetReference> textureReference;
  velk::Ref<velk::Material> material;
  std::map<int32_t, float> mapAreaTemperatureAddCache;
  std::deque<MapAreaColorRenderData> renderDataQueue;
};
