/*
 * Combines two inputs, camera height and quality level, into one shader detail level. Init reads a
 * set of detail levels per quality level and three height bands from the scripts. Tick and the
 * dive messages feed heights to UpdateShaderLodByHeight, which picks the band, while quality
 * messages pick the set. Both paths end in SetShaderLod, which looks the band up in the current
 * set; the last band and set are remembered, so a change of one is applied with the latest value
 * of the other.
 */
#include "render/lighting/lod_shader_manager.h"

#include "common/camera/camera_manager.h"
#include "common/camera/camera_messages.h"
#include "common/hooks/world_map_hooks.h"
#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/shader.h"
#include "engine/lua/lua_runtime.h"
#include "render/pipeline/render_quality_hooks.h"
#include "script/lua_manager.h"

namespace {

/// The scripts' "QualityConfig" table, or an empty value without scripts or table.
velk::LuaValue QualityConfig() {
  LuaManager* scripts = LuaManager::TryInstance();
  if (!scripts || !scripts->LuaEnvExist()) return {};
  return scripts->Env()->Find("QualityConfig");
}

// A missing or non-numeric field reads as 0, so an incomplete table yields zeros and no error.
float NumberField(const velk::LuaTable& table, std::string_view key) {
  velk::LuaValue value = table.Get(key);
  return value.GetKind() == velk::LuaValue::Kind::Integer ||
                 value.GetKind() == velk::LuaValue::Kind::Number
             ? static_cast<float>(value.ToNumber())
             : 0.0f;
}

}  // namespace

void LodShaderManager::Start() {
  ModuleManager::Start();
  Init();
  Listen(true);
}

void LodShaderManager::Listen(bool listen) {
  // Both listeners are built anew on each call, so the ones removed equal the ones added in object
  // and method but are not the same instances.
  MessageListener dive(this, &LodShaderManager::OnDiveLod);
  MessageListener quality(this, &LodShaderManager::OnGameQualityChange);
  if (listen) {
    EventManager::Instance()->AddListener(EEventType::CamDiveEvent, dive);
    EventManager::Instance()->AddListener(EEventType::GameQualityChangeEvent, quality);
  } else if (EventManager* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::CamDiveEvent, dive);
    events->RemoveListener(EEventType::GameQualityChangeEvent, quality);
  }
}

void LodShaderManager::Init() {
  if (_isInit) return;
  _lastSDE = ShaderDistanceEnum::Near;
  _lastSDD = {};
  _lastCamHeight = 0.0f;
  const int32_t current = velk::Shader::GlobalMaximumLOD();
  // Until the scripts supply levels, each band carries the present global maximum, so a change of
  // band alone leaves the detail as it was.
  _curQualityShaderLodData = {current, current, current};
  // Raised before the scripts are read: a failed read is not tried again until Destroy lowers the
  // flag.
  _isInit = true;
  velk::LuaValue config = QualityConfig();
  if (config.GetKind() != velk::LuaValue::Kind::Table) return;
  velk::LuaTable table = config.AsTable();
  // An exception keeps what was read so far; one thrown while reading the detail levels also skips
  // the bands.
  try {
    velk::LuaValue lod = table.Get("GetShaderLod");
    if (lod.GetKind() == velk::LuaValue::Kind::Function) {
      ShaderLodData* levels[4] = {&_UltimateLodData, &_HighLodData, &_NormalLodData, &_LowLodData};
      const int32_t qualities[4] = {3, 2, 1, 0};
      for (int i = 0; i < 4; ++i) {
        velk::LuaValueList got =
            lod.AsFunction().CallList(std::vector<velk::LuaValue>{qualities[i]});
        if (got.empty() || got.front().GetKind() != velk::LuaValue::Kind::Table) continue;
        velk::LuaTable data = got.front().AsTable();
        *levels[i] = {static_cast<int32_t>(NumberField(data, "Far")),
                      static_cast<int32_t>(NumberField(data, "Middle")),
                      static_cast<int32_t>(NumberField(data, "Near"))};
      }
      // Applies the fresh levels at once, with Near as the band until a height says otherwise.
      UpdateQualityShaderLodData();
    }
    velk::LuaValue distance = table.Get("GetShaderDistance");
    if (distance.GetKind() == velk::LuaValue::Kind::Function) {
      const int32_t mapId = WorldMap().SmallWorldMapId();
      for (int band = 0; band < 3; ++band) {
        velk::LuaValueList got =
            distance.AsFunction().CallList(std::vector<velk::LuaValue>{mapId, band});
        if (got.empty() || got.front().GetKind() != velk::LuaValue::Kind::Table) continue;
        velk::LuaTable data = got.front().AsTable();
        // The index must equal the band's ShaderDistanceEnum value, because
        // UpdateShaderLodByHeight casts it back: 0 is Near, 2 is Far.
        _shaderRunTime[band] = {NumberField(data, "Min"), NumberField(data, "Max")};
      }
    }
  } catch (const std::exception& error) {
    Logger::LogError(std::string("LodShaderManager.Init: ") + error.what());
  }
}

