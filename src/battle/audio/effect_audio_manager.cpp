/*
 * Turns sound requests into sounds and emitters, and plays them from `Tick` rather than at the
 * request. A request creates or finds its sound, starts the clip load and adds a weak entry to a
 * waiting list; a later tick plays the entry once clip and emitter are both there. The reference
 * maps own the actors, while waiting lists and callers only point at them. `Start` has to find a
 * usable template first, since every emitter is copied from it. One-shot sounds and tile emitters
 * end by deadline, persistent ones by an explicit release.
 */
#include "battle/audio/effect_audio_manager.h"

#include <cmath>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_reference.h"
#include "battle/audio/audio_source_actor.h"
#include "battle/audio/effect_audio_actor.h"
#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "core/utility/game_utility.h"
#include "core/utility/world_map_metrics.h"
#include "engine/audio/audio_source.h"
#include "engine/base/clock.h"
#include "engine/base/convert.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "world/map/config/map_config_manager.h"

namespace {

std::string ScriptString(const char* function) {
  return LuaManager::Instance()->CallLuaStringFunc(function, {});
}

// The loaded template: an object template to copy, or an object of the scene.
velk::SceneObject* TemplateObject(Velk::Res::AssetOperationHandle* handle) {
  // The load must have finished. Instantiating is tried first; the cast covers an asset that is
  // itself a scene object.
  if (!handle || !handle->IsDone()) return nullptr;
  if (velk::SceneObject* instance = handle->InstantiateObject()) return instance;
  return velk::Cast<velk::SceneObject>(handle->AssetObject());
}

// The x extent of the world map; the map configuration installs the same figures for everyone.
float WorldWidth() {
  // A width of zero in the map configuration counts as not set, and the metrics are asked instead.
  // With neither source the result is 0.
  if (const MapConfigManager* map = MapConfigManager::TryInstance()) {
    if (map->GetWorldRealSize().x > 0.0f) return map->GetWorldRealSize().x;
  }
  const WorldMapMetrics* metrics = GameUtility::TryWorldMapMetrics();
  return metrics ? metrics->WorldRealSize.x : 0.0f;
}

}  // namespace

// Defined here because the header only forward declares the actor types that its reference members
// hold.
EffectAudioManager::EffectAudioManager() = default;
EffectAudioManager::~EffectAudioManager() = default;

void EffectAudioManager::Start() {
  ModuleManager<EffectAudioManager>::Start();
  velk::SceneObject* root = velk::SceneObject::Create("AudioSourceRoot");
  _root = root;
  IsAudioSrcReady = false;
  _audioSourcePath = ScriptString("GetDefineAudioPath");
  const float tileSize =
      LuaManager::Instance()->CallLuaFloatFunc("GlobalConfig.GetAudioSouceTileSize", {});
  // A tile size the scripts leave out (or give as zero or less) would put every position in
  // one tile of infinite index: keep the default.
  if (std::isfinite(tileSize) && tileSize > 0.0f) {
    _audioTileSize = tileSize;
  } else {
    Logger::LogWarning("EffectAudioManager: audio tile size " + std::to_string(tileSize) +
                       " is unusable; tiles stay " + std::to_string(_audioTileSize));
  }
  _warMixerPath = ScriptString("GlobalConfig.GetWarMixer");
  _marchMixerPath = ScriptString("GlobalConfig.GetMarchMixer");
  _marchMixerGroupName = ScriptString("GlobalConfig.GetMarchMixerGroupName");
  _skillMixerPath = ScriptString("GlobalConfig.GetSkillMixer");
  _skillMixerGroupName = ScriptString("GlobalConfig.GetSkillMixerGroupName");
  _audioMixerGroupDic.Set(AudioGroup::March, _marchMixerPath);
  _audioMixerGroupDic.Set(AudioGroup::War, _warMixerPath);
  _audioMixerGroupDic.Set(AudioGroup::Skill, _skillMixerPath);
  // Without a template path `IsAudioSrcReady` stays false, and later emitter requests log an error
  // and return null.
  if (_audioSourcePath.empty()) return;
  Velk::Res::AssetOperationHandle* handle = nullptr;
  // The asset reference is kept as a member so that the template stays loaded while emitters are
  // copied from it; `Destroy` releases it.
  AudioAR = ResManager::Instance()->LoadSync(_audioSourcePath, handle, false, false);
  if (velk::SceneObject* object = TemplateObject(handle)) {
    // A template that sits in the scene without a parent is hung under the root, so it goes away
    // with the root in `Destroy`.
    if (object->GetScene() && !object->GetTransform()->GetParent())
      object->GetTransform()->SetParent(root->GetTransform(), false);
    if (auto* source = object->GetComponent<velk::AudioSource>()) {
      AudioSrc = source;
      IsAudioSrcReady = true;
    }
  }
}

