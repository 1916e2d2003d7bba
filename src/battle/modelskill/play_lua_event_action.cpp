/*
 * Sends the model's name and the record's boneName to the scripts when the action starts; the name
 * is empty without a model, and nothing is sent without an event manager.
 */
#include "battle/modelskill/play_lua_event_action.h"

#include "battle/modelskill/role_skill_config.h"
#include "engine/scene/scene_object.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"

void PlayLuaEventAction::PlayActionImmediate(bool bCross, float time) {
  velk::SceneObject* model = Model();
  LuaEventManager* events = LuaEventManager::TryInstance();
  if (!events) return;
  events->SendEventToLua(
      LuaEventKey::SkillTriggerEvent,
      std::vector<std::string>{model ? model->GetName() : std::string(), actionData->boneName});
}
