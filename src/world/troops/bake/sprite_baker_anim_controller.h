// Plays baked vertex animation on one mesh renderer. A play writes the clip's start frame, frame
// count, speed and begin time into the renderer's property block, so every model of one material
// keeps sharing that material (and its instanced draw) while each shows its own clip. The player
// also owns the model's fades (one shared, counted transparent copy per source material), its
// selection highlight, the joint matrix of split models and its shadow. It sits on the first
// child of a model whose root carries the `BakeRoleController`, which owns and drives it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/reflect/shared_list.h"
#include "engine/scene/component.h"
#include "world/actors/base/animation_frame_info.h"
#include "world/troops/soldier/byte_enum.h"

class IMessage;

namespace NArtToolkit {
class NArtPropsBlock;
}  // namespace NArtToolkit

namespace velk {
class Material;
class MaterialPropertyBlock;
class MeshRenderer;
class Transform;
}  // namespace velk

/// The shadow settings the player reads from the quality layer and the detail levels. The layers
/// above install the source; without one a model shows its point shadow.
struct BakeShadowQuality {
  /// 0 none, 1 point, 2 baked, 3 shadow map.
  int32_t shadowStyle = 0;
  bool lockPointShadow = false;
  int32_t lodId = 0;
};

class VELK_REFLECT SpriteBakerAnimController : public velk::Component {
 public:
  static constexpr float DEFAULT_CROSSFADE_DELAY = 0.5f;
  static constexpr int32_t kShadowStyleShadowMap = 3;
  static constexpr int32_t kShadowStyleAnimBake = 2;

  /// A shared transparent copy of a source material and the number of players that use it.
  class MatRefData {
   public:
    MatRefData();
    MatRefData(MatRefData&&) noexcept;
    ~MatRefData();
    void AddRef() { ++_refCount; }
    /// Destroys the material when the count falls to 0 or below.
    void ReduceRef();
    void Destroy();
    int32_t RefCount() const { return _refCount; }

    velk::Ref<velk::Material> Mat;

   private:
    int32_t _refCount = 0;
  };

  using ShadowQualitySource = BakeShadowQuality (*)();
  /// Installed by the quality layer; null falls back to the defaults of `BakeShadowQuality`.
  VELK_NATIVE static void SetShadowQualitySource(ShadowQualitySource source);

  SpriteBakerAnimController();
  ~SpriteBakerAnimController() override;

  void Init();
  void Disable();
  /// Bypasses the lane check: the same type starts again.
  bool CrossPlay(AnimType type, int32_t offset, float crossDelay);
  bool IsAnimAvailable(AnimType type) const;
  bool Play(AnimType type, int32_t offset, float speed, AnimLayer layer);
  void RepareAlpha();
  void SetAlpha(float alpha);
  void UpdatePointShadowAlpha();
  void ResetAlpha();
  /// Takes the shadow down with a body that stays faded out after the opaque look is back: the
  /// shadow stays at 0 until the next play or `ResetAlpha`.
  void HideShadow();
  float GetPlayTime(AnimType type) const;
  bool IsHaveAnim(AnimType type) const;
  int32_t GetFrameCount(AnimType type) const;
  float GetSpeed(AnimType type) const;
  /// Gives back what the player holds (not the component's own destruction); runs again harmlessly.
  void Destroy();
  void Rotate(velk::Quaternion q);
  /// `Rotate`, telling whether the joint of a split model now holds `q` (false when the model is
  /// not split or has lost its renderer). `fresh`: the caller handed this player another angle
  /// last, so no block holds this one and none need be looked at.
  VELK_NATIVE bool TurnJoint(velk::Quaternion q, bool fresh = false);
  void SetSpeed(float fspeed, AnimLayer layer);
  void SetSelectEffect(bool select);
  void ResetSelect();

