/*
 * Turns play requests into shader parameters on a model's renderer and on the shadow that follows
 * it. Play checks the lanes and the clip's layer, then goes through CrossPlay to
 * SetFrameInfoCrossFade, which fills a block, pushes a copy to the model's renderer and repeats
 * the values for the shadow. Fade, highlight, lane speeds and joint live in the renderer's block,
 * so later changes start from that block, while a play clears it and writes anew what must
 * survive. Init has to come first, because it resolves the property ids and finds the renderer,
 * material and shadow children. Players share the clip pool, the lane lists, one scratch block and
 * the transparent copies; the copies are counted, and Destroy gives a player's count back.
 */
#include "world/troops/bake/sprite_baker_anim_controller.h"
#include "common/effects/n_art_gfx_player.h"

#include <bit>
#include <cmath>

#include "common/hooks/world_facade_hooks.h"
#include "core/events/event_manager.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/property_sheet.h"
#include "engine/gfx/renderer.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/type_desc.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

// A body's player keeps to an 80-byte block: thousands of soldiers carry one.
static_assert(sizeof(SpriteBakerAnimController) <= 80);

using velk::LogError;
using velk::Material;
using velk::MaterialPropertyBlock;
using velk::MeshRenderer;
using velk::Transform;

namespace {

constexpr float kFramesPerSecond = 30.0f;
// Queue numbers are a base plus `renderquque`: with 7, the model's material draws at 2107 and the
// baked shadow's at 2807, while a transparent copy sits at 3000 regardless. A `renderquque` of -1
// leaves the model and shadow materials' queues as they are.
constexpr int kModelQueueBase = 2100;
constexpr int kShadowQueueBase = 2800;
constexpr int kTransparentQueue = 3000;
constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendOneMinusSrcAlpha = 10;
constexpr int32_t kMaxLodForBakedShadow = 3;
constexpr float kPointShadowHeight = 0.02f;
constexpr float kPointShadowHeightTolerance = 1e-4f;
constexpr float kPointShadowFadeHeight = 5.0f;
constexpr float kSelectFresnelPower = 4.0f;

// Null until a source is installed. The defaults then apply: style 0, unlocked, detail level 0,
// which selects neither the shadow map nor, on a model with both shadow children, the baked
// shadow.
SpriteBakerAnimController::ShadowQualitySource gShadowQuality = nullptr;

BakeShadowQuality CurrentShadowQuality() {
  return gShadowQuality ? gShadowQuality() : BakeShadowQuality{};
}

// Used for log text: a value the reflection data does not know comes out as its number, so the
// message still identifies the type.
std::string TypeName(AnimType type) {
  const auto value = static_cast<int64_t>(type);
  const velk::EnumInfo* info = velk::FindEnum("AnimType");
  const velk::EnumEntry* entry = info ? info->FindValue(value) : nullptr;
  return entry ? std::string(entry->name) : std::to_string(value);
}

// Must cover no field that ClipEqual ignores, or equal clips could hash apart and never be shared.
// Speed goes in by its bits to match the bitwise comparison there, so 0.0 and -0.0 count as
// different speeds in both.
struct ClipHash {
  size_t operator()(const AnimationFrameInfo& clip) const {
    size_t hash = static_cast<size_t>(clip.CurAnimType);
    for (int32_t part : {clip.StartFrame, clip.EndFrame, clip.FrameCount,
                         static_cast<int32_t>(clip.layer), std::bit_cast<int32_t>(clip.Speed)})
      hash = hash * 31 + static_cast<uint32_t>(part);
    return hash;
  }
};

struct ClipEqual {
  bool operator()(const AnimationFrameInfo& a, const AnimationFrameInfo& b) const {
    return a.CurAnimType == b.CurAnimType && a.StartFrame == b.StartFrame &&
           a.EndFrame == b.EndFrame && a.FrameCount == b.FrameCount &&
           std::bit_cast<uint32_t>(a.Speed) == std::bit_cast<uint32_t>(b.Speed) &&
           a.layer == b.layer;
  }
};

/// The clip lists of every model: the bodies of one model, each read from its description, keep
/// their clips once.
velk::SharedListPool<AnimationFrameInfo, ClipHash, ClipEqual>& Clips() {
  static velk::SharedListPool<AnimationFrameInfo, ClipHash, ClipEqual> pool;
  return pool;
}

/// The clip lists that plays on other lanes wrote: the bodies of one model that play their lanes
/// alike end with the same layers in their clips, and share one list for each way of playing
/// instead of keeping a copy each. Kept for the whole process, at most `kCap` of them; past that a
/// body writes its own copy, as it would without them.
class LaneLists {
 public:
  using List = velk::SharedList<AnimationFrameInfo>;

  /// A kept list that equals `clips` with clip `index` on `layer`, or null.
  const List* Find(const List& clips, size_t index, AnimLayer layer) const {
    // The hash is that of the list as it would look after the change, so a match is found before
    // anything is copied. The full comparison still follows, since two different lists can share a
    // hash.
    const size_t hash = HashOf(clips, index, layer);
    for (const Kept& kept : _kept) {
      if (kept.hash == hash && Equal(kept.list, clips, index, layer)) return &kept.list;
    }
    return nullptr;
  }

  // Passing clip 0 with the layer it already has makes the substitution a no-op, so this is the
  // hash of the list as it stands and equals what Find computes for the same result. Empty lists
  // are turned away before `clips[0]` is read.
  void Keep(const List& clips) {
    if (_kept.size() >= kCap || clips.empty()) return;
    _kept.push_back({HashOf(clips, 0, clips[0].layer), clips});
  }

 private:
  static constexpr size_t kCap = 64;

  struct Kept {
    size_t hash = 0;
    List list;
  };

