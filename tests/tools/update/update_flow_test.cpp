// The content update end to end: two versions built with the content build, the later one served
// by the dev server's content server on loopback, fetched by the version check and update states
// of a client that ships the earlier one. Each "start" makes the client's singletons afresh from
// what is on disk, as a new process would.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <chrono>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/facade/res_manager.h"
#include "assets/patch/dlc_downloader_manager.h"
#include "assets/patch/patch_downloader.h"
#include "assets/patch/patch_helper.h"
#include "assets/patch/patch_manager.h"
#include "assets/system/asset_loader.h"
#include "assets/system/asset_system.h"
#include "assets/system/decrypt_services.h"
#include "content_build.h"
#include "core/events/event_manager.h"
#include "core/io/u_file.h"
#include "core/prefs/u_player_prefs.h"
#include "core/threading/loom.h"
#include "core/utility/task_manager.h"
#include "devserver/content_server.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/device/preferences.h"
#include "engine/io/file_io.h"
#include "engine/io/http.h"
#include "engine/io/stores.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/component.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "script/lua_manager.h"
#include "sdk/desktop_platform.h"
#include "sdk/sdk_manager.h"
#include "shell/fsm/fsm_manager.h"
#include "shell/fsm/states/fsm_check_res.h"
#include "shell/fsm/states/fsm_update_res.h"

namespace fs = std::filesystem;

namespace {

using Velk::Fsm::EFsmStateType;
using Velk::Fsm::FsmManager;
using Velk::Res::AssetBundleManager;
using Velk::Res::AssetSystem;
using Velk::Res::Patch::PatchManager;

/// Stands for the login and game states: counts its entries.
class Marker : public Velk::Fsm::FsmState {
 public:
  explicit Marker(EFsmStateType type) : FsmState(type) {}
  void Enter() override { ++entries; }
  void Exit() override {}
  int entries = 0;
};

/// A component that does nothing; it hosts the configuration load.
class Host : public velk::Component {};

/// What a client start saw: the script events and the states it ended in.
struct ClientRun {
  std::vector<int32_t> events;
  /// The retry action of the last 9507 or 9508.
  velk::LuaValue retry;
  bool reachedLogin = false;
  bool reachedGame = false;
};

class UpdateFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velk-update-XXXXXX").string();
    _root = mkdtemp(pattern.data());
    velk::Stores::Configure({.packaged = _root / "packaged",
                             .persistent = _root / "data",
                             .temporary = _root / "data/.temp"});
    _prefs = std::make_unique<velk::Preferences>((_root / "prefs.json").string());
    UPlayerPrefs::UseStore(_prefs.get());
    velk::Time::SetSource(&_clock);
    DesktopPlatform::Register();