  VELK_NATIVE void SetFrameInfoCrossFade(AnimType type, int32_t offset, float crossDelay);
  /// The parameters of a play of `type` from frame `offset` now, with its cross-fade window.
  /// Nothing keeps them: a play writes them into the blocks, and no blend reads them later.
  VELK_NATIVE AnimStateParam SetCurAnimParam(AnimType type, int32_t offset, float crossDelay) const;
  VELK_NATIVE void SetMaterialCommonProperty(velk::MaterialPropertyBlock& block,
                                             const AnimStateParam& param);
  VELK_NATIVE void SetShadowParam(const AnimStateParam& param);
  VELK_NATIVE void CheckTransparentMat();
  VELK_NATIVE void OnShadowStyleChange(IMessage* msg);
  VELK_NATIVE void OnLockPointShadowChanged(IMessage* msg);
  bool IsUseBakeShadow() const;
  bool IsUseShadowMap() const;
  void ResetPointShadowPos();

  /// The type showing on lane 1 and lane 2.
  VELK_NATIVE AnimType CurrentSelect(int lane) const { return _currSelectType[lane]; }
  VELK_NATIVE velk::Material* TransparentMaterial() const;
  VELK_NATIVE velk::MeshRenderer* ShadowRenderer() const;
  /// The point shadow's height fade; 1 for a model without shadow children.
  VELK_NATIVE float PointShadowAlpha() const {
    const ShadowParts* shadow = Shadow();
    return shadow ? shadow->_curPointShadowAlpha : 1.0f;
  }
  VELK_NATIVE bool IsSplit() const { return upDown; }
  /// The shared transparent copies, for teardown checks.
  VELK_NATIVE static const std::unordered_map<std::string, MatRefData>& TransparentMaterials() {
    return _tranMatDic;
  }

  // The flags and the small values come first, where the component's own fields leave room.
 private:
  bool upDown : 1 = false;
  bool _bInitRenderParams : 1 = false;
  bool bSelect : 1 = false;
  /// The player holds one of the references counted by the entry of its material's name in
  /// `_tranMatDic`, whose copy it shows while it fades.
  bool _countedCopy : 1 = false;
  /// The type showing on lane 1 and on lane 2, a byte each: every state and clip index up to 254
  /// as itself, any other value (which no clip list reaches) as one that no clip has.
  std::array<ByteEnum<AnimType>, 2> _currSelectType = {AnimType::None, AnimType::None};
  /// The speed multiplier of the latest play.
  float animSpeed = 1.0f;

 public:
  /// The model's clips. The bodies made from one model share them until one is written: a play
  /// on a lane other than the clip's last writes the clip's layer, which gives that player the
  /// list of another body that plays its lanes alike, or a list of its own.
  VELK_FIELD velk::SharedList<AnimationFrameInfo> AnimFrameInfo;
  VELK_FIELD int32_t renderquque = -1;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  const AnimationFrameInfo* Clip(AnimType type) const;
  /// Puts clip `index` on `layer`: the list another body already plays that way, or a copy of
  /// its own.
  void SetClipLayer(size_t index, AnimLayer layer);
  velk::MeshRenderer* ModelRenderer() const;
  /// Where the model's block is put together before the renderer takes a copy: one for every
  /// player, as the renderer keeps the block itself; a change reads the renderer's block first.
  static velk::MaterialPropertyBlock& ModelBlock();
  void PushModelBlock(const velk::MaterialPropertyBlock& block);
  void PushShadowBlock();
  /// Writes the shadow's "_AlphaScale" by the current style.
  void WriteShadowAlpha(float alpha);
  /// The shadow at full alpha again (by the style), `_curShadowAlpha` 1.
  void RestoreShadowAlpha();
  void ListenToShadowEvents(bool listen);
  void LogMissingMaterial() const;