  // Gives clip `i` as it would be with the change applied, one clip at a time, so hashing and
  // comparing need no modified copy of the list.
  static AnimationFrameInfo With(const List& clips, size_t i, size_t index, AnimLayer layer) {
    AnimationFrameInfo clip = clips[i];
    if (i == index) clip.layer = layer;
    return clip;
  }
  static size_t HashOf(const List& clips, size_t index, AnimLayer layer) {
    size_t hash = clips.size();
    for (size_t i = 0; i < clips.size(); ++i)
      hash = hash * 31 + ClipHash()(With(clips, i, index, layer));
    return hash;
  }
  static bool Equal(const List& kept, const List& clips, size_t index, AnimLayer layer) {
    if (kept.size() != clips.size()) return false;
    for (size_t i = 0; i < clips.size(); ++i) {
      if (!ClipEqual()(kept[i], With(clips, i, index, layer))) return false;
    }
    return true;
  }

  std::vector<Kept> _kept;
};

LaneLists& KeptLaneLists() {
  static LaneLists lists;
  return lists;
}

// Index into `_currSelectType`: Layer2 is entry 1, and Layer1 is entry 0. Play handles Layer0
// itself, as it takes both entries.
int LaneOf(AnimLayer layer) { return layer == AnimLayer::Layer2 ? 1 : 0; }

/// The block holds exactly `value` under `id` (bit for bit: the value types' own comparison
/// allows a tolerance). Read in place, and given up at the first float that differs: a turning
/// upper body asks every tick, mostly with a new angle.
bool HoldsMatrix(const velk::PropertySheet& values, int id, const velk::Matrix4x4& value) {
  const velk::PropertyRef held = values.Find(id);
  // The kind is checked before the sixteen floats are read, because a value of another kind under
  // this id need not have that many.
  if (!held || held->kind != velk::PropertyKind::Matrix) return false;
  const float* floats = held->Data();
  const float* wanted = value.Data();
  for (int i = 0; i < 16; ++i) {
    if (std::bit_cast<uint32_t>(floats[i]) != std::bit_cast<uint32_t>(wanted[i])) return false;
  }
  return true;
}

// Resolved on first use through Ids() rather than in Init.
struct ShaderIds {
  int fresnel = velk::PropertyToID("_Fresnel");
  int fresnelColor = velk::PropertyToID("_FresnelColor");
  int fresnelPower = velk::PropertyToID("_FresnelPower");
  int darkness = velk::PropertyToID("_GlobalDarknessEnabled");
};

const ShaderIds& Ids() {
  static const ShaderIds ids;
  return ids;
}

}  // namespace

// Defaulted here, where the material type is complete; the header only declares it.
SpriteBakerAnimController::MatRefData::MatRefData() = default;
SpriteBakerAnimController::MatRefData::MatRefData(MatRefData&&) noexcept = default;
SpriteBakerAnimController::MatRefData::~MatRefData() = default;

// Destroys the material at zero but leaves the map entry in place; the player's Destroy erases the
// entry afterwards.
void SpriteBakerAnimController::MatRefData::ReduceRef() {
  --_refCount;
  if (_refCount <= 0) Destroy();
}

void SpriteBakerAnimController::MatRefData::Destroy() {
  if (Material* material = Mat.Get()) material->Destroy();
  Mat.Reset();
}

void SpriteBakerAnimController::SetShadowQualitySource(ShadowQualitySource source) {
  gShadowQuality = source;
}

SpriteBakerAnimController::SpriteBakerAnimController() = default;
SpriteBakerAnimController::~SpriteBakerAnimController() = default;

// The enum value is the position in the clip list, and anything outside the list gives null. The
// pointer is good only until the list changes: SetClipLayer can swap the whole list, so look the
// clip up again after it.
const AnimationFrameInfo* SpriteBakerAnimController::Clip(AnimType type) const {
  const auto index = static_cast<int32_t>(type);
  if (index < 0 || index >= static_cast<int32_t>(AnimFrameInfo.size())) return nullptr;
  return &AnimFrameInfo[index];
}

MeshRenderer* SpriteBakerAnimController::ModelRenderer() const { return _meshRenderer.Get(); }

// The player's own copy wins over the shared one. The shared one is returned only while this
// player is counted in the entry, so a body that has not yet faded gets null even if another body
// has already made the copy. It can also be null when the entry's material is gone.
Material* SpriteBakerAnimController::TransparentMaterial() const {
  if (_extras && _extras->ownTransparent) return _extras->ownTransparent.Get();
  if (!_countedCopy || !_shareMaterial) return nullptr;
  auto found = _tranMatDic.find(_shareMaterial->GetName());
  return found != _tranMatDic.end() ? found->second.Mat.Get() : nullptr;
}

MeshRenderer* SpriteBakerAnimController::ShadowRenderer() const {
  const ShadowParts* shadow = Shadow();
  return shadow ? shadow->_shadowMRender.Get() : nullptr;
}

const SpriteBakerAnimController::NormalLook& SpriteBakerAnimController::DefaultLook() {
  static const NormalLook look;
  return look;
}