    Write("src/scripts/main.lua", "return {}\n");
    Write("src/bundles/start/notes.txt", "first notes");
    BuildVersions([this] {
      Write("src/bundles/start/notes.txt", "second notes");
      std::string big(300000, '\0');
      for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 131) % 251);
      Write("src/bundles/extra/big.bin", big);
    });
    _server = std::make_unique<devserver::ContentServer>((_root / "out/server").string());
    SDKManager::SetContentServerOverride("http://127.0.0.1:" + std::to_string(_server->Port()));
    _logs = velk::AddLogSink([this](velk::LogLevel level, std::string_view text) {
      if (level >= velk::LogLevel::Error) _errors.emplace_back(text);
    });
  }

  void TearDown() override {
    velk::RemoveLogSink(_logs);
    velk::FileFaults::Reset();
    Shutdown();
    _server.reset();
    SDKManager::SetContentServerOverride("");
    DesktopPlatform::Unregister();
    velk::Time::SetSource(nullptr);
    UPlayerPrefs::UseStore(nullptr);
    std::error_code error;
    fs::remove_all(_root, error);
  }

  void Write(const std::string& name, const std::string& text) const {
    const fs::path file = _root / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  /// Builds version 1, changes the source and publishes version 2 on the server only; the
  /// packaged folder that the client ships keeps version 1.
  void BuildVersions(const std::function<void()>& change) const {
    std::error_code error;
    fs::remove_all(_root / "out", error);
    fs::remove_all(_root / "packaged", error);
    Build(1, false);
    change();
    Build(2, true);
    fs::copy(_root / "out/app", _root / "packaged", fs::copy_options::recursive);
  }

  void Build(int32_t version, bool serverOnly) const {
    ContentBuildOptions options;
    options.sourceDir = (_root / "src").string();
    options.outDir = (_root / "out").string();
    options.version = version;
    options.serverOnly = serverOnly;
    ContentBuild(options).Run();
  }

  /// Ends every singleton of a client run, as the end of its process does.
  void Shutdown() {
    if (auto* fsm = FsmManager::TryInstance()) fsm->End();
    if (auto* lua = LuaManager::TryInstance()) lua->End();
    if (auto* resources = ResManager::TryInstance()) resources->Dispose();
    if (auto* dlc = Velk::Res::Patch::DLCDownloaderManager::TryInstance()) dlc->Dispose();
    if (auto* manager = PatchManager::TryInstance()) manager->Dispose();
    if (auto* bundles = AssetBundleManager::TryInstance()) bundles->Dispose();
    if (auto* sdk = SDKManager::TryInstance()) sdk->Dispose();
    if (auto* events = EventManager::TryInstance()) events->Dispose();
    AssetSystem::ResetForTests();
    TaskManager::DestroyHost();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }

  void Frame() {
    _clock.Advance(0.1);
    velk::HttpClient::Instance().Poll();
    velk::FrameLoop::Tick();
    if (auto* loom = Loom::TryCurrent()) loom->Update(0.0f);
    if (auto* fsm = FsmManager::TryInstance()) fsm->Tick(0.1f);
    if (auto* resources = ResManager::TryInstance()) resources->LateUpdate(0.1f);
    std::this_thread::yield();
  }

  /// Runs frames until `done` holds, at most `limit` of them. Without a limit the wait is bounded
  /// by wall-clock time instead: the content server answers on threads of its own, and a loaded
  /// machine needs many more frames for the same answer.
  bool FramesUntil(const std::function<bool()>& done, int limit = 0) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    for (int i = 0; limit == 0 || i < limit; ++i) {
      if (done()) return true;
      if (limit == 0 && std::chrono::steady_clock::now() > giveUp) break;
      Frame();
    }
    return done();
  }
  static constexpr std::chrono::seconds kPatience{120};

  /// Starts a client from what is on disk: configuration, asset system and the two states.
  void Start(ClientRun& run) {
    Shutdown();
    // A new process: the Start state clears the warm-up marks.
    Velk::Fsm::FsmCheckRes::_hasWarmuped = false;
    Velk::Fsm::FsmUpdateRes::_hasWarmuped = false;
    SDKManager* sdk = SDKManager::Instance();
    velk::SceneObject* object = velk::SceneObject::Create("Boot");
    sdk->InitGameConfig(object->AddComponent<Host>(), nullptr);
    ASSERT_TRUE(FramesUntil([sdk] { return sdk->Config() != nullptr; }));
    ResManager::Instance()->Start();
    ResManager::Instance()->SkipCDN = false;
    AssetSystem::Initialize("Assets/Works/Resources", Velk::Res::EAssetLoadMode::BundleMode,
                            ResDefine::ResQuality::Default_HD, new AssetsDecrypter());
    ASSERT_TRUE(FramesUntil([] { return AssetSystem::Initialized(); }));

    LuaManager* lua = LuaManager::Instance();
    lua->FunHandleEvent(LuaManager::HandleEventDelegate::Closure(
        nullptr, [&run](int32_t id) { run.events.push_back(id); }));
    lua->FunHandleEvent1(LuaManager::HandleEventDelegate1::Closure(
        nullptr, [&run](int32_t id, int64_t) { run.events.push_back(id); }));
    lua->FunHandleEvent4(LuaManager::HandleEventDelegate4::Closure(
        nullptr,
        [&run](int32_t id, int64_t, int64_t, int64_t, int64_t) { run.events.push_back(id); }));
    lua->FunHandleEvent6(LuaManager::HandleEventDelegate6::Closure(
        nullptr, [&run](int32_t id, float, float) { run.events.push_back(id); }));
    lua->FunHandleSpecialEvent(LuaManager::HandleSpecialEventDelegate::Closure(
        nullptr, [&run](int32_t id, const LuaManager::ObjectArray& args) {
          run.events.push_back(id);
          if (!args.empty()) run.retry = args[0];
        }));

    FsmManager* fsm = FsmManager::Instance();
    auto* login = new Marker(EFsmStateType::Login);
    auto* game = new Marker(EFsmStateType::Game);
    fsm->AddState(login);
    fsm->AddState(new Velk::Fsm::FsmCheckRes());
    fsm->AddState(new Velk::Fsm::FsmUpdateRes());
    fsm->AddState(game);
    _login = login;
    _game = game;
    fsm->ChangeState(EFsmStateType::CheckResUpdate);
  }

  /// Plays the scripts' side of one start: asks for the check, then for the update when told.
  void Play(ClientRun& run, const std::string& check = "1-1.0.2-0-false") {
    Start(run);
    if (HasFatalFailure()) return;
    FsmManager* fsm = FsmManager::Instance();
    fsm->SendMesg(check);
    auto settled = [&] {
      return _game->entries > 0 || _login->entries > 0 || Has(run, 9503) || Has(run, 9507);
    };
    ASSERT_TRUE(FramesUntil(settled));
    if (Has(run, 9503)) {
      fsm->SendMesg("2-");
      ASSERT_TRUE(FramesUntil([&] {
        return _login->entries > 0 || Has(run, 9507) || Has(run, 9508) || Has(run, 9509);
      }));
    }
    run.reachedLogin = _login->entries > 0;
    run.reachedGame = _game->entries > 0;
  }

  /// Calls the retry action the scripts were handed, from a script as they would.
  static void Retry(ClientRun& run) {
    ASSERT_EQ(run.retry.GetKind(), velk::LuaValue::Kind::Native);
    auto runtime = velk::LuaRuntime::Create();
    runtime->SetGlobal("retry", run.retry);
    runtime->Execute("retry()", "retry");
  }

  static bool Has(const ClientRun& run, int32_t event) {
    return std::find(run.events.begin(), run.events.end(), event) != run.events.end();
  }

  /// Every element that the asset system would open now has the digest of its record.
  void ExpectIntactContent() {
    AssetBundleManager* bundles = AssetBundleManager::Instance();
    for (const auto& entry : bundles->localPatchManifest) {
      for (const auto& element : entry.value->ElementList) {
        const std::string file =
            bundles->CheckPatchInLocalPath(element.path)
                ? Velk::Res::Patch::PatchHelper::MakeSandboxCacheFilePath(element.addr)
                : (_root / "packaged" / element.addr).string();
        EXPECT_EQ(UFile::FileMD5(file), element.md5) << element.path << " in " << file;
      }
    }
  }

  /// The version the device now holds, by its saved configuration.
  int32_t DeviceVersion() const { return PatchManager::LocalResourceVersion(); }

  fs::path _root;
  velk::ManualTimeSource _clock;
  std::unique_ptr<velk::Preferences> _prefs;
  std::unique_ptr<devserver::ContentServer> _server;
  int _logs = 0;
  std::vector<std::string> _errors;
  Marker* _login = nullptr;
  Marker* _game = nullptr;
};

