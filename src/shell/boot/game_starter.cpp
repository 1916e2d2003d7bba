/*
 * Boots the game from one component and then drives it. `Start` installs the process-wide hooks
 * and the SDK layer, then calls `OnSDKManagerInit` directly, which fills the state machine and
 * registers the modules with `Game`. From then on `Update` and `LateUpdate` pass the frame on to
 * `Game` and the other tickers, while pause, quit and destruction are handed round to the managers
 * in a set order. The language and text-matching helpers at the end stand apart from this flow.
 */
#include "shell/boot/game_starter.h"
#include "common/audio/audio_listener_manager.h"
#include "common/audio/audio_manager.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <string_view>

#include "assets/facade/res_manager.h"
#include "core/events/event_manager.h"
#include "core/framework/game.h"
#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "core/time/timer_system.h"
#include "core/utility/game_utility.h"
#include "core/utility/scene_object_extensions.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/scene/scene_object.h"
#include "engine/text/thai_text.h"
#include "engine/ui/dev_overlay.h"
#include "net/net_manager.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "sdk/crash_report_ins.h"
#include "sdk/push_manager.h"
#include "sdk/sdk_manager.h"
#include "shell/fsm/fsm_manager.h"
#include "shell/fsm/states/fsm_check_res.h"
#include "shell/fsm/states/fsm_game.h"
#include "shell/fsm/states/fsm_login.h"
#include "shell/fsm/states/fsm_start.h"
#include "shell/fsm/states/fsm_update_res.h"
#include "shell/fsm/states/screen_states.h"
#include "shell/monitor/game_fps.h"
#include "shell/quality/dynamic_resolution.h"
#include "shell/quality/game_quality.h"
#include "shell/settings/game_settings.h"
#include "shell/world_hooks.h"

using Velk::Fsm::EFsmStateType;
using Velk::Fsm::FsmManager;

namespace {

// Empty or only white space, of any script: a full-width space is as blank as an ASCII one.
bool IsBlank(const icu::UnicodeString& text) {
  // Steps by code point, not by UTF-16 unit, so a surrogate pair is tested as one character. Empty
  // text never enters the loop and counts as blank.
  for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
    if (!u_isUWhiteSpace(text.char32At(at))) return false;
  }
  return true;
}
/// The modules' debug pass, run by the developer overlay while it is shown.
void ModulesDebugGui() {
  if (Game* game = Game::TryInstance()) game->DebugGUI();
}

}  // namespace

void GameStarter::Start() {
  // The hooks below capture nothing and look the starter up each time, so they do nothing, or
  // answer false, once it is gone.
  _instance = velk::Weak<GameStarter>(this);
  GameUtility::SetBootObjectTeardown([] {
    if (GameStarter* starter = GameStarter::Instance()) starter->GetSceneObject()->Destroy();
  });
  GetSceneObject()->KeepAcrossSceneLoads();
  Logger::SetFileHook([](std::string_view text) { LogToFile(std::string(text)); });
  Logger::InitLogger();
  const velk::Delegate<void()> debugPass(&ModulesDebugGui);
  auto& overlayPass = velk::DevOverlay::Instance().OnGui();
  // The overlay outlives this component; the check keeps a second `Start` from running the debug
  // pass twice a frame.
  if (!overlayPass.Contains(debugPass)) overlayPass += debugPass;
  LuaManager::isDebugOverlayOn = [] {
    const GameStarter* starter = GameStarter::Instance();
    return starter && starter->IsShowInnerGameDebug;
  };
  CrashReportIns::instance().InitCrashReport();
  SceneObjectExtensions::InitUICustomSet();
  // The same key goes out again as a funnel log in `OnSDKManagerInit`; that one travels through
  // `SDKManager` and so follows its `Init`.
  AnalyticsManager::TrackEvent(AnalyticsManager::EVENT_KEY_START_SDK_INIT);
  SDKManager::Instance()->Init();
  OnSDKManagerInit();
}

void GameStarter::OnSDKManagerInit() {
  PushManager::Instance()->Start();
  SDKManager::Instance()->ReportFunnelLog(AnalyticsManager::EVENT_KEY_START_SDK_INIT);
  InitFsmAndRun();
  Loom::Initialize();
  GameQuality::Instance()->Init();
  GetSceneObject()->AddComponent<GameFPS>();
}

void GameStarter::InitFsmAndRun() {
  FsmManager* fsm = FsmManager::Instance();
  fsm->AddState(new Velk::Fsm::FsmStart());
  fsm->AddState(new Velk::Fsm::FsmCGVideo());
  fsm->AddState(new Velk::Fsm::FsmLogin());
  fsm->AddState(new Velk::Fsm::FsmCheckRes());
  fsm->AddState(new Velk::Fsm::FsmUpdateRes());
  fsm->AddState(new Velk::Fsm::FsmGame());
  fsm->AddState(new Velk::Fsm::FsmInvalidDevice());
  // States and default must be in place before `fsm` is registered below, because registering also
  // runs the module. The resource module is registered ahead of it.
  fsm->SetDefaultState(EFsmStateType::Start);

  Game* game = Game::Instance();
  ResManager* resources = ResManager::Instance();
  game->RegisterModuleAndRun(resources);
  game->RegisterModuleAndRun(fsm);
  game->RegisterModuleAndRun(AudioManager::Instance());
  game->RegisterModuleAndRun(AudioListenerManager::Instance());
  resources->SkipCDN = SkipCDN;
}