// The guarded part runs once; the resets after it run on every call, so a body that is used again
// starts opaque, without highlight and with an unfaded shadow.
void SpriteBakerAnimController::Init() {
  if (!_bInitRenderParams) {
    _bInitRenderParams = true;
    // Swaps the list for the pooled one with equal contents, so bodies of one model hold a single
    // copy from here on.
    Clips().Share(AnimFrameInfo);
    _meshRenderer = velk::Ref<MeshRenderer>(GetComponent<MeshRenderer>());
    if (!_meshRenderer)
      LogError("SpriteBakerAnimController.__InitRenderParams _meshRenderer == null");
    _alphaID = velk::PropertyToID("_AlphaScale");
    _beginTime = velk::PropertyToID("_BeginTime");
    _startFrame = velk::PropertyToID("_StartFrame");
    _frameCount = velk::PropertyToID("_FrameCount");
    _speed = velk::PropertyToID("_Speed");
    jointMatrix = velk::PropertyToID("_JointMatrix");
    _beginTime_crossFade = velk::PropertyToID("_BeginTime_CrossFade");
    _startFrame_crossFade = velk::PropertyToID("_StartFrame_CrossFade");
    _frameCount_crossFade = velk::PropertyToID("_FrameCount_CrossFade");
    _speed_crossFade = velk::PropertyToID("_Speed_CrossFade");
    _crossBeginTime = velk::PropertyToID("_CrossBeginTime");
    _crossEndTime = velk::PropertyToID("_CrossEndTime");
    _updownBeginParam1 = velk::PropertyToID("_UpdownBeginParam1");
    _updownBeginParam2 = velk::PropertyToID("_UpdownBeginParam2");
    if (MeshRenderer* renderer = ModelRenderer()) {
      _shareMaterial = velk::Ref<Material>(renderer->GetSharedMaterial());
    }
    if (!_shareMaterial) {
      LogError("初始化 模型材质空");
    } else if (renderquque != -1) {
      // Models of one role share the material, so they share the queue too.
      _shareMaterial->SetRenderQueue(renderquque + kModelQueueBase);
    }
    // Decides the parameter layout for everything below: one clip in four scalar properties, or
    // two lanes packed into vectors plus a joint matrix.
    if (_shareMaterial) upDown = _shareMaterial->IsKeywordEnabled("_UPDOWN_ANIM_ON");
    _currSelectType = {AnimType::None, AnimType::None};
    Transform* self = GetTransform();
    Transform* baked = self ? self->Find("Shadow") : nullptr;
    Transform* point = self ? self->Find("SimpleShadow") : nullptr;
    if (baked || point) {
      ShadowParts& shadow = *(Extra().shadow = std::make_unique<ShadowParts>());
      shadow._aminShadowTran = baked;
      shadow._pointShadowTran = point;
      // Only a model with both children has to choose between the baked and the point shadow, so
      // only that model follows the events.
      if (baked && point) ListenToShadowEvents(true);
      if (point) {
        shadow._nArtPropsBlock = velk::Weak<NArtToolkit::NArtPropsBlock>(
            point->GetSceneObject()->GetComponentInChildren<NArtToolkit::NArtPropsBlock>(true));
      }
    }
    // Picks the first shadow without waiting for an event. The handler does not read its message,
    // so null is fine.
    OnShadowStyleChange(nullptr);
  }
  ResetAlpha();
  ResetSelect();
  if (ShadowParts* shadow = Shadow()) {
    shadow->_curPointShadowAlpha = 1.0f;
    shadow->_curShadowAlpha = 1.0f;
  }
  if (WorldFacade().IsInShootModel()) {
    if (velk::Transform* self = GetTransform())
      self->SetLocalRotation(velk::Quaternion::Identity());
  }
}

// The flag makes this idempotent: asking for the current state returns at once, so no listener is
// added twice. It lives in the shadow parts, so removal has to run before those are released.
void SpriteBakerAnimController::ListenToShadowEvents(bool listen) {
  ShadowParts* shadow = Shadow();
  if (!shadow || listen == shadow->_listening) return;
  // Removal copes with a bus that is not there: it clears the flag and stops.
  EventManager* bus = listen ? EventManager::Instance() : EventManager::TryInstance();
  shadow->_listening = listen;
  if (!bus) return;
  const MessageListener style(this, &SpriteBakerAnimController::OnShadowStyleChange);
  const MessageListener lock(this, &SpriteBakerAnimController::OnLockPointShadowChanged);
  if (listen) {
    bus->AddListener(EEventType::LodChange, style);
    bus->AddListener(EEventType::ArmShadowStyleChange, style);
    bus->AddListener(EEventType::LockPointShadowEvent, lock);
    bus->AddListener(EEventType::CancelLockPointShadowEvent, lock);
  } else {
    bus->RemoveListener(EEventType::LodChange, style);
    bus->RemoveListener(EEventType::ArmShadowStyleChange, style);
    bus->RemoveListener(EEventType::LockPointShadowEvent, lock);
    bus->RemoveListener(EEventType::CancelLockPointShadowEvent, lock);
  }
}

// Returns false when the type already shows where it is asked for, so callers may repeat a request
// without restarting the clip. Layer0 needs both lanes to match: with A on both, Layer0 A is
// refused; after B on Layer1 the lanes are {B, A}, and Layer0 A starts again. The speed is stored
// before that check, so a refused play still sets the multiplier that the next parameter write
// uses.
bool SpriteBakerAnimController::Play(AnimType type, int32_t offset, float speed, AnimLayer layer) {
  animSpeed = speed;
  // Both sides of the comparison have passed through the same byte conversion, so a type too large
  // for a byte still matches itself when it is asked for again.
  const ByteEnum<AnimType> kept = type;
  const auto shows = [kept](ByteEnum<AnimType> lane) {
    return static_cast<AnimType>(lane) == static_cast<AnimType>(kept);
  };
  if (layer == AnimLayer::Layer0) {
    if (shows(_currSelectType[0]) && shows(_currSelectType[1])) return false;
    _currSelectType = {kept, kept};
  } else {
    ByteEnum<AnimType>& lane = _currSelectType[LaneOf(layer)];
    if (shows(lane)) return false;
    lane = kept;
  }
  // The lane has already been taken at this point, so repeating a type that has no clip stops at
  // the lane check and the error is not logged on every request.
  const AnimationFrameInfo* clip = Clip(type);
  if (!clip) {
    const Transform* self = GetTransform();
    const Transform* parent = self ? self->GetParent() : nullptr;
    const Transform* root = parent ? parent->GetParent() : nullptr;
    LogError("{} 动作没有{}重新导出", root ? root->GetName() : std::string(), TypeName(type));
    return false;
  }
  // `clip` must not be used after this call, which may replace the list it points into. CrossPlay
  // looks the clip up again by type.
  if (clip->layer != layer) SetClipLayer(static_cast<size_t>(type), layer);
  return CrossPlay(type, offset, DEFAULT_CROSSFADE_DELAY);
}