TEST_F(UpdateFlowTest, AnUpdateIsSavedAndTheNextStartGoesStraightToTheGame) {
  ClientRun first;
  Play(first);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(first.reachedLogin) << ::testing::PrintToString(_errors);
  for (int32_t event : {9503, 9504, 9505, 9506})
    EXPECT_TRUE(Has(first, event)) << event;
  EXPECT_EQ(DeviceVersion(), 2);
  EXPECT_TRUE(FsmManager::Instance()->GetState(EFsmStateType::UpdateRes) != nullptr);

  ClientRun second;
  Play(second);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(second.reachedGame);
  EXPECT_FALSE(Has(second, 9503));
  EXPECT_EQ(DeviceVersion(), 2);
  ExpectIntactContent();
  EXPECT_EQ(AssetBundleManager::Instance()->localPatchManifest.At("s0")->ResourceVersion, 2);
}

TEST_F(UpdateFlowTest, ACutDownloadResumesFromTheByteItReachedAndTheRetryFinishes) {
  const std::string package =
      Velk::Res::Patch::PatchHelper::MakeSandboxCacheFilePath("downloadCache/s0/2/Default_HD.zip");
  const auto whole = fs::file_size(_root / "out/server/Android/1/0/s0/2/Default_HD.zip");
  const uint64_t cut = whole / 3;
  _server->CutOnce("/s0/2/Default_HD.zip", cut);
  ClientRun run;
  Play(run);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Has(run, 9508));
  EXPECT_FALSE(run.reachedLogin);
  EXPECT_EQ(fs::file_size(package), cut);
  EXPECT_EQ(DeviceVersion(), 1);  // nothing is saved before the content is whole

  Retry(run);
  ASSERT_TRUE(FramesUntil([&] { return _login->entries > 0; }));
  EXPECT_EQ(_server->RangesAsked(), std::vector<std::string>{"bytes=" + std::to_string(cut) + "-"});
  EXPECT_EQ(fs::file_size(package), whole);
  EXPECT_EQ(DeviceVersion(), 2);
  ExpectIntactContent();
}