void LodShaderManager::Tick(float) {
  if (_isCameraDive) return;
  const CameraManager* cameras = CameraManager::TryInstance();
  velk::Camera* camera = cameras ? cameras->GetBigWorldCamera() : nullptr;
  if (!camera || !camera->GetTransform()) return;
  UpdateShaderLodByHeight(camera->GetTransform()->GetPosition().y);
}

void LodShaderManager::OnDiveLod(IMessage* message) {
  auto* dive = dynamic_cast<LodDiveMsg*>(message);
  if (!dive) return;
  _isCameraDive = dive->IsDive;
  // The height jumps to the dive's target at once. The message that ends the dive only lowers the
  // flag, and the next Tick takes the camera's real height.
  if (_isCameraDive) UpdateShaderLodByHeight(dive->TargetPos.y);
}

void LodShaderManager::OnGameQualityChange(IMessage*) { UpdateQualityShaderLodData(); }

void LodShaderManager::Destroy() {
  _isInit = false;
  Listen(false);
}

void LodShaderManager::UpdateShaderLodByHeight(float height) {
  if (height == _lastCamHeight) return;
  _lastCamHeight = height;
  // After Init the remembered band is 0 to 0, which contains no height, so the first new height
  // goes on to the search.
  if (_lastSDD.Min <= height && height < _lastSDD.Max) return;
  for (int band = 0; band < 3; ++band) {
    const ShaderDistanceData& range = _shaderRunTime[band];
    // With bands 0 to 50 and 50 to 120, height 50 falls in the second. A height outside all three
    // keeps the last band and its detail.
    if (range.Min <= height && height < range.Max) {
      _lastSDD = range;
      _lastSDE = static_cast<ShaderDistanceEnum>(band);
      SetShaderLod(_lastSDE);
      return;
    }
  }
}

void LodShaderManager::UpdateQualityShaderLodData() {
  {
    const RenderQualityHooks& quality = RenderQuality();
    const std::optional<int32_t> level =
        quality.qualityLevel ? quality.qualityLevel(true) : std::nullopt;
    switch (level.value_or(-1)) {
      case 0:
        _curQualityShaderLodData = _LowLodData;
        break;
      case 1:
        _curQualityShaderLodData = _NormalLodData;
        break;
      case 2:
        _curQualityShaderLodData = _HighLodData;
        break;
      case 3:
        _curQualityShaderLodData = _UltimateLodData;
        break;
      // An unknown level keeps the current set, which is then simply applied again.
      default:
        break;
    }
  }
  SetShaderLod(_lastSDE);
}

void LodShaderManager::SetShaderLod(ShaderDistanceEnum sde) {
  switch (sde) {
    case ShaderDistanceEnum::Far:
      UpdateShaderLod(_curQualityShaderLodData.Far);
      break;
    case ShaderDistanceEnum::Middle:
      UpdateShaderLod(_curQualityShaderLodData.Middle);
      break;
    case ShaderDistanceEnum::Near:
      UpdateShaderLod(_curQualityShaderLodData.Near);
      break;
    default:
      UpdateShaderLod(0);
      break;
  }
}

void LodShaderManager::UpdateShaderLod(int32_t shaderLod) {
  if (const RenderQualityHooks& quality = RenderQuality(); quality.setShaderLod) {
    quality.setShaderLod(shaderLod);
  }
}