std::string EffectAudioManager::MixerPathOf(AudioGroup group) const {
  const std::string* path = _audioMixerGroupDic.Find(group);
  return path ? *path : std::string();
}

std::string EffectAudioManager::MixerGroupOf(AudioGroup group, bool persistent) const {
  // The empty result for war sounds and for one-shot march sounds is meaningful: the sound then
  // uses the group named like its clip.
  if (group == AudioGroup::Skill) return _skillMixerGroupName;
  if (group == AudioGroup::March && persistent) return _marchMixerGroupName;
  return {};
}

int32_t EffectAudioManager::ConvertToAudioTileId(velk::Vector3 pos,
                                                 velk::Vector3& tileCenter) const {
  const float size = _audioTileSize;
  // Rounding down rather than toward zero keeps tiles equally wide across the origin: with size
  // 100, x = -30 falls in tile -1, not in tile 0.
  const int tx = velk::FloorToInt(pos.x / size);
  const int tz = velk::FloorToInt(pos.z / size);
  tileCenter = {(float(tx) + 0.5f) * size, 0.0f, (float(tz) + 0.5f) * size};
  // Ids count row by row along x. With size 100 and a world width of 1000 a row has 10 tiles, so
  // (250, 0, 130) gives tx 2, tz 1 and id 12, with its centre at (250, 0, 150). If the width is
  // unknown the row term is 0 and the id is tx alone.
  return tx + tz * velk::FloorToInt(WorldWidth() / size);
}

std::map<int32_t, AudioSourceActor*> EffectAudioManager::GetTileAudioSource() const {
  // The result is a snapshot of plain pointers, which do not keep the emitters alive past their
  // dismissal.
  std::map<int32_t, AudioSourceActor*> tiles;
  for (const auto& entry : _tileAudioSource)
    tiles.emplace(entry.key, entry.value.Get());
  return tiles;
}

AudioSourceActor* EffectAudioManager::FindTileAudioSource(int32_t tileId) const {
  const velk::Ref<AudioSourceActor>* found = _tileAudioSource.Find(tileId);
  return found ? found->Get() : nullptr;
}

EffectAudioActor* EffectAudioManager::GetEffectAudio(const std::string& audioPath) const {
  const velk::Ref<EffectAudioActor>* found = _audioActorDic.Find(audioPath);
  return found ? found->Get() : nullptr;
}

int EffectAudioManager::WaitingCount(const std::string& audioPath) const {
  const auto* list = _audioWaitDic.Find(audioPath);
  return list ? int(list->size()) : 0;
}

int EffectAudioManager::GetPersistentAudioCount() const {
  int count = 0;
  // Sums the sounds under each clip: two sounds of one clip and one of another give 3.
  for (const auto& entry : _persistentAudioDic)
    count += int(entry.value.Count());
  return count;
}