  /// The model's renderer, held rather than observed: a turning vehicle and every play reach it,
  /// and each weak read was a table lookup. It sits on the model's own object; destroyed with its
  /// object it reads as null, and `Destroy` lets go of it.
  velk::Ref<velk::MeshRenderer> _meshRenderer;
  /// Beside the renderer and the flags: a turning upper body reads all three every tick.
  struct Extras;
  std::unique_ptr<Extras> _extras;
  /// The renderer's shared material at initialisation: the opaque look, whose name also keys the
  /// shared transparent copies.
  velk::Ref<velk::Material> _shareMaterial;
  /// Shader property ids, one per name for the whole process, so every player shares them.
  inline static int32_t _alphaID = -1;
  inline static int32_t _beginTime = -1;
  inline static int32_t _startFrame = -1;
  inline static int32_t _frameCount = -1;
  inline static int32_t _speed = -1;
  inline static int32_t jointMatrix = -1;
  inline static int32_t _beginTime_crossFade = -1;
  inline static int32_t _startFrame_crossFade = -1;
  inline static int32_t _frameCount_crossFade = -1;
  inline static int32_t _speed_crossFade = -1;
  inline static int32_t _crossBeginTime = -1;
  inline static int32_t _crossEndTime = -1;
  inline static int32_t _updownBeginParam1 = -1;
  inline static int32_t _updownBeginParam2 = -1;
  inline static std::unordered_map<std::string, MatRefData> _tranMatDic;
  /// The same for every model: the highlight's fresnel colour.
  static constexpr velk::Color _selectColor{2.0f, 0.2f, 0.0f, 1.0f};

  /// The fresnel values outside the highlight, as the model's block held them when the highlight
  /// came on. Made by the first highlight; until then the defaults below hold.
  struct NormalLook {
    velk::Color _normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    float _normalFresnelPower = 0.0f;
    int32_t _normalFresnel = 0;
  };
  static const NormalLook& DefaultLook();
  const NormalLook& Look() const {
    return _extras && _extras->normal ? *_extras->normal : DefaultLook();
  }

  /// What only a model with shadow children ("Shadow", "SimpleShadow") keeps: the children, the
  /// renderer of the one shown and its block, the fades of the point shadow. Made by the first
  /// `Init` that finds either child; without it the model draws no shadow of its own.
  struct ShadowParts {
    velk::Weak<velk::Transform> _aminShadowTran;
    velk::Weak<velk::Transform> _pointShadowTran;
    velk::Ref<velk::MaterialPropertyBlock> _shadowMP;
    /// Held rather than observed, as the model's renderer is.
    velk::Ref<velk::MeshRenderer> _shadowMRender;
    /// The integer property of the point shadow's renderers, found under "SimpleShadow".
    velk::Weak<NArtToolkit::NArtPropsBlock> _nArtPropsBlock;
    float _curPointShadowAlpha = 1.0f;
    float _curShadowAlpha = 1.0f;
    bool _shadowHidden = false;
    bool _listening = false;
  };
  ShadowParts* Shadow() const { return _extras ? _extras->shadow.get() : nullptr; }

  /// The per-lane values of a split model (lane y: `Layer1`, z: `Layer2`; x only for the speed of
  /// a whole-model speed change; w stays 0), as its shader takes them. The model's block holds
  /// them, as it holds the alpha and the highlight: they are read there when one lane changes,
  /// so a split body keeps no copy of its own.
  struct SplitLanes {
    /// (start frame y, z, frame count y, z): "_UpdownBeginParam1".
    velk::Vector4 frames;
    /// (begin time y, z, speed y, z): "_UpdownBeginParam2".
    velk::Vector4 times;
    float wholeSpeed = 0.0f;
    /// "_JointMatrix": the identity until the first turn.
    velk::Matrix4x4 joint = velk::Matrix4x4::Identity();

    /// (x, y, z, w) of the speeds, as "_Speed" takes them.
    velk::Vector4 Speeds() const { return {wholeSpeed, times.z, times.w, 0.0f}; }
  };
  /// The lanes as the model's block holds them now. A speed change is written as "_Speed" alone,
  /// so the lanes' speeds are read there while it is in the block, and the whole-model speed,
  /// which a play's cleared block drops, is the one kept in the extras.
  SplitLanes Lanes() const;
  /// The joint the model's block holds.
  velk::Matrix4x4 Joint() const;

  /// The parts that only some models need, behind one pointer for all of them: most soldiers
  /// need none. The shared transparent copy a fading body shows is the entry's, which the player
  /// finds by the name.
  struct Extras {
    std::unique_ptr<NormalLook> normal;
    std::unique_ptr<ShadowParts> shadow;
    /// A copy of the player's own, made when the entry of its material's name held a material
    /// destroyed elsewhere.
    velk::Ref<velk::Material> ownTransparent;
    /// The speed a whole-model speed change gave a split model (the x of its "_Speed").
    float wholeSpeed = 0.0f;
  };
  Extras& Extra();
};