// Looks for a ready list before editing. If two bodies of one model both move clip 4 to Layer1,
// the first edits its own copy and keeps it, and the second finds that list and shares it.
void SpriteBakerAnimController::SetClipLayer(size_t index, AnimLayer layer) {
  LaneLists& kept = KeptLaneLists();
  if (const LaneLists::List* same = kept.Find(AnimFrameInfo, index, layer)) {
    AnimFrameInfo = *same;
    return;
  }
  // Edit comes before Keep so that the kept list and its stored hash already include the new
  // layer.
  AnimFrameInfo.Edit()[index].layer = layer;
  kept.Keep(AnimFrameInfo);
}

// Leaves `_currSelectType` alone, so a later Play still compares against the lanes as the last
// Play left them. A clip with no frames is refused and nothing is written.
bool SpriteBakerAnimController::CrossPlay(AnimType type, int32_t offset, float crossDelay) {
  if (!IsAnimAvailable(type)) return false;
  SetFrameInfoCrossFade(type, offset, crossDelay);
  return true;
}

void SpriteBakerAnimController::SetFrameInfoCrossFade(AnimType type, int32_t offset,
                                                      float crossDelay) {
  if (!Clip(type)) return;
  const AnimStateParam param = SetCurAnimParam(type, offset, crossDelay);
  // Before Init the property ids are still -1 and there is no renderer, so nothing may be written.
  if (!_bInitRenderParams) return;
  MaterialPropertyBlock& block = ModelBlock();
  // Empties only the shared scratch block. The renderer keeps its old copy until the push, and
  // that is where the split layout reads the lane that is not changing. The clear also drops the
  // alpha and any separate speed change.
  block.Clear();
  SetMaterialCommonProperty(block, param);
  PushModelBlock(block);
  // The cleared block shows the body again: a shadow taken down with it comes back.
  if (Shadow() && Shadow()->_shadowHidden) RestoreShadowAlpha();
  // Comes after the model's push, so a split model's shadow reads its lanes from the values just
  // written and shows the same pair of clips.
  SetShadowParam(param);
}

AnimStateParam SpriteBakerAnimController::SetCurAnimParam(AnimType type, int32_t offset,
                                                          float crossDelay) const {
  AnimStateParam param;
  const AnimationFrameInfo* clip = Clip(type);
  if (!clip) return param;
  const float now = velk::Time::GameTime();
  const float off = static_cast<float>(offset) / kFramesPerSecond;
  param.BeginTime = now - off;
  param.StartFrame = clip->StartFrame;
  param.FrameCount = clip->FrameCount;
  param.Speed = clip->Speed;
  param.CrossBeginTime = param.BeginTime;
  param.CrossEndTime = (param.BeginTime + crossDelay) + off;
  param.animLayer = clip->layer;
  return param;
}

void SpriteBakerAnimController::SetMaterialCommonProperty(MaterialPropertyBlock& block,
                                                          const AnimStateParam& param) {
  // The clip's own speed times that of the latest play: 1.5 and 2 give 3.
  const float speed = param.Speed * animSpeed;
  if (!upDown) {
    block.SetFloat(_beginTime, param.BeginTime);
    block.SetInt(_startFrame, param.StartFrame);
    block.SetInt(_frameCount, param.FrameCount);
    block.SetFloat(_speed, speed);
  } else {
    // The other lane keeps what the model's block holds (the shadow's block takes the same).
    SplitLanes lanes = Lanes();
    // Layer0 passes both tests and writes both lanes; Layer1 writes the upper one alone and Layer2
    // the lower one alone. Upper values go to x and z of the vectors, lower values to y and w.
    const bool upper = param.animLayer != AnimLayer::Layer2;
    const bool lower = param.animLayer != AnimLayer::Layer1;
    const auto start = static_cast<float>(param.StartFrame);
    const auto count = static_cast<float>(param.FrameCount);
    if (upper) {
      lanes.frames.x = start;
      lanes.frames.z = count;
      lanes.times.x = param.BeginTime;
      lanes.times.z = speed;
    }
    if (lower) {
      lanes.frames.y = start;
      lanes.frames.w = count;
      lanes.times.y = param.BeginTime;
      lanes.times.w = speed;
    }
    block.SetVector(_updownBeginParam1, lanes.frames);
    block.SetVector(_updownBeginParam2, lanes.times);
    // Written even though a play does not turn the body: the model's block was cleared, and
    // without this line the upper body would lose its angle.
    block.SetMatrix(jointMatrix, lanes.joint);
  }
  const ShaderIds& ids = Ids();
  // The highlight has to be written again with each play for the same reason, otherwise a selected
  // body would lose it when its clip changes.
  if (bSelect) {
    block.SetInt(ids.fresnel, 1);
    block.SetColor(ids.fresnelColor, _selectColor);
    block.SetFloat(ids.fresnelPower, kSelectFresnelPower);
  } else {
    block.SetInt(ids.fresnel, 0);
    block.SetColor(ids.fresnelColor, Look()._normalColor);
    block.SetFloat(ids.fresnelPower, Look()._normalFresnelPower);
  }
  block.SetFloat(ids.darkness, 1.0f);
}