AudioSourceActor* EffectAudioManager::SpwanAudioSource(velk::Vector3 pos,
                                                       const std::string& audioMixerPath) {
  if (!IsAudioSrcReady || !AudioSrc) {
    Logger::LogError(std::string("EffectAudioManager.SpwanAudioSource failed: IsAudioSrcReady(") +
                     (IsAudioSrcReady ? "True" : "False") + ")");
    return nullptr;
  }
  velk::Vector3 center;
  const int32_t tileId = ConvertToAudioTileId(pos, center);
  AudioSourceActor* source = FindTileAudioSource(tileId);
  if (!source) {
    auto made = velk::MakeRef<AudioSourceActor>();
    // The empty mixer path stores the template without making an engine source. That is left to
    // `CheckSpwanAudioSrc` below, once the emitter has its place.
    made->Create(AudioSrc.Get(), std::to_string(tileId), "");
    velk::SceneObject* root = _root.Get();
    // The parent has to be set before the world position, because `SetWorldPosition` converts into
    // the parent's space. The local position passed here is replaced by the next call.
    if (root) made->SetRoot(root->GetTransform(), root->GetTransform()->GetPosition());
    made->SetWorldPosition(center);
    source = made.Get();
    _tileAudioSource.Set(tileId, std::move(made));
  }
  // Runs for existing tiles too: a tile that has played only march sounds needs a second engine
  // source when the first war sound uses another mixer path.
  source->CheckSpwanAudioSrc(audioMixerPath);
  return source;
}

AudioSourceActor* EffectAudioManager::SpwanPersistentAudioSource(
    const std::string& audioMixerPath) {
  if (!IsAudioSrcReady || !AudioSrc) {
    Logger::LogError("EffectAudioManager.SpwanAudioSource failed: IsAudioSrcReady(" +
                     audioMixerPath + ")");
    return nullptr;
  }
  auto made = velk::MakeRef<AudioSourceActor>();
  // Sounds and emitters draw their ids from the same counter, so each gets a number of its own to
  // serve as its map key.
  made->SetID(int(_nextIdentity++));
  // The engine source is made at the first play, keyed by group, so the mixer path given to this
  // method only appears in the error log.
  made->Create(AudioSrc.Get(), "PersistentAudioSource", "");
  AudioSourceActor* source = made.Get();
  _persistentAudioSource.Set(source->GetID(), std::move(made));
  return source;
}

void EffectAudioManager::SpwanEffectAudio(AudioGroup audioGroup, const std::string& audioPath,
                                          bool isLoop, float delay, velk::Vector3 pos) {
  if (audioPath.empty()) return;
  const float now = velk::Time::GameTime();
  // One sound serves all requests for a clip. Its emitter, mixer, group, delay and loop flag come
  // from the request that created it; a repeat does not change them.
  EffectAudioActor* sound = GetEffectAudio(audioPath);
  if (!sound) {
    auto made = velk::MakeRef<EffectAudioActor>();
    made->ResPath = audioPath;
    made->IsLoop = isLoop;
    made->Delay = delay;
    made->Pos = pos;
    made->DeadLine(now + GameDefine::MAX_AUDIO_CLIP_LEFT_TIME);
    made->MixerGroupName = MixerGroupOf(audioGroup, false);
    made->AudioMixerPath = MixerPathOf(audioGroup);
    made->SetArmyAudioSource(SpwanAudioSource(pos, made->AudioMixerPath));
    // Without this the sound would play as soon as its clip loaded, outside the per-tick limit. It
    // has to be set before `Start`, whose callback reads it.
    made->IsAutoPlay = false;
    if (delay > 0.0f) made->PlayBeginTime = now;
    sound = made.Get();
    // The map takes ownership here and leaves `made` empty, which is why the plain pointer was
    // taken first.
    _audioActorDic.Set(audioPath, std::move(made));
    sound->Start();
  }
  // Each request renews the emitter's deadline, so a tile is not dismissed while its clip is still
  // asked for.
  if (AudioSourceActor* source = sound->GetArmyAudioSource())
    source->DeadLine(now + GameDefine::MAX_AUDIO_CLIP_LEFT_TIME);
  // Repeats add entries pointing to the same sound, so the length of the list is the number of
  // waiting requests.
  _audioWaitDic[audioPath].emplace_back(sound);
}

