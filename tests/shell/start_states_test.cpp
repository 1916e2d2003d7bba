#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "core/crypto/crypt.h"
#include "core/events/event_manager.h"
#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "engine/device/device.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/event_data.h"
#include "shell/boot/ui_tip.h"
#include "shell/fsm/fsm_manager.h"
#include "shell/fsm/states/client_config_signature.h"
#include "shell/fsm/states/fsm_check_res.h"
#include "shell/fsm/states/fsm_update_res.h"
#include "shell/fsm/states/screen_states.h"

namespace Velk::Fsm {
namespace {

class Signer {
 public:
  Signer() {
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(publicKey.data(), _secretKey.data());
  }
  std::string Sign(const std::string& body) const {
    std::vector<uint8_t> signature(crypto_sign_BYTES);
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                         _secretKey.data());
    return ClientConfigSignature::kPrefix + Crypt::Base64EncodeBytes(signature) + "\n" + body;
  }
  std::array<uint8_t, crypto_sign_PUBLICKEYBYTES> publicKey{};

 private:
  std::array<uint8_t, crypto_sign_SECRETKEYBYTES> _secretKey{};
};

TEST(ClientConfigSignatureTest, OnlyTheSignedBodyWithTheRightKeyVerifies) {
  const Signer studio;
  const Signer other;
  const std::string signedText = studio.Sign("Config = { cdn = 'x' }\n");
  EXPECT_TRUE(ClientConfigSignature::Verify(signedText, studio.publicKey));
  EXPECT_FALSE(ClientConfigSignature::Verify(signedText, other.publicKey));

  std::string tampered = signedText;
  tampered[tampered.size() - 3] = 'y';
  const std::string noLine = "Config = {}\n";
  const std::string badBase64 = std::string(ClientConfigSignature::kPrefix) + "%%%\nConfig = {}";
  for (const std::string& text : {tampered, noLine, badBase64, std::string()}) {
    EXPECT_FALSE(ClientConfigSignature::Verify(text, studio.publicKey)) << text;
  }
  // The build's key is not the test's.
  EXPECT_FALSE(ClientConfigSignature::Verify(signedText));
}

struct StartStatesTest : ::testing::Test {
  void SetUp() override {
    FsmManager* fsm = FsmManager::Instance();
    check = new FsmCheckRes();
    update = new FsmUpdateRes();
    fsm->AddState(check);
    fsm->AddState(update);
    fsm->AddState(new Probe(EFsmStateType::Login));
    fsm->AddState(new Probe(EFsmStateType::Game));
    fsm->SetDefaultState(EFsmStateType::CheckResUpdate);
    fsm->Run();
  }
  void TearDown() override {
    FsmManager::Instance()->End();
    EventManager::Instance()->ClearListeners();
  }
  // Stands for Login and Game, whose visits need the script host.
  class Probe : public FsmState {
   public:
    explicit Probe(EFsmStateType type) : FsmState(type) {}
    void Enter() override {}
    void Exit() override {}
  };
  FsmCheckRes* check = nullptr;
  FsmUpdateRes* update = nullptr;
};

TEST_F(StartStatesTest, VersionMessagesAreParsedOrRefused) {
  check->ReceiveMsg("1-1.6.12-3-true-extra");
  EXPECT_EQ(check->EnterSeason(), "s3");
  EXPECT_TRUE(check->WarmupNext());
  check->ReceiveMsg("1-1.6.12-0-True");
  EXPECT_FALSE(check->WarmupNext());  // the check compares with "true" exactly
  EXPECT_THROW(check->ReceiveMsg("1-1.6.12-0"), velk::ArgumentError);
  EXPECT_THROW(check->ReceiveMsg("1-1.6-0-false"), velk::ArgumentError);
  EXPECT_ANY_THROW(check->ReceiveMsg("1-1.6.x-0-false"));
  check->ReceiveMsg("3-anything");  // ignored
  EXPECT_EQ(FsmManager::Instance()->GetRunStateType(), EFsmStateType::CheckResUpdate);
}

TEST_F(StartStatesTest, WithoutBundlesTheCheckGoesToTheGameOnTheNextExecute) {
  check->ReceiveMsg("1-1.6.12-0-false");
  EXPECT_EQ(FsmManager::Instance()->GetRunStateType(), EFsmStateType::CheckResUpdate);
  FsmManager::Instance()->Update();
  EXPECT_EQ(FsmManager::Instance()->GetRunStateType(), EFsmStateType::Game);
}

TEST_F(StartStatesTest, CdnInfoTravelsToTheUpdateStateWhichParsesIt) {
  const std::string root = FsmCheckRes::VersionRoot("http://cdn", "1.6.12");
  EXPECT_EQ(root, "http://cdn/Android/1/6");
  EXPECT_EQ(FsmCheckRes::BuildCdnInfo("B/Android/1/6", 12, {"40", "7", "5", "9"}, "s3", true),
            "B/Android/1/6&12,40,7,5,9&s3&True");

  update->ReceiveMsg("B/Android/1/6&12,40,7&ss3s&True");
  EXPECT_EQ(update->RemoteCdnUrl(), "B/Android/1/6");
  EXPECT_EQ(update->RemoteResVersion(), "12,40,7");
  EXPECT_EQ(update->EnterSeason(), 3);
  EXPECT_TRUE(update->WarmupNext());
}

TEST(VersionListTest, OnlyUtf8TextIsSplitIntoAList) {
  using List = std::vector<std::string>;
  EXPECT_EQ(FsmCheckRes::ReadVersionList("u", "40,7,5"), (List{"40", "7", "5"}));
  // A replacement character written out is text like any other.
  EXPECT_EQ(FsmCheckRes::ReadVersionList("u", "40,\xEF\xBF\xBD"), (List{"40", "\xEF\xBF\xBD"}));
  for (const std::string body : {"40,\xFF", "\xC3", "40,\xED\xA0\x80", "\xC0\xAF"}) {
    velk::LogCapture log;
    EXPECT_TRUE(FsmCheckRes::ReadVersionList("http://cdn/ver/12_GameVersion.txt", body).empty());
    EXPECT_TRUE(
        log.Contains("[Season] Json 解析失败 url:http://cdn/ver/12_GameVersion.txt exception:",
                     velk::LogLevel::Error));
  }
}

TEST_F(StartStatesTest, AnUnparsableCdnInfoOrAResumeReturnsToLogin) {
  check->ReceiveMsg("2-");  // no difference found yet: an empty cdnInfo
  EXPECT_EQ(FsmManager::Instance()->GetRunStateType(), EFsmStateType::Login);

  FsmManager::Instance()->ChangeState(EFsmStateType::UpdateRes);
  update->ReceiveMsg("B&12,40&sx&True");
  EXPECT_EQ(FsmManager::Instance()->GetRunStateType(), EFsmStateType::Login);

  FsmManager::Instance()->ChangeState(EFsmStateType::UpdateRes);
  EventManager::Instance()->PostMessage(EEventType::OnAppResume);
  EXPECT_EQ(FsmManager::Instance()->GetRunStateType(), EFsmStateType::Login);
  // Leaving the state took its listeners away.
  EXPECT_EQ(EventManager::Instance()->ListenerCount(static_cast<int32_t>(EEventType::OnAppResume)),
            0u);
}

}  // namespace
}  // namespace Velk::Fsm

namespace {

TEST(InvalidDeviceTest, TheTipWindowShowsAndItsButtonQuits) {
  velk::BuiltinResources::Register(Velk::Fsm::FsmInvalidDevice::PATH, [] {
    std::string error;
    return velk::Ref<velk::Asset>(
        velk::PrefabAsset::FromJson("UI/UITip",
                                    R"({"format": "velk.prefab", "version": 1,
            "root": {"id": 1, "name": "UITip", "components": [{"id": 2, "type": "UITip"}]}})",
                                    error));
  });
  velk::SetDevice(std::make_unique<velk::DesktopDevice>(true));
  auto state = velk::MakeRef<Velk::Fsm::FsmInvalidDevice>();
  state->Enter();
  velk::FrameLoop::Tick();
  UITip* tip = velk::SceneObject::FindObjectOfType<UITip>();
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(tip->btn);
  EXPECT_FALSE(velk::CurrentDevice().QuitRequested());
  velk::PointerEventData data;
  tip->btn->OnPointerClick(data);
  EXPECT_TRUE(velk::CurrentDevice().QuitRequested());
  tip->GetSceneObject()->Destroy();
  velk::SetDevice(nullptr);
}

}  // namespace