// The shadow's block belongs to this player and is not cleared here, so its alpha outlives the
// play.
void SpriteBakerAnimController::SetShadowParam(const AnimStateParam& param) {
  if (!ShadowRenderer() || !Shadow()->_shadowMP) return;
  SetMaterialCommonProperty(*Shadow()->_shadowMP, param);
  PushShadowBlock();
}

// Allocates on first use. Code that only reads should go through `_extras`, Look() or Shadow(),
// which accept its absence, so that plain bodies do not pay for it.
SpriteBakerAnimController::Extras& SpriteBakerAnimController::Extra() {
  if (!_extras) _extras = std::make_unique<Extras>();
  return *_extras;
}

SpriteBakerAnimController::SplitLanes SpriteBakerAnimController::Lanes() const {
  SplitLanes lanes;
  lanes.wholeSpeed = _extras ? _extras->wholeSpeed : 0.0f;
  const MeshRenderer* renderer = ModelRenderer();
  if (!renderer) return lanes;
  const velk::PropertySheet& values = renderer->PropertyValues();
  lanes.frames = values.GetVector(_updownBeginParam1);
  lanes.times = values.GetVector(_updownBeginParam2);
  // A vector under this id means a speed change came after the last play, so its y and z override
  // the speeds in the begin-parameter vector. With lane speeds 1 and 1 there and (0, 2, 1, 0)
  // here, the lanes come back as 2 and 1.
  if (values.KindOf(_speed) == velk::PropertyKind::Vector) {
    const velk::Vector4 speeds = values.GetVector(_speed);
    lanes.times.z = speeds.y;
    lanes.times.w = speeds.z;
  }
  if (values.Has(jointMatrix)) lanes.joint = values.GetMatrix(jointMatrix);
  return lanes;
}

// Falls back to the identity, an unturned body, when there is no renderer or no joint has been
// written.
velk::Matrix4x4 SpriteBakerAnimController::Joint() const {
  const MeshRenderer* renderer = ModelRenderer();
  if (!renderer || !renderer->PropertyValues().Has(jointMatrix)) return velk::Matrix4x4::Identity();
  return renderer->PropertyValues().GetMatrix(jointMatrix);
}

// Between calls it holds whatever the last player put there. Start with Clear or GetPropertyBlock,
// or another body's values end up on this one. Being one object for the process, it must not be
// filled from two threads at once.
MaterialPropertyBlock& SpriteBakerAnimController::ModelBlock() {
  static const velk::Ref<MaterialPropertyBlock> block = velk::MakeRef<MaterialPropertyBlock>();
  return *block;
}

void SpriteBakerAnimController::PushModelBlock(const MaterialPropertyBlock& block) {
  if (MeshRenderer* renderer = ModelRenderer()) renderer->SetPropertyBlock(&block);
}

void SpriteBakerAnimController::PushShadowBlock() {
  if (MeshRenderer* shadow = ShadowRenderer(); shadow && Shadow()->_shadowMP) {
    shadow->SetPropertyBlock(Shadow()->_shadowMP.Get());
  }
}

// Sets the speed outright, with neither the clip's speed nor the play's multiplier applied: a clip
// showing at 1.5 * 2 = 3 runs at 2 after SetSpeed(2). The change lasts until the next play writes
// that lane.
void SpriteBakerAnimController::SetSpeed(float fspeed, AnimLayer layer) {
  MaterialPropertyBlock* shadow = ShadowRenderer() ? Shadow()->_shadowMP.Get() : nullptr;
  MeshRenderer* renderer = _bInitRenderParams ? ModelRenderer() : nullptr;
  MaterialPropertyBlock& block = ModelBlock();
  // A whole model's shader reads the one speed; a split model's, the lanes' speeds as a vector.
  if (upDown) {
    // Starts from the current lanes, so changes to different lanes add up: 2 on Layer1 and then 3
    // on Layer2 give (0, 2, 3, 0).
    SplitLanes lanes = Lanes();
    switch (layer) {
      case AnimLayer::Layer0:
        lanes.wholeSpeed = fspeed;
        Extra().wholeSpeed = fspeed;
        break;
      case AnimLayer::Layer1:
        lanes.times.z = fspeed;
        break;
      case AnimLayer::Layer2:
        lanes.times.w = fspeed;
        break;
    }
    if (renderer) {
      // Brings in the clip, alpha and highlight the renderer already has; pushing a block with the
      // speed alone would wipe them.
      renderer->GetPropertyBlock(block);
      block.SetVector(_speed, lanes.Speeds());
    }
    if (shadow) shadow->SetVector(_speed, lanes.Speeds());
  } else {
    if (renderer) {
      renderer->GetPropertyBlock(block);
      block.SetFloat(_speed, fspeed);
    }
    if (shadow) shadow->SetFloat(_speed, fspeed);
  }
  if (renderer) PushModelBlock(block);
  PushShadowBlock();
}

float SpriteBakerAnimController::GetPlayTime(AnimType type) const {
  const AnimationFrameInfo* clip = Clip(type);
  if (!clip) return 0.0f;
  return static_cast<float>(clip->FrameCount) / kFramesPerSecond * clip->Speed;
}

// An entry with zero frames counts as missing, which is how a model can leave a gap in a list
// indexed by type.
bool SpriteBakerAnimController::IsHaveAnim(AnimType type) const {
  const AnimationFrameInfo* clip = Clip(type);
  return clip && clip->FrameCount > 0;
}

bool SpriteBakerAnimController::IsAnimAvailable(AnimType type) const { return IsHaveAnim(type); }

int32_t SpriteBakerAnimController::GetFrameCount(AnimType type) const {
  const AnimationFrameInfo* clip = Clip(type);
  return clip ? clip->FrameCount : 0;
}