EffectAudioActor* EffectAudioManager::SpwanPersistentEffectAudio(AudioGroup audioGroup,
                                                                 const std::string& audioPath,
                                                                 float delay,
                                                                 AudioSourceActor* audioSourceActor,
                                                                 bool isLoop) {
  if (audioPath.empty()) return nullptr;
  auto made = velk::MakeRef<EffectAudioActor>();
  made->SetID(int(_nextIdentity++));
  EffectAudioActor* sound = made.Get();
  // Two levels of keys let several objects play the same clip at once, each with its own sound
  // under its own id.
  _persistentAudioDic[audioPath].Set(sound->GetID(), std::move(made));
  sound->ResPath = audioPath;
  sound->IsLoop = isLoop;
  sound->Delay = delay;
  sound->IsAutoPlay = false;
  sound->IsPersistent = true;
  _persistentAudioWaitList.emplace_back(sound);
  sound->MixerGroupName = MixerGroupOf(audioGroup, true);
  // A negative delay starts nothing here: the sound is returned and listed as waiting, but its
  // clip has not been requested.
  if (delay > 0.0f) {
    sound->PlayBeginTime = velk::Time::GameTime();
    sound->Start();
  } else if (delay == 0.0f) {
    sound->Start();
  }
  const std::string mixerPath = MixerPathOf(audioGroup);
  if (!audioSourceActor) audioSourceActor = SpwanPersistentAudioSource(mixerPath);
  // Setting the emitter after `Start` works because auto play is off: an early clip is only
  // stored, and the sound is played from the waiting list, which needs both.
  sound->SetArmyAudioSource(audioSourceActor);
  sound->AudioMixerPath = mixerPath;
  return sound;
}

void EffectAudioManager::ReleasePersistentEffectAudio(EffectAudioActor* effectAudioActor,
                                                      bool isReleaseAudioSource) {
  if (!effectAudioActor) return;
  auto* sounds = _persistentAudioDic.Find(effectAudioActor->ResPath);
  // A sound that is not registered under its path and id is left alone, and so is its emitter.
  if (!sounds || !sounds->Contains(effectAudioActor->GetID())) return;
  // This reference keeps the sound alive after the map drops it, so it can still be destroyed at
  // the end. The emitter gets the same treatment below.
  velk::Ref<EffectAudioActor> keep = sounds->At(effectAudioActor->GetID());
  if (isReleaseAudioSource) {
    if (AudioSourceActor* source = keep->GetArmyAudioSource()) {
      velk::Ref<AudioSourceActor> emitter(source);
      _persistentAudioSource.Remove(source->GetID());
      emitter->Destroy();
    }
  }
  // A released sound leaves the start list too, so that nothing waits on it.
  std::erase_if(_persistentAudioWaitList, [&](const velk::Weak<EffectAudioActor>& entry) {
    return !entry || entry.Get() == keep.Get();
  });
  // Copied because the path is still needed as a key after the sound leaves its inner map, and the
  // sound's `Destroy` clears its own string.
  const std::string path = keep->ResPath;
  sounds->Remove(keep->GetID());
  // Removing the outer entry ends the life of the inner map, so `sounds` must not be used after
  // this.
  if (sounds->Empty()) _persistentAudioDic.Remove(path);
  keep->Destroy();
}

void EffectAudioManager::Tick(float deltaTime) {
  ModuleManager<EffectAudioManager>::Tick(deltaTime);
  // Playing comes before dismissal: a sound whose clip has just become ready plays and renews its
  // deadline before the timeouts are checked.
  ProcessLastFrameEffectAudio();
  ProcessAudioDismiss();
}

