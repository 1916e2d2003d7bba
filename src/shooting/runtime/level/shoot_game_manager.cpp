/*
 * Carries one level of the shooting game from its record to its teardown. LoadMapInfo checks the
 * record and asks for the assets; each accepted answer calls LoadMapInfoFinish, which starts the
 * level once nothing is outstanding. StartLevel wakes the other managers and makes the heroes,
 * Update polls CheckInitFinish until the preloads are done, and DoUpdate then steps the managers
 * in a fixed order. Script handlers run inside these steps and can quit the level, so _isQuit is
 * read again between them. QuitLevel takes the managers down and OnDestroy lets go of the assets.
 */
#include "shooting/runtime/level/shoot_game_manager.h"

#include <cmath>
#include <utility>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "common/camera/camera_manager.h"
#include "core/logging/logger.h"
#include "core/scene/game_scene_manager.h"
#include "engine/anim/template_instance.h"
#include "engine/base/clock.h"
#include "engine/base/convert.h"
#include "engine/content/data_asset.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/shader.h"
#include "engine/lua/lua_runtime.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "shell/quality/game_quality.h"
#include "shell/settings/game_settings.h"
#include "shooting/events/map_event_funs.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/events/map_event_trigger_asset.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/map/dynamic_collider_manager.h"
#include "shooting/map/dynamic_group_manager.h"
#include "shooting/map/dynamic_obstacle_manager.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/dynamic_view_manager.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/shoot_audio_manager.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/bullet/bullet_manager.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/character/shoot_ai_manager.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/runtime/input/input_manager.h"
#include "shooting/runtime/level/game_define.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_local_data_manager.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"
#include "shooting/runtime/level/shoot_task_manager.h"
#include "shooting/runtime/power/shoot_power_manager.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_skill_manager.h"
#include "shooting/skills/shoot_skill_release_manager.h"