void GameStarter::Update() {
  const float deltaTime = velk::Time::DeltaTime();
  Game* game = Game::Instance();
  game->Tick(deltaTime);
  game->Update();
  // Timers run after the game's own tick and update, so their callbacks see the modules as this
  // frame left them.
  Velk::Quality::DynamicResolution::Instance()->Tick(deltaTime);
  TimerSystem::Instance().Tick(deltaTime);
  GameSettings::CheckHighFrameRate();
  GameSettings::CheckDragIdle();
}

void GameStarter::LateUpdate() { Game::Instance()->LateUpdate(velk::Time::DeltaTime()); }

void GameStarter::OnAppPause(bool paused) {
  PushManager::Instance()->OnApplicationPause(paused);
  if (WorldHooks().applicationPause) WorldHooks().applicationPause(paused);
  EventManager* events = EventManager::Instance();
  if (paused) {
    events->PostMessage(EEventType::OnAppPaused);
  } else {
    // Settings are resumed before the event is posted, so its handlers run after that.
    GameSettings::OnAppResume();
    events->PostMessage(EEventType::OnAppResume);
  }
  // Scripts get one event for both directions, with the flag as argument, where the C++ side has
  // two. A pause can arrive early in the boot, so Lua, network and SDK are used only if they
  // already exist.
  if (LuaEventManager* lua = LuaEventManager::TryInstance()) {
    lua->SendEventToLua(LuaEventKey::OnAppPause, velk::LuaValueList{velk::LuaValue(paused)});
  }
  if (NetManager* net = NetManager::TryInstance()) net->PrintSocketState();
  if (SDKManager* sdk = SDKManager::TryInstance()) sdk->OnAppPause(paused);
}

void GameStarter::OnAppQuit() {
  // Scripts hear of the quit first, then the C++ listeners; the game is destroyed last, so both
  // can still use its modules.
  if (LuaEventManager* lua = LuaEventManager::TryInstance())
    lua->SendEventToLua(LuaEventKey::OnAppQuit);
  EventManager::Instance()->PostMessage(EEventType::OnAppQuit);
  Game::Instance()->Destroy();
}

void GameStarter::OnDestroy() {
  if (WorldHooks().unloadBuiltinUiMaterials) WorldHooks().unloadBuiltinUiMaterials();
  TextSettingsLoader::Destroy();
  // After a quit the game was already destroyed in `OnAppQuit`; `TryInstance` avoids creating one
  // just to tear it down.
  if (Game* game = Game::TryInstance()) game->Destroy();
  velk::Component::OnDestroy();
}

void GameStarter::SetLanguage(const std::string& language) {
  curLanguage = language;
  // An exact comparison: "TH" or "th-TH" does not set the flag. The dictionary handlers below are
  // added for every language.
  isTh = language == "th";
  // Every call adds both again; the newest load handler is the one asked.
  velk::ThaiText::AddDictionaryLoad(
      velk::ThaiText::DictionaryLoad(this, &GameStarter::LoadThaiDictionary));
  velk::ThaiText::AddDictionaryUnload(
      velk::ThaiText::DictionaryUnload(this, &GameStarter::UnloadThaiDictionary));
}

std::string GameStarter::LoadThaiDictionary() {
  LuaManager* lua = LuaManager::TryInstance();
  return lua ? lua->LoadThaiDict() : std::string();
}

bool GameStarter::IsMatch(const std::string& inputStr, const std::string& patternStr,
                          bool ifIgnoreCase, bool ifValidateWhiteSpace) {
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(inputStr);
  // Blank input is turned away before the pattern is compiled, so a bad pattern goes unreported
  // here.
  if (!ifValidateWhiteSpace && IsBlank(input)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const uint32_t flags = ifIgnoreCase ? UREGEX_CASE_INSENSITIVE : 0;
  icu::RegexMatcher matcher(icu::UnicodeString::fromUTF8(patternStr), flags, status);
  // A bad pattern throws, while an error during the search itself only gives false.
  if (U_FAILURE(status)) throw velk::ArgumentError("bad regular expression: " + patternStr);
  // The matcher refers to `input` without copying it, so it must stay a named local that outlives
  // the matcher.
  matcher.reset(input);
  // Searches anywhere in the text: "ab12" matches "[0-9]+" but not "^[0-9]+$". Callers who mean
  // the whole text must anchor the pattern.
  const bool found = matcher.find(status);
  return U_SUCCESS(status) && found;
}

bool GameStarter::IsChineseCharacter(const std::string& input) {
  // Every character must lie in the range, and at least one is needed: "中文" passes, "中文a" and ""
  // do not. Ideographs outside it, such as U+3400, fail as well.
  return IsMatch(input, "^[\\u4e00-\\u9fa5]+$");
}

void GameStarter::LogToFile(const std::string& text) {}
