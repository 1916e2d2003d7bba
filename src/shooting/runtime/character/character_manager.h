// The owner of every character of a shooting level: it fetches the records of characters,
// attribute sets and weapons from the scripts (caching the latter two), creates characters from
// pools kept per model path, lists them by side, runs each frame's target search, AI and update,
// and answers the queries of the level, skills, buffs, bullets and level scripts. A per-level
// singleton component, woken, updated and destroyed by the level manager. Characters made during
// the level stay in memory until it is quit, so kept references never dangle; a reference to an
// earlier life tests null through `ChaLink`.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/runtime/character/character_info.h"
#include "shooting/runtime/character/shape.h"

template <class T>
class ObjectPoolManager;

namespace Velk::ShootingGame {

class ChaState;
class PropertyInfo;
class WeaponInfo;

class VELK_REFLECT CharacterManager : public MonoSingleton<CharacterManager> {
 public:
  using CreateCallback = velk::Delegate<void(ChaState* character)>;

  /// The asset of the base object under which every model hangs.
  static constexpr const char* baseViewPath = "Models/Prefabs/CharacterObj";
  /// Idle characters kept per model path.
  static constexpr int32_t kPoolCapacity = 20;
  /// Seconds a character keeps a chosen target before switching to a nearer one.
  static constexpr float kChangeTargetCD = 1.0f;

  CharacterManager();
  ~CharacterManager() override;

  /// The main player and each teammate made in camp 1, in creation order; dead ones stay.
  std::vector<velk::Ref<ChaState>> originalOurChars;
  /// Camp 1.
  std::vector<velk::Ref<ChaState>> ourChars;
  /// Camps 0 and 2.
  std::vector<velk::Ref<ChaState>> enemysChars;
  /// Set once the main player's model is attached and its weapons equipped.
  bool MainPlayerLoadFinish = false;

  /// The next runtime id: process-wide, never reset between levels.
  VELK_PROPERTY static int32_t GetCharacterId() { return characterId; }

  // Creation and removal.

  ChaState* CreateMainPlayer(int32_t configId, int32_t level, int32_t skillId,
                             const std::vector<int32_t>& weaponIdList, velk::Vector3 pos,
                             float degree);
  ChaState* CreateTeammate(int32_t configId, int32_t level, velk::Vector3 pos, float degree);
  ChaState* CreateCharacter(int32_t configId, int32_t level, velk::Vector3 pos, float degree,
                            float scale, float hpHeigth, float hpWidth, bool use,
                            CreateCallback callBack);
  /// Queues removal from the lists for the start of the next update.
  void RemoveCharacter(ChaState* chaState);
  /// Returns a character to the pool of its model path; hides it.
  void PoolClose(ChaState* chaState);
  void ChangeChaCamp(ChaState* chaState, int32_t camp);
  /// Destroys every listed character's object, releases its loads and destroys the pools.
  VELK_NATIVE void Dispose() override;

  // Configuration.

  CharacterInfo GetCharacterConfigById(int32_t characterId);
  /// A fresh clone of the cached set.
  velk::Ref<PropertyInfo> GetPropertyConfigById(int32_t propId);
  /// The cached record itself; an empty record (not cached) when the scripts give none.
  WeaponInfo* GetWeaponConfigById(int32_t weaponId);
  void AddWeapon(ChaState* chaState, int32_t armsId);
  void CollectWeapon(ChaState* chaState, int32_t armsId);
  /// The scripts' function that answers for a character config id.
  static const char* CharacterConfigFunction(int32_t characterId);

  // Queries.

  ChaState* GetChaStateById(int32_t id) const;
  ChaState* GetChaStateByConfigId(int32_t configId) const;
  ChaState* GetChaStateByDialogId(int32_t id) const;
  /// The live towers of our side; none (scripts: nil) when there is none.
  std::optional<std::vector<velk::Ref<ChaState>>> GetAllTower() const;
  /// The teammates of our side, dead ones included; none when there is none.
  std::optional<std::vector<velk::Ref<ChaState>>> GetAllTeamPlayer() const;
  bool CheckIsFullHp() const;
  ChaState* HasEnemy() const;
  /// The characters of side `camp` (0: enemies, any other: ours) whose body meets `shape` placed
  /// at `pivot` turned by `shapeDegree`; with `nearest` the nearest comes first. A new list; an
  /// empty one allocates nothing.
  std::vector<velk::Ref<ChaState>> SearchTargetByPos(const Shape& shape, velk::Vector3 pivot,
                                                     float shapeDegree, int32_t camp,
                                                     int32_t excludeChaId, bool nearest);
  void PauseAllChaAnim();
  void ResumeAllChaAnim();

  // Per frame.

  void DoAwake();
  void DoUpdate(float deltaTime);
  /// One side's automatic target search against the other.
  void SearchTarget(const std::vector<velk::Ref<ChaState>>& list1,
                    const std::vector<velk::Ref<ChaState>>& list2);

  /// Idle characters kept for `modelPath`.
  VELK_NATIVE int32_t PooledCount(const std::string& modelPath) const;
  /// Every character made during the level, listed or not.
  VELK_NATIVE size_t MadeCount() const { return _madeChars.size(); }

 private:
  using Pool = ObjectPoolManager<ChaState>;

  ChaState* PoolSpwn(const std::string& modelPath);
  /// The root object under the registry's object, from the base asset, loaded at once.
  void MakeRoot(ChaState* character);
  void LoadModel(ChaState* character);
  void OnModelLoaded(ChaState* character, velk::Object* asset);
  void AddChaStateInList(ChaState* character);
  /// Takes a character out of its list at once (a settled removal).
  void RemoveFromList(ChaState* character);
  void SettlePendingRemoval(ChaState* character);
  void ReleaseChastate(ChaState* character);

  inline static int32_t characterId = 1;

  std::unordered_map<int32_t, CharacterInfo> characterConfig;
  std::unordered_map<int32_t, velk::Ref<PropertyInfo>> propertyConfig;
  std::unordered_map<int32_t, velk::Ref<WeaponInfo>> weaponConfig;
  std::map<std::string, std::unique_ptr<Pool>> _chaStatePool;
  std::vector<velk::Ref<ChaState>> removeTemp;
  /// Every character made during the level: memory stays valid until the level is quit.
  std::vector<velk::Ref<ChaState>> _madeChars;
  /// Empty weapon records handed out for ids the scripts did not know, kept for the level.
  std::vector<velk::Ref<WeaponInfo>> _madeRecords;
  /// Scratch lists of the frame walks, kept to allocate nothing in a steady frame.
  std::vector<velk::Ref<ChaState>> _walkOurs;
  std::vector<velk::Ref<ChaState>> _walkEnemies;
  /// What the target search reads of each candidate, once per side and frame.
  struct Candidate {
    ChaState* cha;
    velk::Vector3 position;
    float radius;
    int32_t camp;
    int32_t group;
  };
  std::vector<Candidate> _candidates;
  /// How deep the companion being made lies below the character first asked for.
  int _companionDepth = 0;
};

}  // namespace Velk::ShootingGame