void EffectAudioManager::ProcessLastFrameEffectAudio() {
  const int limit = GameDefine::MAX_SKILL_EFFECT_AUDIO_COUNT;
  for (auto& entry : _audioWaitDic) {
    auto& list = entry.value;
    // Clearing dead entries first lets the loop below use each pointer without a null check.
    std::erase_if(list, [](const velk::Weak<EffectAudioActor>& sound) {
      return !sound || sound->GetIsDestroyed();
    });
    const int n = std::min(int(list.size()), limit);
    // Going backwards keeps the remaining indexes valid when an entry is erased.
    for (int i = n - 1; i >= 0; --i) {
      EffectAudioActor* sound = list[size_t(i)].Get();
      if (!sound->GetIsAudioReady()) continue;
      sound->PlayOneShot(sound->Delay);
      list.erase(list.begin() + i);
    }
    // Drops the surplus so that a burst does not echo over many frames. With a limit of 1 and four
    // ready requests, one plays, three remain and the list is cut to one. If the clip is not
    // ready, none plays and the four are still cut to one.
    if (list.size() > size_t(std::max(n, 0))) list.resize(size_t(std::max(n, 0)));
  }
  for (int i = int(_persistentAudioWaitList.size()) - 1; i >= 0; --i) {
    EffectAudioActor* sound = _persistentAudioWaitList[size_t(i)].Get();
    if (!sound || sound->GetIsDestroyed()) {
      _persistentAudioWaitList.erase(_persistentAudioWaitList.begin() + i);
      continue;
    }
    if (!sound->GetIsAudioReady()) continue;
    // Each persistent sound is started once and then leaves the list; there is no limit per tick
    // here.
    sound->Play(sound->Delay);
    _persistentAudioWaitList.erase(_persistentAudioWaitList.begin() + i);
  }
}

void EffectAudioManager::ProcessAudioDismiss() {
  // This holds elapsed seconds, not a point in time, and the pass waits until it exceeds the
  // limit. At 0.5 s per tick it reads 3.0 after six ticks and 3.5 after seven, so the eighth runs
  // the pass.
  if (_lastCheckTime <= CHECK_TIME) {
    _lastCheckTime += velk::Time::DeltaTime();
    return;
  }
  const float now = velk::Time::GameTime();
  _delHashSet.clear();
  // Keys are collected first and removed afterwards, so the map does not change while it is being
  // walked. Persistent emitters are not looked at here.
  for (auto& entry : _tileAudioSource) {
    if (entry.value->IsTimeOut(now)) _delHashSet.push_back(entry.key);
  }
  for (int32_t tile : _delHashSet) {
    // The local reference keeps the emitter alive between its removal from the map and its
    // `Destroy`.
    velk::Ref<AudioSourceActor> source = _tileAudioSource.At(tile);
    _tileAudioSource.Remove(tile);
    source->Destroy();
  }
  _delSHashSet.clear();
  for (auto& entry : _audioActorDic) {
    if (entry.value->IsTimeOut(now)) _delSHashSet.push_back(entry.key);
  }
  for (const std::string& path : _delSHashSet) {
    velk::Ref<EffectAudioActor> sound = _audioActorDic.At(path);
    _audioActorDic.Remove(path);
    // The requests waiting for the dismissed sound go with it: the next request of the clip
    // makes a fresh sound and is heard.
    _audioWaitDic.Remove(path);
    sound->Destroy();
  }
  _lastCheckTime = 0.0f;
}

void EffectAudioManager::Destroy() {
  // Actors are destroyed while the maps still own them, and the maps are emptied only afterwards.
  // The template asset is released once the emitters copied from it are gone.
  for (auto& entry : _audioActorDic)
    entry.value->Destroy();
  for (auto& entry : _tileAudioSource)
    entry.value->Destroy();
  for (auto& sounds : _persistentAudioDic) {
    for (auto& entry : sounds.value)
      entry.value->Destroy();
  }
  // Covers emitters made by this manager. One that a caller passed in was never added to this map
  // and stays with the caller.
  for (auto& entry : _persistentAudioSource)
    entry.value->Destroy();
  if (AudioAR) AudioAR->Release();
  AudioAR.Reset();
  _audioActorDic.Clear();
  _audioWaitDic.Clear();
  _persistentAudioDic.Clear();
  _persistentAudioWaitList.clear();
  _tileAudioSource.Clear();
  _persistentAudioSource.Clear();
  _delHashSet.clear();
  _delSHashSet.clear();
  IsAudioSrcReady = false;
  if (velk::SceneObject* root = _root.Get()) root->Destroy();
  _root.Reset();
}
