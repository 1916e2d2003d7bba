// The configuration records of the card mode: the card map (its scene, team and camera stops and
// the places of the attacking and defending cards) and the card skill timelines with their
// actions. The content carries them; the client defines them with their defaults and reads none
// of their fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

// Plain reflected data with defaults and almost no behaviour. A card map stands alone, while a
// skill is a CardSkillActionConfig whose list points to actions through their common base class.
// Each action class passes its own number to the base constructor, and the effect, hit and bullet
// records are embedded by value in the actions that need them. The numbers 1 to 10 are taken, so a
// further kind needs a new one.
class VELK_REFLECT CardMapData : public velk::Object {
 public:
  /// Card places on each side.
  static constexpr size_t kPlaces = 5;

  VELK_FIELD std::string sceneResName;
  VELK_FIELD int32_t teamId = 0;
  VELK_FIELD float toFormationDuration = 0.0f;
  VELK_FIELD float toForwardDuration = 0.0f;
  VELK_FIELD float toBattleDuration = 0.0f;
  // The camera values come in sets of position, field of view and angle: start, formation,
  // forward, and a last set without a prefix.
  VELK_FIELD velk::Vector3 cameraStartPos;
  VELK_FIELD float cameraStartFov = 0.0f;
  VELK_FIELD velk::Vector3 cameraStartAngle;
  VELK_FIELD velk::Vector3 cameraFormationPos;
  VELK_FIELD float cameraFormationFov = 0.0f;
  VELK_FIELD velk::Vector3 cameraFormationAngle;
  VELK_FIELD velk::Vector3 cameraForwardPos;
  VELK_FIELD float cameraForwardFov = 0.0f;
  VELK_FIELD velk::Vector3 cameraForwardAngle;
  VELK_FIELD velk::Vector3 cameraPos;
  VELK_FIELD float cameraFov = 0.0f;
  VELK_FIELD velk::Vector3 cameraAngle;
  VELK_FIELD velk::Vector3 teamCenter;
  VELK_FIELD velk::Vector3 attackDir;
  // The parentheses matter: they build five default places, so indices 0 to 4 exist in a new
  // record. The vector can still be resized, so kPlaces is the starting size and no guarantee for
  // a filled record.
  VELK_FIELD std::vector<velk::Vector3> attackPos = std::vector<velk::Vector3>(kPlaces);
  VELK_FIELD std::vector<velk::Vector3> defendPos = std::vector<velk::Vector3>(kPlaces);
};

// Used by value as an element of CardHitData::effectList, so copying a hit copies its effects too.
struct VELK_REFLECT CardEffectData {
  VELK_FIELD std::string effectPath;
  VELK_FIELD std::string bindPoint;
  VELK_FIELD velk::Vector3 offset;
  VELK_FIELD float scale = 1.0f;
  VELK_FIELD float duration = 0.0f;
  VELK_FIELD std::string audioPath;
};

// Has room for one effect in its own fields and for more in effectList; the two are independent,
// and either may be empty. A new hit has a damage ratio of 1, not 0.
struct VELK_REFLECT CardHitData {
  VELK_FIELD int32_t hidAnimation = 0;
  VELK_FIELD std::string effectPath;
  VELK_FIELD std::string bindPoint;
  VELK_FIELD velk::Vector3 offset;
  VELK_FIELD float scale = 1.0f;
  VELK_FIELD float duration = 0.0f;
  VELK_FIELD float damageRatio = 1.0f;
  VELK_FIELD std::string audioPath;
  VELK_FIELD std::vector<CardEffectData> effectList;
  VELK_FIELD bool bKeyPoint = false;
};

// Describes the bullet alone. The actions that send one hold a CardHitData beside it for the
// impact.
struct VELK_REFLECT CardBulletData {
  VELK_FIELD std::string bulletPath;
  VELK_FIELD int32_t bulletMoveAction = 1;
  VELK_FIELD float speed = 0.0f;
  VELK_FIELD std::string sendPoint;
  VELK_FIELD velk::Vector3 sendOffset;
  VELK_FIELD float scale = 1.0f;
  VELK_FIELD std::string param;
};

/// One action of a card skill timeline; each kind fixes its `actionType`.
class VELK_REFLECT CardSkillActionDataBase : public velk::Object {
 public:
  /// The resources the action needs loaded: none of the kinds names any.
  virtual std::vector<std::string> GetResPathList() const { return {}; }

  VELK_FIELD float actionTime = 0.0f;
  // The constructor's value replaces this 0, so a newly made action already carries its kind. The
  // field stays writable: code that picks a class by this number depends on both still agreeing.
  VELK_FIELD int32_t actionType = 0;

