// A script that copies a shooting skill names the skill it copies from: nil is refused with a
// script error before the copy runs, and a real skill is copied.
#include <gtest/gtest.h>

#include "engine/base/object.h"
#include "engine/lua/lua_runtime.h"

namespace {

TEST(ShootingSkillCopy, RefusesNilAndCopiesASkill) {
  velk::Ref<velk::LuaRuntime> runtime = velk::LuaRuntime::Create();
  runtime->Execute(R"lua(
    local Skill = Native.Velk.ShootingGame.BaseSkillObj
    local copy, source = Skill(), Skill()
    local ok, message = pcall(copy.CopyData, copy, nil)
    assert(not ok, 'CopyData ran without a skill to copy')
    assert(message:find('argument 1', 1, true), message)
    source.skillClassType = 7
    copy:CopyData(source)
    assert(copy.skillClassType == 7, 'the copy has class ' .. tostring(copy.skillClassType))
  )lua",
                   "copy");
  runtime->Close();
  velk::ObjectHeap::FlushFrameEnd();
}

}  // namespace
