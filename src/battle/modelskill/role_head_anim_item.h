// One running entry of a head portrait's animation set: after its delay it plays an animator
// state, shows an effect model on the portrait for a while, or shows an effect on the army. Pooled
// by kind and path by the head animation module; the portrait owns the entries it runs.
#pragma once

#include <cstdint>
#include <string>

#include "battle/modelskill/role_head_anim.h"
#include "engine/base/object.h"

namespace velk {
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class RoleHeadAnimItem : public velk::Object {
 public:
  enum class Stage : int32_t { Dealy = 0, Showing = 1, End = 2 };

  RoleHeadAnimItem(RoleHeadType type, std::string path);
  ~RoleHeadAnimItem() override;

  void InitRoot();
  void LoadRes();
  void SetEffectShow(bool isShow);
  void SetParent(velk::Transform* parent);
  void Show(RoleHeadAnim* anim, float delay, float showTime);
  void Tick();
  /// Gives the entry back to the pool.
  void Receive();
  bool IsEnd() const { return currStage == Stage::End; }
  /// Destroys the effect's node and releases its load.
  void Destroy();

  RoleHeadType Type() const { return type; }
  const std::string& Path() const { return path; }
  Stage CurrStage() const { return currStage; }
  velk::Transform* Root() const { return root.Get(); }

 private:
  void OnEffectLoaded(velk::Object* asset);

  velk::Ref<Velk::Res::AssetReference> assetRes;
  Stage currStage = Stage::End;
  RoleHeadType type;
  std::string path;
  float currTime = 0.0f;
  float showTime = 0.0f;
  float endTime = 0.0f;
  velk::Weak<velk::Transform> root;
  velk::Weak<RoleHeadAnim> anim;
  bool isLoadRes = false;
};
