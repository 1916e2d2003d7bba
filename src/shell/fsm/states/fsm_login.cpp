/*
 * Brings up networking and the scripts once the asset system is ready, then applies the signed
 * client configuration. Execute polls for readiness and runs the set-up a single time; the modules
 * come first because the configuration script needs the script runtime. LoadClientParam runs the
 * cached copy and then asks the content server, whose answer returns to OnClientParamAnswer. Both
 * the cached and the downloaded script pass the signature check before they run.
 */
#include "shell/fsm/states/fsm_login.h"

#include <filesystem>

#include "assets/system/asset_system.h"
#include "core/crypto/crypt.h"
#include "core/framework/game.h"
#include "core/logging/logger.h"
#include "core/utility/task_manager.h"
#include "engine/io/file_io.h"
#include "engine/io/stores.h"
#include "net/net_manager.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "sdk/sdk_manager.h"
#include "shell/boot/game_starter.h"
#include "shell/fsm/states/client_config_signature.h"
#include "shell/quality/dynamic_resolution.h"
#include "shell/quality/game_quality.h"

namespace Velk::Fsm {

void FsmLogin::Enter() {
  _tickNum = 0;
  _failNum = 0;
}

void FsmLogin::Execute() {
  if (++_tickNum < kCheckEvery) return;
  _tickNum = 0;
  if (bInit) return;
  if (!Velk::Res::AssetSystem::Initialized()) return;
  // Set before the work starts, so a set-up that fails is not tried again, and Enter leaves it
  // alone, so a later visit does not repeat it.
  bInit = true;
  try {
    RegisterLuaModules();
  } catch (const std::exception& error) {
    Logger::LogErrorf("Lua 虚拟机启动失败 {0}", std::string(error.what()));
  }
  // Caught apart from the modules, so that a failing configuration still lets the scripts be told
  // and the quality defaults be set.
  try {
    LoadClientParam();
  } catch (const std::exception& error) {
    Logger::LogError(error.what());
  }
  if (LuaManager* lua = LuaManager::TryInstance()) {
    lua->CallLuaFunc("Game.SetLanguageType", {});
    lua->CallLuaFunc("Game.ChangeFsmState", velk::LuaValueList{velk::LuaValue(1)});
  }
  GameQuality::Instance()->SwitchDefaultQuality();
  Velk::Quality::DynamicResolution::Instance()->Init();
}

void FsmLogin::RegisterLuaModules() {
  Game* game = Game::Instance();
  game->RegisterModuleAndRun(NetManager::Instance());
  game->RegisterModuleAndRun(LuaManager::Instance());
  game->RegisterModuleAndRun(LuaEventManager::Instance());
  if (GameStarter* starter = GameStarter::Instance()) {
    starter->SetLanguage(LuaManager::Instance()->GetGameLanguage().value_or(""));
  }
}

std::string FsmLogin::CacheFile() { return velk::Stores::PersistentFolder() + kCachePath; }

bool FsmLogin::RunVerified(const std::string& text) {
  if (!ClientConfigSignature::Verify(text)) {
    Logger::LogError("Client configuration refused: its signature does not verify");
    return false;
  }
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) {
    Logger::LogError("Client configuration not run: no script runtime");
    return false;
  }
  try {
    lua->LoadString(text);
  } catch (const std::exception& error) {
    Logger::LogError(std::string("Client configuration failed: ") + error.what());
    return false;
  }
  return true;
}

void FsmLogin::LoadClientParam() {
  const std::string path = CacheFile();
  const std::string cached = velk::ReadFileText(path).value_or("");
  // Stays empty unless the cached script ran, so a downloaded text is then stored and run even if
  // it equals the removed one.
  _lastScript.clear();
  if (!cached.empty()) {
    std::string script;
    if (Crypt::Base64DecodeToString(cached, script) && RunVerified(script)) {
      _lastScript = script;
    } else {
      Logger::LogError("Cached client configuration unreadable; removed");
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
  SDKManager* sdk = SDKManager::Instance();
  // Without a loaded game configuration there is no content server to ask.
  if (!sdk->Config() || sdk->Config()->CDNUrl.empty()) return;
  // The request may outlast this state, so the answer holds a weak reference and is dropped when
  // the state is gone.
  velk::Weak<FsmLogin> self(this);
  TaskManager::CreateTask(sdk->SendRequest(kClientParamRequest, sdk->GetCdnUrl() + "/clientCfg.txt",
                                           "", true, velk::LuaValue(),
                                           [self](const std::string& text, bool succeeded) {
                                             if (FsmLogin* login = self.Get())
                                               login->OnClientParamAnswer(succeeded, text);
                                           }));
}

void FsmLogin::OnClientParamAnswer(bool succeeded, const std::string& text) {
  if (!succeeded) {
    // The failures up to kMaxFailures each start LoadClientParam again, cached script included;
    // the next one ends the attempts.
    if (++_failNum > kMaxFailures) return;
    try {
      LoadClientParam();
    } catch (const std::exception& error) {
      Logger::LogError(error.what());
    }
    return;
  }
  _failNum = 0;
  if (text.empty() || text == _lastScript) return;
  if (!ClientConfigSignature::Verify(text)) {
    Logger::LogError("Downloaded client configuration refused: its signature does not verify");
    return;
  }
  // Stored before it runs; a script that then fails stays in the file, and the next
  // LoadClientParam that cannot run it removes it.
  velk::WriteFileReplacing(CacheFile(), Crypt::Base64Encode(text));
  _lastScript = text;
  RunVerified(text);
}

}  // namespace Velk::Fsm
