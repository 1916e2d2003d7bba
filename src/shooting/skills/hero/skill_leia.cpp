#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/hero/hero_skills.h"
#include "shooting/skills/shoot_buff_manager.h"

namespace Velk::ShootingGame {
namespace {

/// The maze upgrade that makes the buff last twice as long, asked by its first id.
constexpr int32_t kLongerBuffMazeBuffId = 104801;

}  // namespace

void SkillLeiaActive::DoStart() {
  BaseSkillObj::DoStart();
  isFinish = true;
  ChaState* caster = GetCaster();
  if (!caster || info->buffId1 == 0) return;
  velk::Ref<BaseBuffObj> buff = ShootBuffManager::Instance()->CreateBuffObj(caster, info->buffId1);
  if (caster->GetBuffObj(kLongerBuffMazeBuffId)) buff->buffInfo.duration *= 2.0f;
  caster->AddBuff(buff.Get());
}

}  // namespace Velk::ShootingGame