 protected:
  // Protected, so a bare base action cannot be created from outside; a kind has to derive from it
  // and name its number.
  explicit CardSkillActionDataBase(int32_t type) : actionType(type) {}
};

class VELK_REFLECT CardActionDataBeHit : public CardSkillActionDataBase {
 public:
  CardActionDataBeHit() : CardSkillActionDataBase(1) {}
  VELK_FIELD CardHitData hitData;
};

// Keeps the send audio and effect apart from those of the hit, which has its own paths inside
// hitData.
class VELK_REFLECT CardActionDataBullet : public CardSkillActionDataBase {
 public:
  CardActionDataBullet() : CardSkillActionDataBase(2) {}
  VELK_FIELD CardBulletData bulletData;
  VELK_FIELD std::string sendAudioPath;
  VELK_FIELD std::string sendEffect;
  VELK_FIELD CardHitData hitData;
};

// Carries the fields of CardActionDataBullet plus a radius, an angle and a bullet count. The count
// starts at 0, so content has to set it to ask for any bullets.
class VELK_REFLECT CardActionDataBulletSector : public CardSkillActionDataBase {
 public:
  CardActionDataBulletSector() : CardSkillActionDataBase(3) {}
  VELK_FIELD float radius = 0.0f;
  VELK_FIELD float angle = 0.0f;
  VELK_FIELD int32_t bulletNum = 0;
  VELK_FIELD CardBulletData bulletData;
  VELK_FIELD std::string sendAudioPath;
  VELK_FIELD std::string sendEffect;
  VELK_FIELD CardHitData hitData;
};

// The strength is a single number, while vibrato has a value per axis, each 1 by default.
class VELK_REFLECT CardActionDataCamera : public CardSkillActionDataBase {
 public:
  CardActionDataCamera() : CardSkillActionDataBase(4) {}
  VELK_FIELD float duration = 0.0f;
  VELK_FIELD float strength = 0.0f;
  VELK_FIELD velk::Vector3 vibrato{1.0f, 1.0f, 1.0f};
};

class VELK_REFLECT CardActionDataPlayAudio : public CardSkillActionDataBase {
 public:
  CardActionDataPlayAudio() : CardSkillActionDataBase(5) {}
  VELK_FIELD std::string audioPath;
  VELK_FIELD float duration = 0.0f;
};

class VELK_REFLECT CardActionDataTriggerEvent : public CardSkillActionDataBase {
 public:
  CardActionDataTriggerEvent() : CardSkillActionDataBase(6) {}
  VELK_FIELD int32_t index = 0;
  VELK_FIELD std::string param;
};

class VELK_REFLECT CardActionDataMove : public CardSkillActionDataBase {
 public:
  CardActionDataMove() : CardSkillActionDataBase(7) {}
  VELK_FIELD float duration = 0.0f;
};

// Has the same field as CardActionDataMove; only the class and the number, 8 against 7, tell them
// apart.
class VELK_REFLECT CardActionDataMoveBack : public CardSkillActionDataBase {
 public:
  CardActionDataMoveBack() : CardSkillActionDataBase(8) {}
  VELK_FIELD float duration = 0.0f;
};

// Field for field the same as CardActionDataBullet, but a separate kind with number 9 instead of
// 2, so a field added to one does not appear in the other.
class VELK_REFLECT CardActionDataSingleBullet : public CardSkillActionDataBase {
 public:
  CardActionDataSingleBullet() : CardSkillActionDataBase(9) {}
  VELK_FIELD CardBulletData bulletData;
  VELK_FIELD std::string sendAudioPath;
  VELK_FIELD std::string sendEffect;
  VELK_FIELD CardHitData hitData;
};

// Spells out its effect fields instead of embedding CardEffectData, so a change to that record
// does not reach this action.
class VELK_REFLECT CardActionDataEffect : public CardSkillActionDataBase {
 public:
  CardActionDataEffect() : CardSkillActionDataBase(10) {}
  VELK_FIELD std::string effectPath;
  VELK_FIELD int32_t effectPos = 0;
  VELK_FIELD std::string effectBindPoint;
  VELK_FIELD float effectScale = 1.0f;
  VELK_FIELD float effectDuration = 0.0f;
  VELK_FIELD std::string param;
};

class VELK_REFLECT CardSkillActionConfig : public velk::Object {
 public:
  // References to the base let different kinds share a list; storing the base by value would cut
  // off the derived fields. Nothing here sorts the entries by actionTime or rules out an empty
  // reference.
  VELK_FIELD std::vector<velk::Ref<CardSkillActionDataBase>> actionList;
};