// A missing clip reports 1, the neutral factor, rather than 0.
float SpriteBakerAnimController::GetSpeed(AnimType type) const {
  const AnimationFrameInfo* clip = Clip(type);
  return clip ? clip->Speed : 1.0f;
}

// Each message is logged one step further up the hierarchy, so the last one seen tells how far the
// chain of parents reaches.
void SpriteBakerAnimController::LogMissingMaterial() const {
  LogError("动画材质丢失");
  const Transform* self = GetTransform();
  if (!self) return;
  LogError("本物体不为空");
  const Transform* parent = self->GetParent();
  if (!parent) return;
  LogError("本物体父物体不为空{}", parent->GetName());
  if (const Transform* grand = parent->GetParent()) {
    LogError("本物体父物体 的父物体不为空{}", grand->GetName());
  }
}

// Only swaps the material; the degree of fading comes from SetAlpha. If any step fails, the
// renderer keeps the material it has.
void SpriteBakerAnimController::RepareAlpha() {
  MeshRenderer* renderer = ModelRenderer();
  if (!renderer) {
    LogError("动画 _meshRenderer 丢失");
    return;
  }
  if (!renderer->GetSharedMaterial()) {
    LogMissingMaterial();
    return;
  }
  // Has to run before the swap, because a new copy is made from the material the renderer shows at
  // that moment.
  CheckTransparentMat();
  Material* transparent = TransparentMaterial();
  if (!transparent) {
    LogError("Transparent mat is null");
    return;
  }
  renderer->SetSharedMaterial(transparent);
}

// Leaves the player with a transparent copy, shared if possible. The first body of a material
// creates the entry with count 1, a second raises it to 2, and when both have been torn down the
// count is 0 and the copy goes.
void SpriteBakerAnimController::CheckTransparentMat() {
  if (TransparentMaterial()) return;
  MeshRenderer* renderer = ModelRenderer();
  Material* source = renderer ? renderer->GetSharedMaterial() : nullptr;
  if (!_shareMaterial || !source) return;
  const std::string& name = _shareMaterial->GetName();
  auto found = _tranMatDic.find(name);
  // The copy an entry holds is found again by the name when it is needed; the player keeps only
  // that the entry counts it, and every body fades with no block of its own for it.
  if (found != _tranMatDic.end() && found->second.Mat) {
    // A player is counted at most once, matching the single ReduceRef in Destroy; counting twice
    // would keep the copy alive for good.
    if (!_countedCopy) {
      found->second.AddRef();
      _countedCopy = true;
    }
    return;
  }
  velk::Ref<Material> copy = Material::Copy(*source);
  copy->SetRenderQueue(kTransparentQueue);
  copy->SetInt("_SrcBlend", kBlendSrcAlpha);
  copy->SetInt("_DstBlend", kBlendOneMinusSrcAlpha);
  // The entry is made only when the name has none and this player is not counted anywhere.
  // Otherwise the new copy must stay outside the map, as the counts there belong to the earlier
  // material.
  if (found == _tranMatDic.end() && !_countedCopy) {
    MatRefData& entry = _tranMatDic[name];
    entry.Mat = copy;
    entry.AddRef();
    _countedCopy = true;
    return;
  }
  // An entry whose material was destroyed elsewhere keeps its name: this copy stays the player's
  // own and no entry counts it.
  Extra().ownTransparent = copy;
}

void SpriteBakerAnimController::SetAlpha(float alpha) {
  if (MeshRenderer* renderer = ModelRenderer(); renderer && _bInitRenderParams) {
    MaterialPropertyBlock& block = ModelBlock();
    renderer->GetPropertyBlock(block);
    block.SetFloat(_alphaID, alpha);
    renderer->SetPropertyBlock(&block);
  }
  ShadowParts* shadow = Shadow();
  if (!shadow) return;
  // An explicit alpha ends the hidden state, so the next play will not bring the shadow back to
  // full over it.
  shadow->_shadowHidden = false;
  if (!ShadowRenderer()) return;
  shadow->_curShadowAlpha = alpha;
  // The point shadow also fades with height: a height fade of 0.6 and an alpha of 0.5 give 0.3.
  // The baked shadow takes the alpha as it is.
  WriteShadowAlpha(IsUseBakeShadow() ? alpha : shadow->_curPointShadowAlpha * alpha);
}

void SpriteBakerAnimController::WriteShadowAlpha(float alpha) {
  ShadowParts* shadow = Shadow();
  if (!shadow || !shadow->_shadowMP) return;
  shadow->_shadowMP->SetFloat(_alphaID, alpha);
  PushShadowBlock();
}

// The body becomes opaque by getting its original material back; the alpha value in its block is
// not touched and stays until the next play clears it.
void SpriteBakerAnimController::ResetAlpha() {
  if (MeshRenderer* renderer = ModelRenderer(); renderer && _shareMaterial) {
    renderer->SetSharedMaterial(_shareMaterial.Get());
  }
  RestoreShadowAlpha();
}

void SpriteBakerAnimController::RestoreShadowAlpha() {
  ShadowParts* shadow = Shadow();
  if (!shadow) return;
  shadow->_shadowHidden = false;
  if (!ShadowRenderer()) return;
  shadow->_curShadowAlpha = 1.0f;
  WriteShadowAlpha(IsUseBakeShadow() ? 1.0f : shadow->_curPointShadowAlpha);
}

void SpriteBakerAnimController::HideShadow() {
  ShadowParts* shadow = Shadow();
  if (!shadow) return;
  shadow->_shadowHidden = true;
  // Zero here keeps the shadow down while the body moves up or down, because
  // UpdatePointShadowAlpha multiplies the height fade by this value.
  shadow->_curShadowAlpha = 0.0f;
  if (ShadowRenderer()) WriteShadowAlpha(0.0f);
}

