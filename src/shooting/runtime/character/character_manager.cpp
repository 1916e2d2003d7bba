/*
 * Creates, lists, updates and retires the characters of a level, and looks up the records they are
 * built from. CreateCharacter takes a character from the pool of its model path, initialises and
 * lists it, and loads the model last; OnModelLoaded then runs the creator's callback. Listed
 * characters sit in ourChars or enemysChars, and _listSide (1, 2, or 0 for neither) must change
 * together with the list. PoolClose hands a character back at once but only queues its leaving the
 * list. DoUpdate settles that queue first, then picks targets, then steps the characters.
 */
#include "shooting/runtime/character/character_manager.h"

#include <algorithm>
#include <utility>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/pool/pool_base.h"
#include "engine/base/log.h"
#include "engine/lua/lua_convert.h"
#include "engine/lua/lua_ref.h"
#include "engine/math/quaternion.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "script/lua_value_to.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/character/script_record.h"
#include "shooting/runtime/character/shoot_ai_manager.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "world/actors/base/actor_asset_loads.h"

namespace Velk::ShootingGame {

namespace {

// Only reserves room for the config maps; they still grow beyond it.
constexpr size_t kConfigCapacity = 64;
// Used by the main player, teammates and companions, and by CreateCharacter when a caller passes a
// height of 0.
constexpr float kDefaultHpHeight = 2.2f;
constexpr float kDefaultHpWidth = 1.0f;
// Dialog ids from 5000 to 5999, both ends included, belong to the units of DynamicUnitManager and
// not to the character lists.
constexpr int32_t kUnitDialogFirst = 5000;
constexpr int32_t kUnitDialogLast = 5999;
constexpr const char* kBossLayer = "ShootBoss";
constexpr const char* kAttrFunction = "GetAttrCSharpInfo";
constexpr const char* kWeaponFunction = "GetWeaponCSharpInfo";
/// Companions of companions are made down to this depth.
constexpr int kMaxCompanionDepth = 4;

// Any side other than 1 yields the enemy list, so callers have to rule out 0, the mark of an
// unlisted character, themselves.
std::vector<velk::Ref<ChaState>>& SideList(CharacterManager& registry, int32_t side) {
  return side == 1 ? registry.ourChars : registry.enemysChars;
}

/// The first table result of a script function called with one id, as T; none for nil.
template <class T>
std::optional<T> ScriptRecord(const char* function, int32_t id) {
  std::optional<velk::LuaValue> row = ShootScriptFunctions::FirstResult(function, {id});
  if (!row) return std::nullopt;
  // A record that does not convert is logged and then treated like a missing one, so callers have
  // a single failure case.
  try {
    return LuaValueTo<T>(LuaManager::Instance()->Env(), *row);
  } catch (const std::exception& error) {
    velk::LogError("{}({}): {}", function, id, error.what());
    return std::nullopt;
  }
}

/// A new T filled from the table a script function returns for one id; null for nil or a
/// record that does not fit, which is logged.
template <class T>
velk::Ref<T> ScriptObject(const char* function, int32_t id) {
  std::optional<velk::LuaTable> table = ScriptRecord<velk::LuaTable>(function, id);
  if (!table) return nullptr;
  velk::Ref<T> made = velk::MakeRef<T>();
  // A record that fails halfway is dropped with its partly filled object; callers get a complete
  // record or null.
  try {
    ReadScriptRecord(*table, *made);
  } catch (const std::exception& error) {
    velk::LogError("{}({}): {}", function, id, error.what());
    return nullptr;
  }
  return made;
}

}  // namespace

CharacterManager::CharacterManager() {
  characterConfig.reserve(kConfigCapacity);
  propertyConfig.reserve(kConfigCapacity);
  weaponConfig.reserve(kConfigCapacity);
}

CharacterManager::~CharacterManager() = default;

// The weapons are equipped in the creation callback and not here, because their models hang on a
// bind point of the character's model, which may still be loading when this returns.
ChaState* CharacterManager::CreateMainPlayer(int32_t configId, int32_t level, int32_t skillId,
                                             const std::vector<int32_t>& weaponIdList,
                                             velk::Vector3 pos, float degree) {
  // The id list is captured by copy, since the callback can run long after the caller's vector is
  // gone.
  auto equip = CreateCallback::Closure(this, [this, weapons = weaponIdList](ChaState* character) {
    for (int32_t id : weapons)
      AddWeapon(character, id);
    // Selected after all weapons are added, as SwitchWeapon does nothing on an empty list; false
    // keeps the switch sound silent.
    character->SwitchWeapon(0, false);
    MainPlayerLoadFinish = true;
  });
  return CreateCharacter(configId, level, pos, degree, 1.0f, kDefaultHpHeight, kDefaultHpWidth,
                         true, equip);
}

ChaState* CharacterManager::CreateTeammate(int32_t configId, int32_t level, velk::Vector3 pos,
                                           float degree) {
  return CreateCharacter(configId, level, pos, degree, 1.0f, kDefaultHpHeight, kDefaultHpWidth,
                         true, {});
}

// Builds a character around a private copy of its record. The pointer returned may still lack its
// model, so work that needs the model belongs in callBack. With use false the character is
// initialised and its model loaded, but it is not placed, listed or given weapons, physics or
// companions.
ChaState* CharacterManager::CreateCharacter(int32_t configId, int32_t level, velk::Vector3 pos,
                                            float degree, float scale, float hpHeigth,
                                            float hpWidth, bool use, CreateCallback callBack) {
  CharacterInfo record = GetCharacterConfigById(configId);
  record.hpUIHeigth = hpHeigth == 0.0f ? kDefaultHpHeight : hpHeigth;
  record.hpUIWidth = hpWidth == 0.0f ? kDefaultHpWidth : hpWidth;
  // Written to the copy, so the stored record keeps its radius: 0.5 at scale 2 becomes 1.0 for
  // this character alone.
  record.bodyRadius *= scale;
  ChaState* character = PoolSpwn(record.modelPath);
  // Must be read before MakeRoot, which sets both the transform and IsLoading. A reused character
  // has a root already, and one still loading is served by the load under way.
  const bool needsModel = !character->transform && !character->IsLoading;
  if (needsModel) MakeRoot(character);
  // A new id for every life, even of a reused object; callbacks left from an earlier life
  // recognise by it that they are stale.
  character->chaId = characterId++;
  // The sum is formed in 64 bits: ids from the scripts may lie anywhere in the integers.
  const int64_t attributeId = int64_t(level) + record.attributeId - 1;
  // Levels count from 1 on consecutive attribute records: attributeId 100 at level 3 reads record
  // 102. A sum outside 32 bits gets default properties in place of a lookup.
  const velk::Ref<PropertyInfo> base = std::in_range<int32_t>(attributeId)
                                           ? GetPropertyConfigById(int32_t(attributeId))
                                           : velk::MakeRef<PropertyInfo>();
  character->Init(record, base.Get(), use);
  if (use) {
    character->OrderRotateTo(degree);
    if (velk::Transform* root = character->transform.Get()) {
      root->SetLocalScale(velk::Vector3::One() * scale);
      root->SetPosition(pos);
      root->SetRotation(velk::Quaternion::AngleAxis(degree, velk::Vector3::Up()));
    }
    // The main player is left out because CreateMainPlayer's callback equips it. The attributes
    // are computed again since the weapon brings properties of its own.
    if (record.armsId > 0 && !character->IsMainPlayer()) {
      AddWeapon(character, record.armsId);
      character->AttrRecheck();
    }
    // From here on searches and updates can see the character, which is why its position and
    // weapon are set before.
    AddChaStateInList(character);
    character->InitPhysics();
    character->InitSkill();
    character->InitBlood();
    character->SetShadowCasting(true);
    if (record.chaType == int32_t(EChaType::TeamPlayer)) {
      if (ShootGameManager* levelManager = ShootGameManager::TryInstance()) {
        character->SetFollowTarget(levelManager->GetMainPlayer());
      }
    }
    if (record.subordinateId > 0 && _companionDepth >= kMaxCompanionDepth) {
      // A record that names itself, or a loop of records, would make companions for ever.
      velk::LogError("character {}: companions nest deeper than {}; {} is not made", configId,
                     kMaxCompanionDepth, record.subordinateId);
    } else if (record.subordinateId > 0) {
      // The companion stands one unit ahead in the direction the character faces, at scale 1
      // whatever the owner's scale.
      const velk::Vector3 ahead =
          velk::Quaternion::AngleAxis(degree, velk::Vector3::Up()) * velk::Vector3::Forward();
      // The counter covers the nested call only. A record naming itself makes companions at depths
      // 0 to 3, four in a chain, and the fourth finds the depth at 4 and makes none.
      ++_companionDepth;
      ChaState* companion = CreateCharacter(record.subordinateId, level, pos + ahead, degree, 1.0f,
                                            kDefaultHpHeight, kDefaultHpWidth, true, {});
      --_companionDepth;
      character->subordinateList.emplace_back(companion);
    }
  }
  // The model's arrival must find every creation step done, and an asset that is already loaded
  // may answer at once; a reused character whose model is attached gets its callback now, as a
  // fresh one does on arrival.
  if (character->IsSetViewed) {
    if (callBack) callBack(character);
    return character;
  }
  // A character still loading for a life that ended before its model came is served by that
  // load: its arrival runs the callback of the life that holds the character then.
  character->_createCallback = callBack;
  if (needsModel) LoadModel(character);
  return character;
}

// Pools are kept per model path, so a reused character already wears, or is loading, the right
// model.
ChaState* CharacterManager::PoolSpwn(const std::string& modelPath) {
  std::unique_ptr<Pool>& pool = _chaStatePool[modelPath];
  if (!pool) pool = std::make_unique<Pool>(kPoolCapacity);
  velk::Ref<ChaState> character;
  if (pool->Spwan(character)) _madeChars.push_back(character);
  // A character closed and taken again before the next update is still queued for removal from
  // its old list; that is settled now, or the queue would take out its new entry.
  SettlePendingRemoval(character.Get());
  character->Reset();
  // Undoes the deactivation done by PoolClose; a character without a root gets one from MakeRoot
  // afterwards.
  if (velk::Transform* root = character->transform.Get()) root->GetSceneObject()->SetActive(true);
  return character.Get();
}

// The root is loaded synchronously so that the character has a transform to place and scale right
// away, while its model arrives later beneath it.
void CharacterManager::MakeRoot(ChaState* character) {
  character->assetReferences.clear();
  velk::Object* baseAsset = nullptr;
  character->assetReferences.push_back(actor_assets::LoadSync(baseViewPath, baseAsset));
  velk::Transform* own = GetSceneObject() ? GetSceneObject()->GetTransform() : nullptr;
  velk::SceneObject* root = actor_assets::Instantiate(baseAsset, own, baseViewPath);
  // Without a base view asset a bare object serves as the root, so creation continues.
  if (!root) root = velk::SceneObject::Create("CharacterObj");
  if (own && root->GetTransform()->GetParent() != own) root->GetTransform()->SetParent(own, false);
  character->transform = root->GetTransform();
  // Tells a later CreateCharacter that a load is under way, so that a reuse before the model
  // arrives does not start a second one.
  character->IsLoading = true;
}

void CharacterManager::LoadModel(ChaState* character) {
  // Held weakly, so the pending load does not keep the character alive; if it is gone on arrival,
  // the asset is ignored.
  const velk::Weak<ChaState> target(character);
  const std::string path = character->characterInfo.modelPath;
  auto arrived = ResManager::LoadCallback::Closure(this, [this, target](velk::Object* asset) {
    if (ChaState* loaded = target.Get()) OnModelLoaded(loaded, asset);
  });
  character->assetReferences.push_back(actor_assets::AsyncLoad(path, arrived));
}

void CharacterManager::OnModelLoaded(ChaState* character, velk::Object* asset) {
  const std::string& path = character->characterInfo.modelPath;
  velk::Transform* root = character->transform.Get();
  velk::SceneObject* model = asset && root ? actor_assets::Instantiate(asset, root, path) : nullptr;
  if (!model) {
    velk::LogError("模型加载失败：{}", path);
    return;
  }
  // The view is attached before the callback runs, because the main player's callback adds weapons
  // that look for bind points on it.
  character->SetView(model);
  character->IsLoading = false;
  // Taken out and cleared before the call, so it runs once and a callback stored during the call
  // is not wiped afterwards.
  const CreateCallback callBack = std::move(character->_createCallback);
  character->_createCallback = {};
  if (callBack) callBack(character);
  // A character closed while loading still receives its model, but stays without shadows as long
  // as it rests in the pool.
  if (character->IsInUse()) character->SetShadowCasting(true);
  // A content without the boss layer leaves the boss where its model put it.
  const int bossLayer = velk::Layers::NameToLayer(kBossLayer);
  if (character->characterInfo.chaType == int32_t(EChaType::BossEnemy) && bossLayer >= 0) {
    Utils::ChangeLayer(model, bossLayer, true);
  }
}

// Every camp but Our goes into the enemy list, Neutral included, so walks over that list have to
// check for Neutral themselves.
void CharacterManager::AddChaStateInList(ChaState* character) {
  const velk::Ref<ChaState> keep(character);
  if (character->characterInfo.camp == int32_t(ECamp::Our)) {
    ourChars.push_back(keep);
    character->_listSide = 1;
    const int32_t type = character->characterInfo.chaType;
    // originalOurChars records players and teammates listed here as ours. A later change of camp
    // neither adds to it nor takes from it.
    if (type == int32_t(EChaType::MainPlayer) || type == int32_t(EChaType::TeamPlayer)) {
      originalOurChars.push_back(keep);
    }
  } else {
    enemysChars.push_back(keep);
    character->_listSide = 2;
  }
}

// Compares held pointers and not live objects, so a destroyed character is still found and taken
// out. For one that is in no list it does nothing.
void CharacterManager::RemoveFromList(ChaState* character) {
  if (character->_listSide == 0) return;
  std::vector<velk::Ref<ChaState>>& list = SideList(*this, character->_listSide);
  const auto found = std::find_if(list.begin(), list.end(), [character](const auto& entry) {
    return entry.Raw() == character;
  });
  if (found != list.end()) list.erase(found);
  character->_listSide = 0;
}

void CharacterManager::SettlePendingRemoval(ChaState* character) {
  if (!character->_removePending) return;
  character->_removePending = false;
  RemoveFromList(character);
  // The queue entry goes as well, so that closing the character again before the next update
  // leaves one entry and not two.
  std::erase_if(removeTemp, [character](const auto& entry) { return entry.Raw() == character; });
}

// Only marks and queues; the lists keep the character until the next DoUpdate, so this may be
// called while they are being walked. The mark makes a repeated call harmless.
void CharacterManager::RemoveCharacter(ChaState* chaState) {
  if (!chaState || chaState->_removePending) return;
  chaState->_removePending = true;
  removeTemp.emplace_back(chaState);
}

void CharacterManager::PoolClose(ChaState* chaState) {
  if (!chaState) return;
  // The path in the character's own record leads back to the pool that PoolSpwn took it from, so
  // modelPath must not change during a life.
  std::unique_ptr<Pool>& pool = _chaStatePool[chaState->characterInfo.modelPath];
  if (!pool) pool = std::make_unique<Pool>(kPoolCapacity);
  RemoveCharacter(chaState);
  // A character closed before its model came ends that life: the model attaches on arrival, but
  // the creator's callback is not run for a character in its pool.
  chaState->_createCallback = {};
  if (velk::Transform* root = chaState->transform.Get()) root->GetSceneObject()->SetActive(false);
  chaState->SetShadowCasting(false);
  // A character closed twice is taken back once; the pool logs the second.
  if (chaState->IsInUse()) pool->Close(chaState);
}

// Moves a character between the sides in the middle of a level. The running attack and the target
// are dropped, because the old target may now be on its own side.
void CharacterManager::ChangeChaCamp(ChaState* chaState, int32_t camp) {
  if (!chaState || chaState->characterInfo.camp == camp) return;
  chaState->characterInfo.camp = camp;
  chaState->CancelAttack(false);
  chaState->SetAttackTarget(nullptr);
  // The list to leave: 2 when joining Our, 1 when joining Enemy. Turning Neutral gives 0, and the
  // character stays listed where it is. A neutral in the enemy list that becomes Enemy has side 2,
  // not 1, and needs no move either.
  const int32_t from = camp == int32_t(ECamp::Our) ? 2 : camp == int32_t(ECamp::Enemy) ? 1 : 0;
  if (from == 0 || chaState->_listSide != from) return;
  // A character still queued for removal leaves with its queue entry, not in its new list.
  if (chaState->_removePending) return;
  RemoveFromList(chaState);
  const velk::Ref<ChaState> keep(chaState);
  // The opposite side is 3 minus the old one: 2 leads to 1 and 1 leads to 2.
  SideList(*this, 3 - from).push_back(keep);
  chaState->_listSide = 3 - from;
  if (camp == int32_t(ECamp::Our)) {
    if (ShootGameManager* level = ShootGameManager::TryInstance()) {
      chaState->SetFollowTarget(level->GetMainPlayer());
    }
  }
}

void CharacterManager::ReleaseChastate(ChaState* character) {
  character->SetShadowCasting(false);
  // The scene object goes before the asset handles, so nothing instantiated from an asset outlives
  // the reference to it.
  if (velk::Transform* root = character->transform.Get()) root->GetSceneObject()->Destroy();
  for (velk::Ref<Velk::Res::AssetReference>& handle : character->assetReferences) {
    actor_assets::Release(handle);
  }
  character->assetReferences.clear();
}

void CharacterManager::Dispose() {
  // Walks a copy, so a change to the list during a release cannot disturb the loop.
  for (const velk::Ref<ChaState>& character : std::vector(ourChars)) {
    if (character) ReleaseChastate(character.Get());
  }
  for (const velk::Ref<ChaState>& character : std::vector(enemysChars)) {
    if (character) ReleaseChastate(character.Get());
  }
  for (auto& [path, pool] : _chaStatePool) {
    if (pool) pool->Destroy();
  }
  _chaStatePool.clear();
}

// The leading two digits choose the script table: 2105 shrinks to 210 and then 21, a hero, while
// 3101 ends at 31, an enemy. Ids below 100 are tested as they stand, so 25 is a hero and 7 an
// enemy.
const char* CharacterManager::CharacterConfigFunction(int32_t characterId) {
  int32_t lead = characterId;
  while (lead > 99)
    lead /= 10;
  return lead >= 20 && lead <= 29 ? "GetRoleBaseHeroCSharpInfo" : "GetRoleBaseEnemyCSharpInfo";
}

// Returned by value, so CreateCharacter can alter its copy freely. An id without a record yields a
// default one, not an error.
CharacterInfo CharacterManager::GetCharacterConfigById(int32_t characterId) {
  if (auto found = characterConfig.find(characterId); found != characterConfig.end()) {
    return found->second;
  }
  return ScriptRecord<CharacterInfo>(CharacterConfigFunction(characterId), characterId)
      .value_or(CharacterInfo{});
}

// Callers receive a clone and can change it without touching the cached set. A failed lookup gives
// default properties and is not cached, so the next call asks the scripts again.
velk::Ref<PropertyInfo> CharacterManager::GetPropertyConfigById(int32_t propId) {
  if (auto found = propertyConfig.find(propId); found != propertyConfig.end()) {
    return found->second->Clone();
  }
  velk::Ref<PropertyInfo> set = ScriptObject<PropertyInfo>(kAttrFunction, propId);
  if (!set) return velk::MakeRef<PropertyInfo>();
  propertyConfig.emplace(propId, set);
  return set->Clone();
}

// Never returns null, so callers read attributeId unchecked. The pointer is not a copy: the record
// is shared by every weapon of that id and stays owned by this manager.
WeaponInfo* CharacterManager::GetWeaponConfigById(int32_t weaponId) {
  if (auto found = weaponConfig.find(weaponId); found != weaponConfig.end()) {
    return found->second.Get();
  }
  velk::Ref<WeaponInfo> weapon = ScriptObject<WeaponInfo>(kWeaponFunction, weaponId);
  if (!weapon) {
    // Not cached: the scripts may know the id later.
    _madeRecords.push_back(velk::MakeRef<WeaponInfo>());
    return _madeRecords.back().Get();
  }
  weaponConfig.emplace(weaponId, weapon);
  return weapon.Get();
}

void CharacterManager::AddWeapon(ChaState* chaState, int32_t armsId) {
  if (!chaState) return;
  WeaponInfo* weapon = GetWeaponConfigById(armsId);
  chaState->AddWeapon(weapon, GetPropertyConfigById(weapon->attributeId).Get());
}

// The last argument asks for an event carrying the replaced weapon, which the two-argument
// overload does not create.
void CharacterManager::CollectWeapon(ChaState* chaState, int32_t armsId) {
  if (!chaState) return;
  WeaponInfo* weapon = GetWeaponConfigById(armsId);
  chaState->CollectWeapon(weapon, GetPropertyConfigById(weapon->attributeId).Get(), true);
}

// A closed character is still found until the next DoUpdate takes it off its list.
ChaState* CharacterManager::GetChaStateById(int32_t id) const {
  for (const auto* list : {&ourChars, &enemysChars}) {
    for (const velk::Ref<ChaState>& character : *list) {
      if (character && character->chaId == id) return character.Get();
    }
  }
  return nullptr;
}

// Several characters can share a config id; the first in list order is returned, ours before the
// enemies.
ChaState* CharacterManager::GetChaStateByConfigId(int32_t configId) const {
  for (const auto* list : {&ourChars, &enemysChars}) {
    for (const velk::Ref<ChaState>& character : *list) {
      if (character && character->characterInfo.id == configId) return character.Get();
    }
  }
  return nullptr;
}

// Ids outside the unit range are looked up on our side only, so an enemy's dialog id finds
// nothing.
ChaState* CharacterManager::GetChaStateByDialogId(int32_t id) const {
  if (id >= kUnitDialogFirst && id <= kUnitDialogLast) {
    DynamicUnitManager* units = DynamicUnitManager::TryInstance();
    return units ? units->GetUnitById(id) : nullptr;
  }
  for (const velk::Ref<ChaState>& character : ourChars) {
    if (character && character->characterInfo.dialogId == id) return character.Get();
  }
  return nullptr;
}

// No living tower gives nullopt and never an empty vector, so a result that is present has at
// least one entry.
std::optional<std::vector<velk::Ref<ChaState>>> CharacterManager::GetAllTower() const {
  std::optional<std::vector<velk::Ref<ChaState>>> towers;
  for (const velk::Ref<ChaState>& character : ourChars) {
    if (!character || character->IsDead) continue;
    if (character->characterInfo.chaType != int32_t(EChaType::Tower)) continue;
    if (!towers) towers.emplace();
    towers->push_back(character);
  }
  return towers;
}

// Unlike GetAllTower this includes dead teammates; as there, none at all gives nullopt.
std::optional<std::vector<velk::Ref<ChaState>>> CharacterManager::GetAllTeamPlayer() const {
  std::optional<std::vector<velk::Ref<ChaState>>> team;
  for (const velk::Ref<ChaState>& character : ourChars) {
    if (!character || character->characterInfo.chaType != int32_t(EChaType::TeamPlayer)) continue;
    if (!team) team.emplace();
    team->push_back(character);
  }
  return team;
}

// Looks at living players and teammates only and compares hp exactly with the limit. With none of
// them alive the answer is true.
bool CharacterManager::CheckIsFullHp() const {
  for (const velk::Ref<ChaState>& character : ourChars) {
    if (!character || character->IsDead) continue;
    const int32_t type = character->characterInfo.chaType;
    if (type != int32_t(EChaType::MainPlayer) && type != int32_t(EChaType::TeamPlayer)) continue;
    if (character->resource->hp != character->GetProperty()->GetHPLimit()) return false;
  }
  return true;
}

// Returns the first selectable enemy in list order, which need not be the nearest. Neutrals are
// skipped because they share this list.
ChaState* CharacterManager::HasEnemy() const {
  for (const velk::Ref<ChaState>& character : enemysChars) {
    if (!character || character->IsCannotBeSelected()) continue;
    if (character->characterInfo.camp == int32_t(ECamp::Neutral)) continue;
    return character.Get();
  }
  return nullptr;
}

// Here camp is the side to be searched: Enemy selects the enemy list and any other value ours. The
// body radius counts, so a character whose edge reaches into the shape can be hit.
std::vector<velk::Ref<ChaState>> CharacterManager::SearchTargetByPos(
    const Shape& shape, velk::Vector3 pivot, float shapeDegree, int32_t camp, int32_t excludeChaId,
    bool nearest) {
  const std::vector<velk::Ref<ChaState>>& list =
      camp == int32_t(ECamp::Enemy) ? enemysChars : ourChars;
  // An empty result allocates nothing.
  std::vector<velk::Ref<ChaState>> found;
  float best = 0.0f;
  for (const velk::Ref<ChaState>& character : list) {
    if (!character || character->chaId == excludeChaId || character->IsCannotBeSelected()) continue;
    if (character->characterInfo.camp == int32_t(ECamp::Neutral)) continue;
    const velk::Vector3 position = character->Position();
    if (!Utils::CircleHitOther(position, character->characterInfo.bodyRadius, pivot, shapeDegree,
                               shape)) {
      continue;
    }
    const float distance = velk::Vector3::Distance(position, pivot);
    // Only the front entry is sure to be the nearest; the rest is not sorted. Distances 5, 3, 4
    // give 5, then 3 5, then 3 5 4.
    if (nearest && (found.empty() || distance < best)) {
      found.insert(found.begin(), character);
      best = distance;
    } else {
      found.push_back(character);
    }
  }
  return found;
}

void CharacterManager::PauseAllChaAnim() {
  for (const auto* list : {&ourChars, &enemysChars}) {
    for (const velk::Ref<ChaState>& character : *list) {
      if (character) character->PauseAnim();
    }
  }
}

void CharacterManager::ResumeAllChaAnim() {
  for (const auto* list : {&ourChars, &enemysChars}) {
    for (const velk::Ref<ChaState>& character : *list) {
      if (character) character->ResumeAnim();
    }
  }
}

void CharacterManager::DoAwake() {}

// One frame in a fixed order: settle removals, choose targets for both sides, then step everyone.
// Closed characters are thus off the lists before a search can read them.
void CharacterManager::DoUpdate(float deltaTime) {
  // The queue is taken over whole, so a removal requested meanwhile waits for the next frame. The
  // clear makes sure it is empty, which a move alone does not promise.
  const std::vector<velk::Ref<ChaState>> queued = std::move(removeTemp);
  removeTemp.clear();
  // By the held pointer: a character the pool discarded is destroyed but still listed.
  for (const velk::Ref<ChaState>& entry : queued) {
    ChaState* character = entry.Raw();
    // An entry without the mark was already settled by a reuse from the pool, and its character
    // must keep its new place.
    if (!character || !character->_removePending) continue;
    character->_removePending = false;
    RemoveFromList(character);
  }
  SearchTarget(ourChars, enemysChars);
  SearchTarget(enemysChars, ourChars);
  // Both walks are over copies taken before either starts: summons, camp changes and removals
  // during a step leave the walk in order, and a character moved to the other side is not
  // updated twice.
  _walkOurs.assign(ourChars.begin(), ourChars.end());
  _walkEnemies.assign(enemysChars.begin(), enemysChars.end());
  for (const auto& [walk, side] : {std::pair{&_walkOurs, 1}, std::pair{&_walkEnemies, 2}}) {
    for (auto it = walk->rbegin(); it != walk->rend(); ++it) {
      ChaState* character = it->Get();
      // The copy may be out of date by now: a character removed or moved to the other side since
      // then no longer matches and is skipped.
      if (!character || character->_listSide != side) continue;
      // One character's failure (a script error in a hook, a reference gone) is its own: the
      // others still take their step.
      try {
        // The AI runs first, so its decisions take effect in the same frame's update.
        ShootAIManager::ExcuteAI(character, deltaTime);
        character->DoUpdate(deltaTime);
      } catch (const std::exception& error) {
        velk::LogError("character {} ({}): {}", character->chaId, character->characterInfo.id,
                       error.what());
      }
    }
  }
  // Empties the copies so they do not hold characters until the next frame; the vectors keep their
  // capacity for reuse.
  _walkOurs.clear();
  _walkEnemies.clear();
}

// Gives each ready searcher in list1 the nearest target from list2. Distances are gaps between
// body edges, and only a strictly nearer candidate displaces the current target, so a tie changes
// nothing.
void CharacterManager::SearchTarget(const std::vector<velk::Ref<ChaState>>& list1,
                                    const std::vector<velk::Ref<ChaState>>& list2) {
  // What every searcher reads of a candidate is read once: nothing a search does moves a
  // character or changes whether it can be chosen, so the results and their order are the same.
  _candidates.clear();
  for (const velk::Ref<ChaState>& entry : list2) {
    ChaState* candidate = entry.Get();
    if (!candidate || candidate->IsCannotBeSelected()) continue;
    const CharacterInfo& info = candidate->characterInfo;
    if (info.camp == int32_t(ECamp::Neutral)) continue;
    _candidates.push_back(
        {candidate, candidate->Position(), info.bodyRadius, info.camp, candidate->unitGroupId});
  }
  for (size_t i = 0; i < list1.size(); ++i) {
    ChaState* searcher = list1[i].Get();
    if (!searcher || !searcher->CheckCanAttack()) continue;
    ChaState* current = searcher->GetAttackTarget();
    // A living target is kept while the change cooldown runs, which stops a searcher from flipping
    // between two enemies at similar distance. A dead or missing target is replaced without
    // waiting.
    if (current && !current->IsDead && searcher->changeAttackTargetCD > 0.0f) continue;
    if (!searcher->IsInAttackInterval()) continue;
    const CharacterInfo& info = searcher->characterInfo;
    float searchDistance = info.searchRadius;
    float pursuitDistance = float(info.pursuitMax);
    if (const WeaponObj* weapon = searcher->GetCurrWeaponObj(false)) {
      // The main player reaches as far as the weapon in hand; others use their own search radius.
      // A positive pursuit on the weapon overrides the character's for everyone.
      if (searcher->IsMainPlayer()) searchDistance = weapon->GetWeaponInfo()->attackDistance;
      if (weapon->GetWeaponInfo()->pursuit > 0.0f) {
        pursuitDistance = weapon->GetWeaponInfo()->pursuit;
      }
    }
    const velk::Vector3 from = searcher->Position();
    // Empty while there is no target to beat; any candidate in range is then accepted.
    std::optional<float> best;
    if (current) {
      // With centres 10 apart and radii 0.5 and 1.5 the gap is 8.
      const float gap = velk::Vector3::Distance(from, current->Position()) - info.bodyRadius -
                        current->characterInfo.bodyRadius;
      // A target is lost only beyond both distances: with search 8 and pursuit 12, a gap of 10
      // keeps it, though a new target would have to be within 8.
      if (current->IsCannotBeSelected() || (gap > pursuitDistance && gap > searchDistance)) {
        searcher->SetAttackTarget(nullptr);
      } else {
        best = gap;
      }
    }
    const int32_t lockGroup = searcher->LockAttackGroupId;
    for (const Candidate& candidate : _candidates) {
      // This also passes over a target dropped just above, so it cannot be chosen again in the
      // same search.
      if (candidate.cha == current || candidate.camp == info.camp) continue;
      // A lock group of 1 or more limits the choice to that group; lower values set no limit.
      if (lockGroup >= 1 && candidate.group != lockGroup) continue;
      const float gap =
          velk::Vector3::Distance(from, candidate.position) - info.bodyRadius - candidate.radius;
      if (gap > searchDistance || (best && !(gap < *best))) continue;
      searcher->SetAttackTarget(candidate.cha);
      searcher->changeAttackTargetCD = kChangeTargetCD;
      best = gap;
    }
  }
  _candidates.clear();
}

// Uses find and not operator[], so asking about an unknown path creates no entry and gives 0.
int32_t CharacterManager::PooledCount(const std::string& modelPath) const {
  const auto found = _chaStatePool.find(modelPath);
  return found == _chaStatePool.end() || !found->second ? 0 : found->second->UnUseCount();
}

}  // namespace Velk::ShootingGame