namespace Velk::ShootingGame {
namespace {

constexpr const char* kSharedController = "models/prefabs/exctrl0001_xplayer_ani_action_controller";
constexpr const char* kLightProbeKeyword = "_LIGHTPROBE";
constexpr const char* kShootSceneLayer = "ShootScene";
constexpr int32_t kShootFrameRate = 30;
/// The buff whose first argument adds to the hit points carried to the next maze level.
constexpr int32_t kCarriedHpBuff = 101500;
// Hit points carried between maze levels are shares in ten-thousandths of the hero's limit: 10000
// is full health and 2500 a quarter.
constexpr int32_t kFullShare = 10000;
/// Item 4 of the roguelike manager, given on a resurrection.
constexpr int32_t kResurrectionItem = 4;
constexpr int32_t kResurrectionHp = 99999;
constexpr float kResurrectionImmune = 2.0f;
constexpr float kLoseWait = 2.0f;
// Compared with a squared distance, so it stands for a gap of 0.00001 units.
constexpr float kEqualSqrDistance = 1e-10f;

// The numbers go to the scripts as the first argument of the failure notice, so they must keep
// their values.
enum class LoseCause : int32_t { MainPlayerDead = 1, ProtectedGroupDead = 2, TimeUp = 3 };

/// The configuration object of a loaded data asset (or the object itself).
template <class T>
T* LoadedValue(velk::Object* loaded) {
  // The result is borrowed from the loaded asset, not copied; a caller that keeps it must take its
  // own reference, as OnNavMeshLoaded does.
  if (auto* asset = velk::Cast<velk::DataAsset>(loaded)) return asset->ValueAs<T>();
  return velk::Cast<T>(loaded);
}

/// A private copy of a loaded configuration object.
template <class T>
velk::Ref<T> CopyOf(velk::Object* loaded) {
  if (auto* asset = velk::Cast<velk::DataAsset>(loaded)) {
    return velk::Cast<T>(asset->CloneValue());
  }
  // Unlike LoadedValue, this does not accept a bare configuration object: only a data asset can be
  // cloned. The callers report the null as a failed load.
  return nullptr;
}

// Brings the yaw into the range from 0 up to 360. fmod keeps the sign of its input, so -450 first
// becomes -90 and the last line then makes it 270.
float Yaw360(const velk::Transform* transform) {
  if (!transform) return 0.0f;
  float yaw = std::fmod(transform->GetEulerAngles().y, 360.0f);
  return yaw < 0.0f ? yaw + 360.0f : yaw;
}

// Guards what the later steps take for granted. An empty hero list is refused first because
// CreateMainPlayer reads entry 0 and OnMapConfigLoaded subtracts 1 from the unsigned size, which
// would wrap around at 0.
bool ValidRecord(const ShootLevelInfo& info, std::string& why) {
  if (info.heroIdList.empty()) {
    why = "it names no hero";
    return false;
  }
  // Levels and skill lists are matched to the heroes by index, so shorter lists are refused while
  // longer ones pass and their extra entries stay unread. Three heroes with three levels and two
  // skill lists are refused.
  if (info.heroLevelList.size() < info.heroIdList.size() ||
      info.heroSkillIdList.size() < info.heroIdList.size()) {
    why = fmt::format("its {} heroes have {} levels and {} skill lists", info.heroIdList.size(),
                      info.heroLevelList.size(), info.heroSkillIdList.size());
    return false;
  }
  if (info.scenePath.empty() || info.mapInfoConfigPath.empty() || info.navmeshDataPath.empty()) {
    why = "it lacks the path of its map object, map configuration or navigation data";
    return false;
  }
  return true;
}

}  // namespace

ShootGameManager::ShootGameManager() = default;
ShootGameManager::~ShootGameManager() = default;

void ShootGameManager::LoadMapInfo(const velk::LuaValue& table) {
  LuaManager* lua = LuaManager::Instance();
  ShootLevelInfo info = lua->ToNative<ShootLevelInfo>(table);
  // "auto" names no C++ field.
  if (table.GetKind() == velk::LuaValue::Kind::Table) {
    velk::LuaValue autoBattle = table.AsTable().Get("auto");
    // Only a real boolean overrides the flag; when the key is missing or holds something else, the
    // value from the conversion stays.
    if (autoBattle.GetKind() == velk::LuaValue::Kind::Boolean) info.isAuto = autoBattle.AsBool();
  }
  LoadMapInfo(info);
}

void ShootGameManager::LoadMapInfo(const ShootLevelInfo& info) {
  _isPauseBattle = false;
  _isPause = false;
  std::string why;
  if (!ValidRecord(info, why)) {
    Logger::LogError(
        fmt::format("ShootGameManager.LoadMapInfo: level {} refused: {}", info.id, why));
    // A refused record has asked for no load and left _currShoot as it was, so this call starts
    // nothing.
    return;
  }
  _currShoot = info;
  // Takes the water setting left by SetSceneWater and empties it in the same step, so it applies
  // to one level only. It stands after the record check, so a refused record does not use it up.
  if (_waterForNextLevel) ActiveWater = *std::exchange(_waterForNextLevel, std::nullopt);
  LevelId = info.id;
  DifficultyParam = info.difficultyParam;
  EnablePhysics = info.enablePhysics;

  ResManager* resources = ResManager::Instance();
  // Keeps every asset reference in scenesAssetReferences, from where ReleaseLevelAssets gives them
  // back when the manager is destroyed.
  auto load = [&](const std::string& path, void (ShootGameManager::*answer)(velk::Object*)) {
    scenesAssetReferences.push_back(
        resources->AsyncLoad(path, ResManager::LoadCallback(this, answer)));
  };
  // An asset already held may answer inside AsyncLoad: the completion check runs once every
  // load has been asked for, and again on each later answer.
  _loadsStarted = false;
  load(info.scenePath, &ShootGameManager::OnMapObjectLoaded);
  load(info.mapInfoConfigPath, &ShootGameManager::OnMapConfigLoaded);
  load(info.mapEventConfigPath, &ShootGameManager::OnMapEventLoaded);
  load(info.navmeshDataPath, &ShootGameManager::OnNavMeshLoaded);
  load(kSharedController, &ShootGameManager::OnControllerLoaded);
  if (info.boxcolliderPath.empty()) {
    // The collider is optional: without a path no answer will come for it, so its part of
    // IsSceneLoaded is marked done here.
    _boxColliderComplete = true;
  } else {
    load(info.boxcolliderPath, &ShootGameManager::OnBoxColliderLoaded);
  }
  _loadsStarted = true;
  LoadMapInfoFinish();
}

void ShootGameManager::OnMapObjectLoaded(velk::Object* loaded) {
  // An answer may arrive after the level has quit; creating the map then would leave an object in
  // a level that has already been taken down.
  if (_isQuit || !_currShoot) return;
  velk::SceneObject* map = loaded ? velk::InstantiateTemplate(loaded, GetTransform()) : nullptr;
  if (!map) {
    Logger::LogError("scenePath Load Fail! - " + _currShoot->scenePath);
    return;
  }
  int layer = GameDefine::LayerOf(kShootSceneLayer);
  // With no free layer LayerOf gives -1, and the map keeps the layers it was saved with.
  if (layer >= 0) Utils::ChangeLayer(map, layer, true);
  _mapObj = map;
  LoadMapInfoFinish();
}

void ShootGameManager::OnMapConfigLoaded(velk::Object* loaded) {
  if (_isQuit || !_currShoot) return;
  velk::Ref<MapDynamicScriptObj> copy = CopyOf<MapDynamicScriptObj>(loaded);
  if (!copy) {
    Logger::LogError("MapInfoConfig Load Fail! - " + _currShoot->mapInfoConfigPath);
    return;
  }
  // A damaged map would fail in the middle of play: the level does not start.
  std::string why;
  if (!copy->Validate(why)) {
    Logger::LogError("MapInfoConfig Load Fail! - " + _currShoot->mapInfoConfigPath + ": " + why);
    return;
  }
  // Hero 0 is the main player and starts elsewhere, so three heroes need two team starts.
  // CreateMainPlayer indexes teamBornPosition without a check of its own and relies on this one.
  size_t teammates = _currShoot->heroIdList.size() - 1;
  if (copy->levelInfo.teamBornPosition.size() < teammates) {
    Logger::LogError(fmt::format("MapInfoConfig Load Fail! - {}: {} team starts for {} teammates",
                                 _currShoot->mapInfoConfigPath,
                                 copy->levelInfo.teamBornPosition.size(), teammates));
    return;
  }
  mapInfo = velk::MakeRef<MapInfo>(copy.Get());
  // Decides later whether the main player starts at the saved position or at the one of the map.
  NeedRecord = mapInfo->levelInfo.CheckNeedRecord();
  LoadMapInfoFinish();
}

void ShootGameManager::OnMapEventLoaded(velk::Object* loaded) {
  if (_isQuit || !_currShoot) return;
  velk::Ref<MapEventTriggerScirptObj> copy = CopyOf<MapEventTriggerScirptObj>(loaded);
  if (!copy) {
    Logger::LogError("地图配置加载失败：" + _currShoot->mapEventConfigPath);
    return;
  }
  // A damaged level script leaves the level waiting for its loads: it does not start.
  if (std::string fault = copy->Check(); !fault.empty()) {
    Logger::LogError("the level script " + _currShoot->mapEventConfigPath +
                     " is damaged: " + fault);
    return;
  }
  MapEventManager::Instance()->LoadMapEvent(copy.Get());
  // The triggers themselves go to MapEventManager; this flag is all that tells IsSceneLoaded that
  // they have arrived.
  _mapEventLoaded = true;
  LoadMapInfoFinish();
}

void ShootGameManager::OnNavMeshLoaded(velk::Object* loaded) {
  if (_isQuit || !_currShoot) return;
  auto* data = LoadedValue<velk::NavMeshData>(loaded);
  if (!data) {
    Logger::LogError("navmesh配置加载失败：" + _currShoot->navmeshDataPath);
    return;
  }
  // Shares the loaded data instead of copying it. The reference keeps it alive until OnDestroy,
  // while SetSceneInfo hands the plain pointer to the navigation system.
  _mapNavMeshData = velk::Ref<velk::NavMeshData>(data);
  LoadMapInfoFinish();
}

void ShootGameManager::OnControllerLoaded(velk::Object* loaded) {
  if (_isQuit || !_currShoot) return;
  // The heroes fall back to their own controllers when the shared one is missing.
  _loadController = true;
  LoadMapInfoFinish();
}

void ShootGameManager::OnBoxColliderLoaded(velk::Object* loaded) {
  if (_isQuit || !_currShoot) return;
  velk::SceneObject* collider = loaded ? velk::InstantiateTemplate(loaded, nullptr) : nullptr;
  if (!collider) {
    Logger::LogError("boxcollider加载失败：");
    return;
  }
  _boxCollider = collider;
  _boxColliderComplete = true;
  LoadMapInfoFinish();
}

// Each load has its own condition here. A load that fails logs an error and leaves its condition
// unmet, so the level stays unstarted; the controller is the exception, since its answer counts
// even when nothing was loaded.
bool ShootGameManager::IsSceneLoaded() const {
  return _mapObj && mapInfo && _boxColliderComplete && _mapNavMeshData && _loadController &&
         _mapEventLoaded;
}

void ShootGameManager::LoadMapInfoFinish() {
  // Runs after every accepted answer and once from LoadMapInfo, in whatever order the answers
  // come. _started lets only one of these calls through, so the scene is set up and the level
  // started a single time.
  if (!_loadsStarted || _started || _isQuit || !IsSceneLoaded()) return;
  _started = true;
  SetSceneInfo();
  StartLevel();
}

void ShootGameManager::SetSceneInfo() {
  velk::NavMesh::AddNavMeshData(_mapNavMeshData.Get());
  // Turns the camera by what the configured angle exceeds the map object's own yaw: a configured
  // 90 on a map standing at 30 gives 60. The result may be negative, as with 0 and 270, which give
  // -270.
  float yaw = mapInfo->levelInfo.mapRotaAngle - Yaw360(_mapObj->GetTransform());
  ShootCameraManager::Instance()->SetCameraEulerY(yaw);
}

// Needs SetSceneInfo to have run and all loads to be in. It wakes the managers before any hero
// exists, because making the heroes already uses the character, power, buff and roguelike
// managers.
void ShootGameManager::StartLevel() {
  GameSettings::SetFrameRate(kShootFrameRate);
  LuaManager* lua = LuaManager::Instance();
  if (lua->LuaEnvExist()) {
    velk::LuaValue quality = lua->Env()->Find("QualityConfig");
    if (quality.GetKind() == velk::LuaValue::Kind::Table) {
      // The scripts may give the value as a Lua integer or as a float, which arrive as different
      // kinds; a float is truncated, so 200.7 becomes 200. With no usable value the shader setting
      // is left alone.
      velk::LuaValue lod = quality.AsTable().Get("ShootSceneShaderLod");
      if (lod.GetKind() == velk::LuaValue::Kind::Integer) {
        _shaderLod = static_cast<int32_t>(lod.AsInteger());
        GameQuality::Instance()->SetShaderLod(_shaderLod);
      } else if (lod.GetKind() == velk::LuaValue::Kind::Number) {
        _shaderLod = velk::TruncToInt(static_cast<float>(lod.AsNumber()));
        GameQuality::Instance()->SetShaderLod(_shaderLod);
      }
    }
  }
  // Paired with the DisableKeyword in QuitLevel; without that call the keyword would stay on after
  // the level.
  velk::Shader::EnableKeyword(kLightProbeKeyword);

  DynamicObstacleManager::Instance()->DoAwake();
  DynamicViewManager::Instance()->DoAwake();
  DynamicColliderManager::Instance()->DoAwake();
  DynamicUnitManager::Instance()->DoAwake();
  DynamicGroupManager::Instance()->DoAwake();
  // Waking the map managers may already have led to a quit. Going on would wake further managers
  // for a level that QuitLevel has just taken down.
  if (_isQuit) return;
  ShootTaskManager::Instance()->DoAwake();
  CharacterManager::Instance()->DoAwake();
  BulletManager::Instance()->DoAwake();
  ShootPowerManager::Instance()->DoAwake();
  DamageManager::Instance()->DoAwake();
  ShootAudioManager::Instance()->DoAwake();
  ShootEffectManager::Instance()->DoAwake();
  ShootRoguelikeManager::Instance()->DoAwake();
  if (_isQuit) return;

  CreateMainPlayer();
  if (_isQuit) return;

  ShootCameraManager* camera = ShootCameraManager::Instance();
  camera->Init();
  camera->SetFollowEnable(true);
  ChaState* player = _mainCharacter.Get();
  velk::Transform* playerTransform = player ? player->transform.Get() : nullptr;
  // When no main player was made, the camera is given null to follow.
  camera->SetFollowCharacter(playerTransform ? playerTransform->GetSceneObject() : nullptr);

  // Automatic battle needs both the player's stored choice and the record's permission. The script
  // is asked first, so it is called even for a level that does not allow it.
  bool autoBattle = ShootScriptFunctions::AskBool(ShootScriptFunctions::kCheckPlayerPrefsAuto) &&
                    _currShoot->isAuto;
  ShootAIManager::Instance()->ChangeAutoBattle(autoBattle);
  ShootSkillReleaseManager::Instance()->EnterLevel();
  if (_isQuit) return;
  // Set last, because it makes Update start polling CheckInitFinish. Until then Update goes on to
  // DoUpdate, which returns at once while _isInit is false.
  _waitingInit = true;
  _levelTime = 0.0f;
  _score = 0;
}

void ShootGameManager::CreateMainPlayer() {
  const ShootLevelInfo& info = *_currShoot;
  const LevelInfo& level = mapInfo->levelInfo;
  // A level that keeps a record starts the player where the local save left him, any other at the
  // start given by the map.
  velk::Vector3 born =
      NeedRecord ? ShootLocalDataManager::Instance()->GetHeroPosition() : level.bornPosition;
  // The y of a start is not a height. The position gets height 0 and y is passed on as an argument
  // of its own: a start of (4, 90, 7) gives the position (4, 0, 7) and the separate value 90.
  // Teammates below are placed the same way.
  velk::Vector3 position(born.x, 0.0f, born.z);

  // The record was refused unless every hero has a level, a skill list and, for a teammate, a
  // start of the map's.
  CharacterManager* characters = CharacterManager::Instance();
  const std::vector<int32_t>& firstSkills = info.heroSkillIdList[0];
  // Being as long as the hero list does not mean each skill list has entries; an empty one gives
  // skill 0.
  int32_t firstSkill = firstSkills.empty() ? 0 : firstSkills.front();
  _mainCharacter = velk::Ref<ChaState>(
      characters->CreateMainPlayer(info.heroIdList[0], info.heroLevelList[0], firstSkill,
                                   info.useWeaponsIdList, position, born.y));
  ChaState* player = _mainCharacter.Get();
  if (!player) {
    Logger::LogError(fmt::format("ShootGameManager: level {} made no main player", info.id));
    // Everything below works on the player, so without one the teammates, buffs and carried hit
    // points are skipped too. StartLevel still goes on and copes with the null player.
    return;
  }

  if (info.propertyIdList) {
    std::vector<velk::Ref<PropertyInfo>> sets;
    for (int32_t id : *info.propertyIdList)
      sets.push_back(characters->GetPropertyConfigById(id));
    player->SetAdditionalProp(sets);
  }
  // The player's skills come with the record whether or not it brings equipment.
  player->InitSkill(firstSkills);
  if (info.unlockWeaponPropertyIdList) {
    for (int32_t id : *info.unlockWeaponPropertyIdList)
      player->AddUnlockWeaponPropertyIdList(characters->GetPropertyConfigById(id).Get());
    // Recomputes the attributes once, after all the unlocked weapon sets have been added.
    player->AttrRecheck();
  }

  _teammates.clear();
  for (size_t i = 1; i < info.heroIdList.size(); ++i) {
    // Heroes count from 1 here and team starts from 0, so hero 1 takes start 0.
    const velk::Vector3& start = level.teamBornPosition[i - 1];
    ChaState* teammate = characters->CreateTeammate(info.heroIdList[i], info.heroLevelList[i],
                                                    velk::Vector3(start.x, 0.0f, start.z), start.y);
    if (!teammate) continue;
    _teammates.push_back(velk::Ref<ChaState>(teammate));
    teammate->InitSkill(info.heroSkillIdList[i]);
  }

  // A negative value means that the record brings no power points; 0 is a real value and is set.
  if (info.power >= 0) ShootPowerManager::Instance()->SetPowerPoint(info.power);

  ShootBuffManager* buffs = ShootBuffManager::Instance();
  for (int32_t entry : info.shootMazeBuffList) {
    // An entry packs a buff family and a stack count into one number. The integer division takes
    // 20304 apart into family 203 and stack 4: the buff created is 20301, the first of its family,
    // and it gets a stack of 4.
    int32_t family = entry / 100;
    velk::Ref<BaseBuffObj> buff = buffs->CreateBuffObj(family * 100 + 1);
    if (!buff) continue;
    buff->Init(player, buff->buffInfo);
    // Set between Init and AddBuff, so the buff already has its full stack when the player
    // receives it.
    buff->stack = entry - family * 100;
    player->AddBuff(buff.Get());
  }
  if (info.enemyId > 0) {
    velk::Ref<BaseBuffObj> passive = buffs->CreateBuffObj(info.enemyId);
    if (passive) buffs->CachePassiveSkillBuff(passive.Get());
  }

  if (info.shootMazeHeroStatuses) {
    // Kept as the template that GetHeroStatuses fills in again at the end; a level whose record
    // has no statuses hands none back.
    _shootMazeHeroStatuses = info.shootMazeHeroStatuses;
    const std::vector<ShootMazeHeroStatus>& statuses = *info.shootMazeHeroStatuses;
    for (size_t i = 0; i < statuses.size(); ++i) {
      ChaState* hero = nullptr;
      if (i == 0) {
        // Level and experience are shared by the team, so they are taken from the first entry
        // alone.
        ShootRoguelikeManager::Instance()->SetLevelExp(statuses[0].hero_lv, statuses[0].exp);
        hero = player;
      } else if (i - 1 < _teammates.size()) {
        hero = _teammates[i - 1].Get();
      }
      if (!hero) continue;
      PropertyInfo* prop = hero->GetProperty();
      int32_t limit = prop ? prop->GetHPLimit() : 0;
      // Turns the carried share into hit points: 2500 of a limit of 3200 gives 800, with fractions
      // cut off. The double matters, since share times limit could overflow 32 bits, as 10000
      // times 300000 already does.
      double share = double(statuses[i].hp) / kFullShare * limit;
      hero->ForceChangeHP(static_cast<int32_t>(velk::TruncToInt64(share)));
      hero->InitBlood();
    }
  }

  // Sent last, when the player has his weapons and attributes, because the handlers run at once
  // and may read them.
  MapEventShow::WeaponInfoChange();
}

// Polled once a frame while _waitingInit is set. The preloads finish in any order, so all of them
// are asked anew each time, and nothing changes until the camera is valid as well.
void ShootGameManager::CheckInitFinish() {
  bool ready = DynamicViewManager::Instance()->GetPreloadFinish() &&
               DynamicUnitManager::Instance()->GetPreloadFinish() &&
               BulletManager::Instance()->GetPreloadFinish() &&
               CharacterManager::Instance()->MainPlayerLoadFinish &&
               ShootSkillReleaseManager::Instance()->GetPreLoadFinish();
  _isInit = ready && CameraManager::Instance()->GetCameraShootValid();
  if (!_isInit) return;
  // Cleared before the music and the script call below, so polling has ended by the time
  // ShootInitFinish runs and the start is announced once.
  _waitingInit = false;
  ShootAudioManager* audio = ShootAudioManager::Instance();
  audio->PlayMusic(_currShoot->sceneMusicPath, true);
  audio->PlayAmbient(_currShoot->secenVoicePath, true);
  MapEventFuns::ShootInitFinish();
}

void ShootGameManager::Update() {
  if (_isQuit) return;
  if (_waitingInit) {
    CheckInitFinish();
    // The frame that completes the start does not step the level; the first step comes with the
    // next frame.
    return;
  }
  DoUpdate(velk::Time::DeltaTime());
}

// Steps the managers in a fixed order, with the fight in the middle block and the map, events,
// tasks and sound after it. A new step needs the same quit check behind it, or the steps following
// it would run on a level already torn down.
void ShootGameManager::DoUpdate(float dt) {
  if (!_isInit || _isPause || _isEnd || _isQuit) return;
  // Script events inside any step may quit the level; the step ends there.
  velk::Ref<ShootGameManager> keep(this);
  auto quit = [this] { return _isQuit || !IsAlive(); };

  // The time limit counts scaled time: a dt of 0.04 at a time scale of 0.025 adds 0.001.
  _levelTime += dt * GetTimeScale();
  if (CheckLevelLose()) {
    if (quit()) return;
    // Takes effect from the next frame, where DoUpdate returns at its first line. The current
    // frame still runs its remaining steps, and the failure is not announced a second time.
    _isEnd = true;
    ShootEffectManager::Instance()->PauseAll();
  }
  if (quit()) return;
  ShootAIManager::Instance()->DoUpdate(dt);
  if (quit()) return;

  if (!_isPauseBattle) {
    // The controls come before the characters, so an order given by touch is acted on in the same
    // frame. This whole block is skipped while the battle is paused; the steps after it go on.
    InputManager::Instance()->DoUpdate(dt);
    if (quit()) return;
    CharacterManager::Instance()->DoUpdate(dt);
    if (quit()) return;
    BulletManager::Instance()->DoUpdate(dt);
    if (quit()) return;
    ShootEffectManager::Instance()->DoUpdate(dt);
    if (quit()) return;
    ShootSkillManager::Instance()->DoUpdate(dt);
    if (quit()) return;
    ShootPowerManager::Instance()->DoUpdate(dt);
    if (quit()) return;
    DynamicUnitManager::Instance()->DoUpdate(dt);
    if (quit()) return;
    DamageManager::Instance()->DoUpdate();
    if (quit()) return;
  }

  DynamicObstacleManager::Instance()->DoUpdate();
  if (quit()) return;
  DynamicViewManager::Instance()->DoUpdate();
  if (quit()) return;
  DynamicColliderManager::Instance()->DoUpdate();
  if (quit()) return;
  MapEventManager::Instance()->DoUpdate(dt);
  if (quit()) return;
  ShootTaskManager::Instance()->DoUpdate();
  if (quit()) return;
  ShootAudioManager::Instance()->DoUpdate(dt);
  if (quit()) return;
  // Comes last so that the kills of all the steps above go out in this frame's notice.
  UpdateKillCount();
}

// Checks the causes in order of precedence and reports just the first: a dead player counts before
// a dead protected group, and that before the time limit. The check itself sends the failure
// notice, so it must not be called merely to ask.
bool ShootGameManager::CheckLevelLose() {
  ChaState* player = _mainCharacter.Get();
  LoseCause cause;
  float wait = 0.0f;
  if (player && player->IsDead) {
    cause = LoseCause::MainPlayerDead;
    wait = kLoseWait;
  } else if (mapInfo && mapInfo->levelInfo.protectUnitGroupId > 0 &&
             DynamicUnitManager::Instance()->IsUnitGroupDead(
                 mapInfo->levelInfo.protectUnitGroupId)) {
    cause = LoseCause::ProtectedGroupDead;
    wait = kLoseWait;
  } else if (_levelTime > static_cast<float>(_currShoot->maxTime)) {
    // The comparison above is strict, so a level with a limit of 180 goes on at exactly 180. This
    // cause passes a wait of 0 to the scripts, the other two pass kLoseWait.
    cause = LoseCause::TimeUp;
  } else {
    return false;
  }
  MapEventShow::NotifyGameFail(static_cast<int32_t>(cause), wait);
  return true;
}

void ShootGameManager::UpdateKillCount() {
  if (_killCount <= 0) return;
  int32_t count = _killCount;
  // Reset before the send, because the handlers run inside it: a kill counted by one of them stays
  // for the next frame and is not wiped out. Three kills in one frame go out as a single notice
  // with 3.
  _killCount = 0;
  MapEventShow::UpdateKillCount(count);
}

void ShootGameManager::AddScore(int32_t score) {
  // Adds in 64 bits and clamps, so a score at the 32-bit maximum stays there instead of wrapping
  // to a negative number.
  _score = static_cast<int32_t>(std::clamp<int64_t>(int64_t{_score} + score, INT32_MIN, INT32_MAX));
}

void ShootGameManager::AddKillCount() { ++_killCount; }

void ShootGameManager::EndLevel() {
  if (_isQuit) return;
  velk::Ref<ShootGameManager> keep(this);
  // The scripts hear of the exit while the managers still exist. A handler may quit the level
  // itself; the QuitLevel below then returns at once.
  MapEventFuns::ShootExitFinish();
  QuitLevel();
  // After a full quit the audio manager may be gone, hence TryInstance. After a deferred quit it
  // is still there, and the ambient sound stops now and not with the teardown.
  if (ShootAudioManager* audio = ShootAudioManager::TryInstance()) audio->StopAmbient();
}

void ShootGameManager::QuitLevel() {
  if (_isQuit) return;
  // A map event's handler that quits is answered once the event pass is over.
  if (MapEventManager* events = MapEventManager::TryInstance();
      events && events->DeferQuitLevel()) {
    return;
  }
  // Set before the teardown starts, so a quit requested from within it returns at the top, and any
  // step of DoUpdate further up the call stack stops at its next check. A deferred quit has
  // returned above with the flag still clear, so the level runs on until QuitLevel is called
  // again.
  _isQuit = true;
  // Holds the manager through its own teardown, since DestroySelf at the end may drop the last
  // other reference.
  velk::Ref<ShootGameManager> keep(this);
  velk::Shader::DisableKeyword(kLightProbeKeyword);
  velk::NavMesh::RemoveAllNavMeshData();
  DynamicGroupManager::Instance()->DestroySelf();
  CharacterManager::Instance()->DestroySelf();
  DynamicObstacleManager::Instance()->DestroySelf();
  DynamicViewManager::Instance()->DestroySelf();
  DynamicColliderManager::Instance()->DestroySelf();
  DynamicUnitManager::Instance()->DestroySelf();
  MapEventManager::Instance()->DestroySelf();
  BulletManager::Instance()->DestroySelf();
  ShootEffectManager::Instance()->DestroySelf();
  ShootTaskManager::Instance()->DestroySelf();
  ShootSkillManager::Instance()->DestroySelf();
  // The skill release and camera managers are told that the level is over but are not destroyed
  // here, unlike their neighbours.
  ShootSkillReleaseManager::Instance()->QuitLevel();
  if (ShootCameraManager* camera = ShootCameraManager::TryInstance()) camera->QuitLevel();
  InputManager::Instance()->DestroySelf();
  DamageManager::Instance()->DestroySelf();
  ShootBuffManager::Instance()->DestroySelf();
  ShootPowerManager::Instance()->DestroySelf();
  ShootAudioManager::Instance()->DestroySelf();
  ShootRoguelikeManager::Instance()->DestroySelf();
  if (TryInstance() == this) {
    DestroySelf();
  } else {
    // A manager that is not the current singleton still goes with its object.
    if (velk::SceneObject* object = GetSceneObject()) object->Destroy();
  }
}

void ShootGameManager::OnDestroy() {
  // The object can also be destroyed without QuitLevel; setting the flag here makes late load
  // answers and frame steps return in that case too.
  _isQuit = true;
  // The collider was created without a parent, so it does not belong to this object's hierarchy
  // and has to be destroyed by hand. The map object was created under this manager's transform.
  if (velk::SceneObject* collider = _boxCollider.Get()) collider->Destroy();
  _boxCollider.Reset();
  if (_currShoot) {
    if (GameSceneManager* scenes = GameSceneManager::TryInstance()) {
      scenes->UnLoadScene(_currShoot->scenePath);
    }
  }
  ReleaseLevelAssets();
  // A script may still hold the ended manager: it keeps nothing of the level.
  _mainCharacter.Reset();
  _teammates.clear();
  _mapNavMeshData.Reset();
  MonoSingleton<ShootGameManager>::OnDestroy();
}

void ShootGameManager::ReleaseLevelAssets() {
  // Moves the list out before releasing, so a call that comes back here during a release finds an
  // empty member and no reference is released twice.
  std::vector<velk::Ref<Velk::Res::AssetReference>> references = std::move(scenesAssetReferences);
  scenesAssetReferences.clear();
  for (velk::Ref<Velk::Res::AssetReference>& reference : references) {
    if (reference) reference->Release();
  }
}

// Stops everything: _isPause makes DoUpdate return at once and GetTimeScale answer 0. PauseBattle
// differs in that it skips only the fight steps and sends no notice.
void ShootGameManager::PauseLevel() {
  PauseAllAnim();
  ShootAudioManager::Instance()->PauseAllSound();
  ShootEffectManager::Instance()->PauseAll();
  // Set before the notice, whose handlers run at once and may ask for the time scale. ResumeLevel
  // keeps the same order.
  _isPause = true;
  MapEventShow::GamePauseChange();
}

void ShootGameManager::ResumeLevel() {
  ResumeAllAnim();
  ShootAudioManager::Instance()->ResumeAllSound();
  ShootEffectManager::Instance()->ResumeAll();
  _isPause = false;
  MapEventShow::GamePauseChange();
}

void ShootGameManager::PauseBattle() {
  PauseAllAnim();
  ShootAudioManager::Instance()->PauseAllSound();
  ShootEffectManager::Instance()->PauseAll();
  _isPauseBattle = true;
}

void ShootGameManager::ResumeBattle() {
  ResumeAllAnim();
  ShootAudioManager::Instance()->ResumeAllSound();
  ShootEffectManager::Instance()->ResumeAll();
  _isPauseBattle = false;
}

void ShootGameManager::ResetAllAnim() {}

void ShootGameManager::PauseAllAnim() {
  if (CharacterManager* characters = CharacterManager::TryInstance()) characters->PauseAllChaAnim();
}

void ShootGameManager::ResumeAllAnim() {
  if (CharacterManager* characters = CharacterManager::TryInstance()) {
    characters->ResumeAllChaAnim();
  }
}

// May be called before the level exists. With a manager present the setting applies directly and
// any waiting one is dropped, so an older wish cannot reach a later level; otherwise it waits for
// the next accepted LoadMapInfo.
void ShootGameManager::SetSceneWater(bool active) {
  if (ShootGameManager* level = TryInstance()) {
    level->ActiveWater = active;
    _waterForNextLevel.reset();
    return;
  }
  _waterForNextLevel = active;
}

velk::Camera* ShootGameManager::GetShootMainCamera() {
  // The cached handle is weak: once the camera is gone it gives null and the current camera is
  // looked up again.
  if (velk::Camera* cached = _ShootCamera.Get()) return cached;
  velk::Camera* camera = ShootCameraManager::Instance()->GetCurCamera();
  _ShootCamera = camera;
  return camera;
}

float ShootGameManager::GetTimeScale() const { return _isPause ? 0.0f : velk::Time::TimeScale(); }

void ShootGameManager::ExitBulletTime() { ShootSkillReleaseManager::Instance()->CancelSkill(); }

bool ShootGameManager::SwitchWeapon() {
  ChaState* player = _mainCharacter.Get();
  return player && player->SwitchWeapon();
}

float ShootGameManager::StartFillingBullets() {
  ChaState* player = _mainCharacter.Get();
  // No reload starts during an attack. The 0 returned here also stands for having no player, so
  // the caller cannot tell the two apart.
  if (!player || player->IsAttacking()) return 0.0f;
  return player->StartFillingBullets();
}

void ShootGameManager::FinishFillingBullets() {
  if (ChaState* player = _mainCharacter.Get()) player->FinishFillingBullets();
}

int32_t ShootGameManager::GetWeaponidByIsCur(bool isCur) {
  ChaState* player = _mainCharacter.Get();
  WeaponObj* weapon = player ? player->GetWeaponInfoByIsCru(isCur) : nullptr;
  WeaponInfo* info = weapon ? weapon->GetWeaponInfo() : nullptr;
  // The scripts get -1 when there is no player, no weapon in that slot or no data for it;
  // GetBulletNumByIsCur answers -1 in the first two cases, where 0 means an empty magazine.
  return info ? info->id : -1;
}

int32_t ShootGameManager::GetBulletNumByIsCur(bool isCur) {
  ChaState* player = _mainCharacter.Get();
  WeaponObj* weapon = player ? player->GetWeaponInfoByIsCru(isCur) : nullptr;
  return weapon ? weapon->ammo : -1;
}

ShootTaskObj* ShootGameManager::GetCurTaskInfo() {
  ShootTaskManager* tasks = ShootTaskManager::TryInstance();
  return tasks ? tasks->GetCurrTaskObj() : nullptr;
}

ChaState* ShootGameManager::GetPlayer() const { return _mainCharacter.Get(); }
ChaState* ShootGameManager::GetMainPlayer() const { return _mainCharacter.Get(); }

ChaState* ShootGameManager::GetChaStatusByID(int32_t id) {
  CharacterManager* characters = CharacterManager::TryInstance();
  return characters ? characters->GetChaStateById(id) : nullptr;
}

// The range of the id tells what it names: below 1000 it is a dialog id, and above that the
// thousands decide. So 5012 is looked up among the units, 2012 among the views and 1012 among the
// object groups, while 7012 is again taken as a dialog id. An unknown character or group gives the
// zero vector, which is also a valid position.
velk::Vector3 ShootGameManager::GetWorldPosById(int32_t id) {
  ChaState* character = nullptr;
  CharacterManager* characters = CharacterManager::Instance();
  if (id < 1000) {
    character = characters->GetChaStateByDialogId(id);
  } else {
    switch (id / 1000) {
      case 5:
        character = DynamicUnitManager::Instance()->GetUnitById(id);
        break;
      case 2:
        return DynamicViewManager::Instance()->GetWorldPosById(id);
      case 1: {
        MapDynamicObjectGroup* group = DynamicGroupManager::Instance()->GetObjGroupById(id);
        return group ? group->position : velk::Vector3::Zero();
      }
      default:
        character = characters->GetChaStateByDialogId(id);
        break;
    }
  }
  return character ? character->Position() : velk::Vector3::Zero();
}

velk::Vector3 ShootGameManager::GetWorldPosByChaID(int32_t id) {
  ChaState* character = GetChaStatusByID(id);
  return character ? character->Position() : velk::Vector3::Zero();
}

int32_t ShootGameManager::GetConfigIDByChaID(int32_t id) {
  ChaState* character = GetChaStatusByID(id);
  return character ? character->characterInfo.id : 0;
}

void ShootGameManager::UpdateTaskProgress(int32_t taskId, int32_t update) {
  ShootTaskManager::Instance()->UpdateTaskProgress(taskId, update);
}

std::vector<velk::Ref<BaseSkillObj>> ShootGameManager::GetActiveSkillList() {
  // Returns a copy of the list, so changing it does not touch the manager's own, but the skill
  // objects in it are shared.
  return ShootSkillManager::Instance()->activeSkillList;
}

BaseSkillObj* ShootGameManager::GetActiveSkillDataByIndex(int32_t index) {
  return ShootSkillManager::Instance()->GetActiveSkillDataByIndex(index);
}

bool ShootGameManager::CheckSkillIsDragingByIndex(int32_t index) {
  return ShootSkillReleaseManager::Instance()->CheckSkillIsDragingByIndex(index);
}

int32_t ShootGameManager::GetCurPowerPoint() {
  return ShootPowerManager::Instance()->GetPowerPoint();
}
int32_t ShootGameManager::GetPowerNum() { return ShootPowerManager::Instance()->GetPowerPoint(); }
int32_t ShootGameManager::GetMaxPowerPoint() {
  return ShootPowerManager::Instance()->GetMaxPowerPoint();
}
void ShootGameManager::SetPowerPoint(int32_t point) {
  ShootPowerManager::Instance()->SetPowerPoint(point);
}
void ShootGameManager::ChangePowerPoint(int32_t point) {
  ShootPowerManager::Instance()->ChangePowerPoint(point);
}

std::vector<velk::Ref<ChaState>> ShootGameManager::GetAllTeamPlayer() {
  // No team at all becomes an empty list, so callers need not handle a missing one.
  return CharacterManager::Instance()->GetAllTeamPlayer().value_or(
      std::vector<velk::Ref<ChaState>>());
}

void ShootGameManager::ControlReleaseSkill(bool ban) {
  ShootSkillReleaseManager::Instance()->ControlReleaseSkill(ban);
}

int32_t ShootGameManager::GetKillMonsterCount() {
  return DamageManager::Instance()->GetKillMonsterCount();
}

std::vector<velk::Ref<DamageVerify>> ShootGameManager::GetLevelDamageInfo() {
  return DamageManager::Instance()->GetLevelDamageInfo();
}

void ShootGameManager::ClearGuideData() { ShootLocalDataManager::Instance()->ClearAllData(); }

void ShootGameManager::TriggerEvent(int32_t eventid) {
  MapEventManager::Instance()->TriggerWaitEvent(eventid);
}

int32_t ShootGameManager::GetActiveEvent() {
  const MapEventTrigger* offered = MapEventManager::Instance()->currActiveEventTrigger.Get();
  // The answer is -1 while no map event is on offer.
  return offered ? offered->eventId : -1;
}

void ShootGameManager::StartShootEvent() { MapEventManager::Instance()->StartEvent(); }

void ShootGameManager::ChangeAutoBattle() { ShootAIManager::Instance()->ChangeAutoBattle(); }

int32_t ShootGameManager::GetAutoBattleType() {
  return static_cast<int32_t>(ShootAIManager::Instance()->GetGameAutoBattleType());
}

std::optional<std::vector<ShootMazeHeroStatus>> ShootGameManager::GetHeroStatuses() {
  // Filled only for a level whose record brought statuses, see CreateMainPlayer; the return value
  // is a copy of the updated member.
  if (!_shootMazeHeroStatuses) return std::nullopt;
  CharacterManager* characters = CharacterManager::Instance();
  ShootRoguelikeManager* roguelike = ShootRoguelikeManager::Instance();
  std::vector<ShootMazeHeroStatus>& statuses = *_shootMazeHeroStatuses;
  for (size_t i = 0; i < statuses.size(); ++i) {
    // Read from the character manager's original list by index and not from _teammates; an entry
    // without a living handle keeps the values it had.
    ChaState* hero =
        i < characters->originalOurChars.size() ? characters->originalOurChars[i].Get() : nullptr;
    if (!hero) continue;
    PropertyInfo* prop = hero->GetProperty();
    int32_t limit = prop ? prop->GetHPLimit() : 0;
    int32_t hp = hero->resource ? hero->resource->hp : 0;
    // The reverse of the step in CreateMainPlayer: 800 hit points of a limit of 3200 become 2500.
    // A limit of 0 gives a share of 0 and avoids the division.
    int64_t share = limit > 0 ? velk::TruncToInt64(double(hp) / limit * kFullShare) : 0;
    if (BaseBuffObj* carried = hero->GetBuffObj(kCarriedHpBuff)) {
      const std::vector<double>& args = carried->buffInfo.args;
      // The bonus is in the same ten-thousandths: a share of 9500 with an argument of 1000 makes
      // 10500, which the next line cuts to 10000. That cap applies only to heroes with this buff.
      if (!args.empty()) share += velk::TruncToInt64(args[0]);
      share = std::min<int64_t>(share, kFullShare);
    }
    statuses[i].hp = static_cast<int32_t>(std::clamp<int64_t>(share, INT32_MIN, INT32_MAX));
    statuses[i].exp = roguelike->GetCurrExp();
    statuses[i].hero_lv = roguelike->GetCurrLevel();
  }
  return _shootMazeHeroStatuses;
}

void ShootGameManager::KillMainPlayer(bool ignoreResurrection) {
  if (ChaState* player = _mainCharacter.Get()) player->Kill(true, ignoreResurrection);
}

void ShootGameManager::MainPlayerResurrection() {
  ChaState* player = _mainCharacter.Get();
  if (!player) return;
  auto heal = velk::MakeRef<ChaResource>(kResurrectionHp, 0, 0);
  player->ModResource(heal.Get(), false);
  // Adds to the immunity the player already has and does not replace it: 0.5 becomes 2.5.
  player->SetImmuneTime(player->GetImmuneTime() + kResurrectionImmune);
  ShootItem item;
  item.id = kResurrectionItem;
  ShootRoguelikeManager::Instance()->MazeGetItem(item);
}

bool ShootGameManager::CheckGuideLevelStart() {
  if (!mapInfo) return false;
  velk::Vector3 saved = ShootLocalDataManager::Instance()->GetHeroPosition();
  velk::Vector3 born = mapInfo->levelInfo.bornPosition;
  // True when the saved position differs from the map's start, by height as well as on the ground.
  // The small tolerance absorbs rounding: positions 0.001 apart give 0.000001 and count as
  // different. Before the map configuration is in, the answer is false.
  return (saved - born).SqrMagnitude() >= kEqualSqrDistance;
}

int32_t ShootGameManager::GetShootWinTimes() const {
  return _currShoot ? _currShoot->shootWinTimes : 0;
}

velk::Vector3 ShootGameManager::GetCurMapPos() const {
  velk::SceneObject* map = _mapObj.Get();
  return map ? map->GetTransform()->GetPosition() : velk::Vector3::Zero();
}

float ShootGameManager::GetCurMapRotaAngle() const {
  velk::SceneObject* map = _mapObj.Get();
  // Without a map object the angle is 0, the same as for a map that is not turned.
  return map ? Yaw360(map->GetTransform()) : 0.0f;
}

void ShootGameManager::UpdateHPShow(int32_t chaid, bool show) {
  // Hiding needs only the id, so the notice goes out even for a character that can no longer be
  // found; showing needs the character's current values and does nothing without one.
  if (!show) {
    MapEventShow::HpRecover(chaid);
    return;
  }
  ChaState* character = GetChaStatusByID(chaid);
  if (!character) return;
  PropertyInfo* prop = character->GetProperty();
  const CharacterInfo& info = character->characterInfo;
  MapEventShow::HpChange(chaid, info.chaType, character->resource ? character->resource->hp : 0,
                         prop ? prop->GetHPLimit() : 0, info.hpUIHeigth, info.hpUIWidth,
                         character->GetShield(), true);
}

const ShootLevelInfo* ShootGameManager::CurrentLevel() const {
  // Points into this manager's own record, so it must not be kept beyond the manager, and a later
  // accepted LoadMapInfo changes what it shows.
  return _currShoot ? &*_currShoot : nullptr;
}

velk::SceneObject* ShootGameManager::MapObject() const { return _mapObj.Get(); }

}  // namespace Velk::ShootingGame