TEST_F(UpdateFlowTest, AManifestThatCannotBeReadIsAFailedFetchWithARetry) {
  const fs::path served = _root / "out/server/Android/1/0/s0/2/PatchManifest.bytes";
  const std::string good = UFile::ReadFileStr(served.string());
  for (const std::string& bad : {std::string("not an archive"), std::string()}) {
    SCOPED_TRACE(bad.empty() ? "empty" : bad);
    { std::ofstream(served, std::ios::binary) << bad; }
    ClientRun run;
    Play(run);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Has(run, 9507));
    EXPECT_FALSE(run.reachedLogin);
    EXPECT_EQ(DeviceVersion(), 1);
    EXPECT_FALSE(Velk::Res::Patch::PatchHelper::CheckSandboxPatchManifestFileExist(0));

    { std::ofstream(served, std::ios::binary) << good; }
    run.events.clear();
    Retry(run);
    ASSERT_TRUE(FramesUntil([&] { return _login->entries > 0; }));
    EXPECT_EQ(DeviceVersion(), 2);
    Shutdown();
    fs::remove_all(_root / "data");
  }
}

TEST_F(UpdateFlowTest, TheVersionListsRetryFetchesTheListAgain) {
  ClientRun run;
  Play(run, "1-1.0.9-0-false");  // the server has no list of big version 9
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Has(run, 9507));
  run.events.clear();
  Retry(run);
  ASSERT_TRUE(FramesUntil([&] { return Has(run, 9507); }));
  EXPECT_EQ(FsmManager::Instance()->GetRunStateType(), EFsmStateType::CheckResUpdate);
  EXPECT_EQ(DeviceVersion(), 1);
}

TEST_F(UpdateFlowTest, AWarmUpFetchesTheNextSeasonToo) {
  Write("src/seasons/1/snow/snow.txt", "first snow");
  BuildVersions([this] {
    Write("src/bundles/start/notes.txt", "second notes");
    Write("src/seasons/1/snow/snow.txt", "second snow");
  });
  ClientRun first;
  Play(first, "1-1.0.2-0-true");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(first.reachedLogin);
  EXPECT_EQ(PatchManager::LocalSeasonVersions(), (std::vector<int32_t>{2, 2}));
  EXPECT_TRUE(Velk::Res::Patch::PatchHelper::CheckSandboxPatchManifestFileExist(1));

  ClientRun second;
  Play(second, "1-1.0.2-0-true");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(second.reachedGame);  // the warmed-up season is current
  EXPECT_TRUE(AssetBundleManager::Instance()->localPatchManifest.Contains("s1"));
  EXPECT_TRUE(AssetBundleManager::Instance()->CheckPatchInLocalPath("snow"));
  ExpectIntactContent();
}

TEST_F(UpdateFlowTest, AFailedWriteAtAnyPointLeavesTheNextStartWhollyIntact) {
  // A clean update counts its file operations; each one is failed in turn.
  ClientRun clean;
  velk::FileFaults::FailNth(0);
  Play(clean);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(clean.reachedLogin);
  const int operations = velk::FileFaults::Count();
  ASSERT_GT(operations, 5);
  int interrupted = 0;
  for (int n = 1; n <= operations; ++n) {
    SCOPED_TRACE("failed operation " + std::to_string(n));
    Shutdown();
    fs::remove_all(_root / "data");
    ClientRun broken;
    Start(broken);
    if (HasFatalFailure()) return;
    velk::FileFaults::FailNth(n);
    FsmManager::Instance()->SendMesg("1-1.0.2-0-false");
    FramesUntil([&] { return Has(broken, 9503) || Has(broken, 9507); }, 20000);
    if (Has(broken, 9503)) {
      FsmManager::Instance()->SendMesg("2-");
      FramesUntil(
          [&] {
            return _login->entries > 0 || Has(broken, 9507) || Has(broken, 9508) ||
                   Has(broken, 9509);
          },
          20000);
    }
    velk::FileFaults::Reset();
    if (_login->entries == 0) ++interrupted;

    ClientRun next;
    Play(next);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(next.reachedLogin || next.reachedGame);
    ClientRun after;
    Play(after);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(after.reachedGame);
    EXPECT_EQ(DeviceVersion(), 2);
    ExpectIntactContent();
  }
  // Most failures stop the update; the others fall on writes that the update does not need.
  EXPECT_GT(interrupted, operations / 2);
  RecordProperty("interrupted", interrupted);
}

}  // namespace