void SpriteBakerAnimController::UpdatePointShadowAlpha() {
  // The height fade concerns the point shadow alone. Having a shadow renderer also guarantees that
  // the shadow parts used below exist.
  if (IsUseBakeShadow() || IsUseShadowMap() || !ShadowRenderer()) return;
  const ShadowParts& shadow = *Shadow();
  WriteShadowAlpha(shadow._curShadowAlpha * shadow._curPointShadowAlpha);
}

void SpriteBakerAnimController::SetSelectEffect(bool select) {
  if (select == bSelect) return;
  // Recorded even when there is no renderer to write to, so a later play still puts the highlight
  // into its block.
  bSelect = select;
  MeshRenderer* renderer = ModelRenderer();
  if (!renderer || !_bInitRenderParams) return;
  MaterialPropertyBlock& block = ModelBlock();
  renderer->GetPropertyBlock(block);
  const ShaderIds& ids = Ids();
  if (select) {
    // The current look is saved before it is overwritten below; the other way round, switching the
    // highlight off would restore the highlight's own values.
    Extras& extras = Extra();
    if (!extras.normal) extras.normal = std::make_unique<NormalLook>();
    NormalLook& normal = *extras.normal;
    normal._normalColor = block.GetColor(ids.fresnelColor);
    normal._normalFresnelPower = block.GetFloat(ids.fresnelPower);
    normal._normalFresnel = static_cast<int32_t>(block.GetFloat(ids.fresnel));
    block.SetInt(ids.fresnel, 1);
    block.SetColor(ids.fresnelColor, _selectColor);
    block.SetFloat(ids.fresnelPower, kSelectFresnelPower);
  } else {
    const NormalLook& look = Look();
    block.SetInt(ids.fresnel, look._normalFresnel);
    block.SetColor(ids.fresnelColor, look._normalColor);
    block.SetFloat(ids.fresnelPower, look._normalFresnelPower);
  }
  renderer->SetPropertyBlock(&block);
}

void SpriteBakerAnimController::ResetSelect() {
  if (!bSelect) return;
  SetSelectEffect(false);
}

void SpriteBakerAnimController::Rotate(velk::Quaternion q) { TurnJoint(q); }

// Success does not mean something was written: a joint that is already in place also returns true.
bool SpriteBakerAnimController::TurnJoint(velk::Quaternion q, bool fresh) {
  if (!ModelRenderer()) {
    LogError("Rotate 动画 _meshRenderer 丢失");
    return false;
  }
  if (!upDown) return false;
  const velk::Matrix4x4 joint = velk::Matrix4x4::Rotate(q);
  // A turning upper body is told its angle every tick; a block that holds this joint already is
  // left as it is. The renderers hold copies of the blocks, and a renderer that holds the rest
  // of its block already takes the one matrix in place.
  const auto turn = [&joint, fresh](MaterialPropertyBlock& block, MeshRenderer& renderer) {
    if (!fresh && HoldsMatrix(block.Values(), jointMatrix, joint)) return;
    block.SetMatrix(jointMatrix, joint);
    if (renderer.HasPropertyBlock()) {
      renderer.SetPropertyBlockMatrix(jointMatrix, joint);
    } else {
      renderer.SetPropertyBlock(&block);
    }
  };
  // The model's renderer holds its block: it is read there, and only a renderer without one
  // takes a block made for it.
  MeshRenderer& model = *ModelRenderer();
  // Before Init the matrix id is not resolved, so the model is skipped. `fresh` saves the
  // comparison when the caller knows the angle differs.
  if (_bInitRenderParams && (fresh || !HoldsMatrix(model.PropertyValues(), jointMatrix, joint))) {
    if (model.HasPropertyBlock()) {
      model.SetPropertyBlockMatrix(jointMatrix, joint);
    } else {
      MaterialPropertyBlock& block = ModelBlock();
      // The scratch block may still hold another body's clip, and this renderer has no block to
      // read, so it starts empty and carries the joint alone.
      block.Clear();
      block.SetMatrix(jointMatrix, joint);
      model.SetPropertyBlock(&block);
    }
  }
  // The shadow has its own block and its own check, so it can be brought up to date even when the
  // model already holds the joint.
  if (MeshRenderer* shadow = ShadowRenderer(); shadow && Shadow()->_shadowMP) {
    turn(*Shadow()->_shadowMP, *shadow);
  }
  return true;
}

// The lock to the point shadow outranks the style: with style 3 and the lock on, this is false.
bool SpriteBakerAnimController::IsUseShadowMap() const {
  const BakeShadowQuality quality = CurrentShadowQuality();
  return !quality.lockPointShadow && quality.shadowStyle == kShadowStyleShadowMap;
}

// The children decide first: without a baked shadow the answer is no, and with nothing but a baked
// shadow it is yes whatever the settings. Only a model with both consults them: style 2, unlocked,
// at level 3 is baked, and the same at level 4 falls back to the point shadow.
bool SpriteBakerAnimController::IsUseBakeShadow() const {
  const ShadowParts* shadow = Shadow();
  if (!shadow || !shadow->_aminShadowTran) return false;
  if (!shadow->_pointShadowTran) return true;
  const BakeShadowQuality quality = CurrentShadowQuality();
  return quality.lodId <= kMaxLodForBakedShadow && !quality.lockPointShadow &&
         quality.shadowStyle == kShadowStyleAnimBake;
}

void SpriteBakerAnimController::OnLockPointShadowChanged(IMessage* msg) {
  OnShadowStyleChange(msg);
}

void SpriteBakerAnimController::OnShadowStyleChange(IMessage*) {
  MeshRenderer* model = ModelRenderer();
  ShadowParts* parts = Shadow();
  Transform* baked = parts ? parts->_aminShadowTran.Get() : nullptr;
  Transform* point = parts ? parts->_pointShadowTran.Get() : nullptr;
  // A model without shadow children never draws a shadow: it keeps no block for one.
  if (parts && !parts->_shadowMP && (baked || point))
    parts->_shadowMP = velk::MakeRef<MaterialPropertyBlock>();
  // Must be asked before IsUseBakeShadow, which says yes for a model that has only the baked child
  // even when the shadow map is on.
  if (IsUseShadowMap()) {
    if (model) model->SetShadowCastingMode(velk::ShadowCastingMode::On);
    if (baked) baked->GetSceneObject()->SetActive(false);
    if (point) point->GetSceneObject()->SetActive(false);
    // Without a shadow renderer, plays, fades and turns skip the shadow; the block itself is kept
    // for when a child is shown again.
    if (parts) parts->_shadowMRender = nullptr;
    return;
  }
  // A child draws the shadow from here on, so the model stops casting one, which would otherwise
  // give it two.
  if (model && (baked || point)) model->SetShadowCastingMode(velk::ShadowCastingMode::Off);
  if (!parts) return;
  ShadowParts& shadowParts = *parts;
  if (IsUseBakeShadow()) {
    // `baked` needs no null check: IsUseBakeShadow is false without it.
    baked->GetSceneObject()->SetActive(true);
    if (point) point->GetSceneObject()->SetActive(false);
    shadowParts._shadowMRender = velk::Ref<MeshRenderer>(baked->GetComponent<MeshRenderer>());
    if (MeshRenderer* shadow = ShadowRenderer(); shadow && renderquque != -1) {
      if (Material* material = shadow->GetSharedMaterial()) {
        material->SetRenderQueue(renderquque + kShadowQueueBase);
      }
    }
  } else if (point) {
    if (baked) baked->GetSceneObject()->SetActive(false);
    point->GetSceneObject()->SetActive(true);
    shadowParts._shadowMRender = velk::Ref<MeshRenderer>(point->GetComponent<MeshRenderer>());
    NArtToolkit::NArtPropsBlock* props = shadowParts._nArtPropsBlock.Get();
    // The props component writes into the shadow's block before the push at the end, so its value
    // reaches the renderer along with the rest.
    if (props && shadowParts._shadowMP) props->SetMaterailProperty(shadowParts._shadowMP.Get());
  } else {
    shadowParts._shadowMRender = nullptr;
  }
  // A split body's turn reaches the shadow's block only while a shadow is drawn, and an aiming
  // body hands an unchanged turn on once: the shadow that takes over starts with the turn.
  if (upDown && shadowParts._shadowMP) {
    shadowParts._shadowMP->SetMatrix(jointMatrix, Joint());
  }
  // The renderer may have just changed, and the new one needs this player's block.
  PushShadowBlock();
}

// Keeps the point shadow on the ground at world height 0.02 while the body rises, and fades it by
// the body's height. It moves the shadow only when it is off by more than the tolerance, which
// spares a transform write on most ticks of a body that stays level.
void SpriteBakerAnimController::ResetPointShadowPos() {
  ShadowParts* shadow = Shadow();
  Transform* point = shadow ? shadow->_pointShadowTran.Get() : nullptr;
  if (!point || IsUseBakeShadow() || IsUseShadowMap()) return;
  velk::Vector3 position = point->GetPosition();
  // World heights come back through the parent's matrix with rounding: a near miss is on the
  // ground.
  if (std::abs(position.y - kPointShadowHeight) > kPointShadowHeightTolerance) {
    position.y = kPointShadowHeight;
    point->SetPosition(position);
  }
  const Transform* self = GetTransform();
  if (!self) return;
  // Linear in the body's world height: 1 at height 0, 0.6 at height 2 and 0 at height 5.
  const float fade = 1.0f - self->GetPosition().y / kPointShadowFadeHeight;
  // An exact comparison is enough, since a body whose height has not changed computes the
  // identical value and needs no new block.
  if (fade == shadow->_curPointShadowAlpha) return;
  shadow->_curPointShadowAlpha = fade;
  UpdatePointShadowAlpha();
}

void SpriteBakerAnimController::Update() { ResetPointShadowPos(); }

void SpriteBakerAnimController::Disable() {
  // With the lanes emptied, the first Play after a reuse is not refused for asking for the type
  // the body showed before.
  _currSelectType = {AnimType::None, AnimType::None};
  // Init restores the shadow's alpha before it resets this fade, so the value left here is the one
  // multiplied in at that point.
  if (ShadowParts* shadow = Shadow()) shadow->_curPointShadowAlpha = 1.0f;
}

void SpriteBakerAnimController::Destroy() {
  // Comes first because it needs the shadow parts, which are released below; after that the bus
  // would keep listeners for a player that no longer knows it registered them.
  ListenToShadowEvents(false);
  _meshRenderer = nullptr;
  AnimFrameInfo.clear();
  if (_extras) _extras->shadow.reset();
  if (_countedCopy && _shareMaterial) {
    // Looked up by the material's name, so `_shareMaterial` may be released only after this block.
    auto found = _tranMatDic.find(_shareMaterial->GetName());
    if (found != _tranMatDic.end()) {
      found->second.ReduceRef();
      // The last user has just destroyed the material. Erasing the entry lets a later body create
      // a counted copy under the same name instead of finding a dead one.
      if (found->second.RefCount() <= 0) _tranMatDic.erase(found);
    }
  }
  // Cleared so that a second run does not take away a reference that belongs to another player.
  _countedCopy = false;
  if (_extras) _extras->ownTransparent.Reset();
  _shareMaterial.Reset();
  bSelect = false;
}

// The model's root usually tears the player down first; a player destroyed on its own gives back
// what it holds as well.
void SpriteBakerAnimController::OnDestroy() { Destroy(); }
