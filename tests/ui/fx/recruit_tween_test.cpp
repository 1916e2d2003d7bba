// The lucky wheel's spin, landing and callbacks (a spin restarted from its own callback
// included), the summon scene's pedestal row, effect slots and continued summons, and the
// background fit.
#include "ui/fx/recruit_tween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/post_process.h"
#include "engine/gfx/texture.h"
#include "engine/scene/frame_loop.h"
#include "fx_fixture.h"
#include "shell/quality/game_quality.h"

namespace velk::test {
namespace {

// Runs the wheel and the summon scene on the frame loop with a fixed step of 0.02 s, which the
// spin's time bounds below rely on. Each test gets its own wheel in SetUp. Its rotState reads
// exactly 0 while spinning and -1 when idle, so the tests compare it without a tolerance.
class RecruitTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    FrameLoop::SetFixedDeltaTime(0.02f);
    _wheel = SceneObject::Create("wheel")->AddComponent<LuckyWheelTween>();
  }
  /// Frames until the wheel is idle again, at most `limit`.
  int SpinOut(int limit = 2000) {
    // Reaching the limit ends the loop without failing the test, so the caller's own checks
    // afterwards have to show that the wheel landed.
    int frames = 0;
    while (_wheel->rotState != -1.0f && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }

  LuckyWheelTween* _wheel = nullptr;
};

TEST_F(RecruitTest, TheSummonCameraHasNoMotionBlurBelowHighQuality) {
  GameQuality::Instance();  // Normal until the device is graded
  SceneObject* summon = SceneObject::Create("summon");
  SceneObject* camera = SceneObject::Create("Camera", summon->GetTransform());
  auto* blur = camera->AddComponent<Volume>()->GetOrCreateProfile()->Add<MotionBlur>();
  blur->intensity = 0.8f;
  // Added last, so the camera child and its blur profile already exist when the control first
  // runs.
  summon->AddComponent<RecruitEffectControl>();
  Frame();
  EXPECT_EQ(blur->intensity, 0.0f);
}

TEST_F(RecruitTest, TheLandingAngleIsTheAngleModuloATurnFourTurnsBack) {
  const struct {
    float angle;
    float landing;
  } cases[] = {{90.0f, -1350.0f}, {-450.0f, -1350.0f}, {0.0f, -1440.0f}, {359.0f, -1081.0f}};
  // 90 gives 90 - 1440 = -1350 and 359 gives -1081. -450 is expected to land where 90 does: whole
  // turns leave -90 and the sign is dropped, whereas a modulo that wraps upwards would leave 270
  // and give -1170.
  for (const auto& c : cases) {
    _wheel->StartRotate(c.angle, {});
    EXPECT_FLOAT_EQ(_wheel->endAngle, c.landing) << c.angle;
    _wheel->StopRotate();
  }
}

TEST_F(RecruitTest, TheWheelSpinsForItsMinimumTimeThenLandsOnTheAngle) {
  Calls<> done;
  _wheel->StartRotate(90.0f, done.Listener());
  while (_wheel->rotState == 0.0f)
    Frame();
  // Landing begins on the first step past four seconds of 0.02 s steps.
  EXPECT_GT(_wheel->rotTime, 4.0f);
  // At most one step beyond the four seconds; the extra 1e-3 absorbs the rounding of some two
  // hundred added steps.
  EXPECT_LE(_wheel->rotTime, 4.0f + LuckyWheelTween::kStepTime + 1e-3f);
  EXPECT_FLOAT_EQ(_wheel->rotFactor, 1.0f);
  SpinOut();
  EXPECT_EQ(done.Count(), 1);
  EXPECT_FLOAT_EQ(_wheel->endAngle, 0.0f);
  const float z = _wheel->GetTransform()->GetEulerAngles().z;
  // The remainder folds the difference into -180 to 180, so 89.5 and 449.5 both count as half a
  // degree short, however the angle is reported.
  EXPECT_LE(std::abs(std::remainder(z - 90.0f, 360.0f)), LuckyWheelTween::kLandedWithin + 0.01f);
  Frame(10);
  EXPECT_EQ(done.Count(), 1);
}

TEST_F(RecruitTest, ASpinCanBeRestartedFromItsOwnCallback) {
  Calls<> second;
  Ref<Object> owner = MakeRef<Object>();
  int first = 0;
  // The wheel has to be done with the old spin before it calls this, or its clean-up would wipe
  // the state of the spin started here. The closure captures locals by reference, so they must
  // outlive the spin.
  _wheel->StartRotate(90.0f, Delegate<void()>::Closure(owner.Get(), [&] {
                        ++first;
                        _wheel->StartRotate(180.0f, second.Listener());
                      }));
  // Waits on the counter and not through SpinOut: the restart happens inside the callback, so
  // between frames the wheel need never read as idle.
  while (first == 0)
    Frame();
  EXPECT_EQ(_wheel->rotState, 0.0f) << "the new spin runs";
  EXPECT_FLOAT_EQ(_wheel->endAngle, -1260.0f);
  SpinOut();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second.Count(), 1);

  // A stop runs the pending callback once, and its restart survives the stop too.
  Calls<> stopped;
  _wheel->StartRotate(10.0f, stopped.Listener());
  Frame(5);
  _wheel->StopRotate();
  // The second stop finds no callback pending, which is why the count stays at one.
  _wheel->StopRotate();
  EXPECT_EQ(stopped.Count(), 1);
  EXPECT_EQ(_wheel->rotState, -1.0f);
  EXPECT_FLOAT_EQ(_wheel->rotTime, 0.0f);
}

TEST_F(RecruitTest, PedestalsStandAtEqualGapsAcrossTheViewFromRightToLeft) {
  SceneObject* rig = SceneObject::Create("summon");
  SceneObject* eye = SceneObject::Create("camera", rig->GetTransform());
  auto* camera = eye->AddComponent<Camera>();
  camera->SetAspect(1.0f);
  // A view 10 units wide at the pedestals' distance.
  camera->SetFieldOfView(2.0f * std::atan(5.0f / RecruitTween::kPedestalDistance) * 180.0f /
                         3.14159265f);
  eye->GetTransform()->SetPosition({2.0f, 0.0f, 0.0f});
  // Kept inactive while the fields are filled, so the scene's start-up work sees the camera,
  // pedestals and effects when the rig is switched on.
  rig->SetActive(false);
  auto* scene = rig->AddComponent<RecruitTween>();
  scene->camera = camera;
  SceneObject* root = SceneObject::Create("pedestals", rig->GetTransform());
  scene->pedestalRoot = root;
  for (int i = 0; i < 4; ++i) {
    SceneObject* pedestal = SceneObject::Create("p" + std::to_string(i), root->GetTransform());
    pedestal->GetTransform()->SetPosition({0.0f, 1.0f, 7.0f});
    scene->pedestals.emplace_back(pedestal);
  }
  // Two reward slots of four effect slots each.
  for (int s = 0; s < 2; ++s) {
    RecruitEffect slot;
    for (int e = 0; e < 4; ++e) {
      SceneObject* effect = SceneObject::Create("fx", rig->GetTransform());
      effect->SetActive(false);
      slot.pedestals.emplace_back(effect);
      slot.pedestalCircle.emplace_back(effect);
    }
    scene->showEffects.push_back(slot);
  }
  rig->SetActive(true);
  EXPECT_FALSE(root->GetActiveSelf());
  // Four pedestals split the 10 units into five gaps of 2, so the first stands at 5 - 2 = 3 right
  // of the camera. The camera is at x = 2, hence the subtraction below; the depth of 7 is kept.
  const float expected[] = {3.0f, 1.0f, -1.0f, -3.0f};
  for (int i = 0; i < 4; ++i) {
    const Vector3 at = scene->GetPedestalsByIndex(i)->GetTransform()->GetPosition();
    EXPECT_NEAR(at.x - 2.0f, expected[i], 1e-3f);
    EXPECT_FLOAT_EQ(at.z, 7.0f);
  }

  EXPECT_EQ(RecruitTween::EffectSlot(5), 0);
  EXPECT_EQ(RecruitTween::EffectSlot(2), 2);
  // 7 comes back unchanged, so the result is not limited to the four effect slots filled above.
  EXPECT_EQ(RecruitTween::EffectSlot(7), 7);
  Calls<> action;
  scene->ShowEffectByIndex(1, 3, action.Listener());
  EXPECT_TRUE(scene->showEffects[1].pedestals[1]->GetActiveSelf());
  EXPECT_FALSE(scene->showEffects[1].pedestals[0]->GetActiveSelf());
  Frame();
  EXPECT_EQ(action.Count(), 1);

  // A continued summon shows its reward at once, without beams.
  SceneObject* beam = SceneObject::Create("beam", rig->GetTransform());
  beam->SetActive(false);
  scene->searchBeam = {beam, beam, beam, beam};
  scene->SetContinueRecruit(true, false);
  // Entering the continued mode also switches off the effect shown before.
  EXPECT_FALSE(scene->showEffects[1].pedestals[1]->GetActiveSelf());
  Calls<> finished;
  scene->PlayGetRewardTween(4, finished.Listener());
  Frame();
  EXPECT_EQ(finished.Count(), 1);
  EXPECT_TRUE(root->GetActiveSelf());
  EXPECT_FALSE(beam->GetActiveSelf());

  // Without it the beams come first and the reward after four seconds.
  scene->ResetPosition();
  EXPECT_FALSE(root->GetActiveSelf());
  EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 30.0f);
  // Nothing here calls SetContinueRecruit(false), yet this reward plays in full, so the continued
  // mode does not outlast the reset.
  scene->PlayGetRewardTween(4, finished.Listener());
  Frame(45);
  EXPECT_TRUE(beam->GetActiveSelf());
  EXPECT_EQ(finished.Count(), 1);
  // 45 frames fall short of the four seconds and 135 pass them. The listener is shared with the
  // continued summon, so two calls mean one for each.
  Frame(90);
  EXPECT_EQ(finished.Count(), 2);
  EXPECT_FALSE(beam->GetActiveSelf());
}

TEST_F(RecruitTest, TheBackgroundFillsTheHeightOrTheWidthByTheDesignAspect) {
  const struct {
    int width;
    int height;
    // The root's aspect is 1080 / 1920 = 0.5625. The first picture, at 0.45, is narrower: it takes
    // the full width and overflows in height. The second, at 0.8, takes the full height and
    // becomes 1920 * 0.8 = 1536 wide.
    Vector2 size;
  } cases[] = {{1080, 2400, {1080.0f, 2400.0f}}, {1080, 1350, {1536.0f, 1920.0f}}};
  for (const auto& c : cases) {
    RectTransform* root = MakeRect("root", Root(), {1080.0f, 1920.0f});
    RectTransform* picture = MakeRect("picture", root, {10.0f, 10.0f});
    // Inactive until RootTransform is set, since the fit needs the root when it starts.
    picture->GetSceneObject()->SetActive(false);
    auto* image = picture->GetSceneObject()->AddComponent<RawImage>();
    image->SetTexture(MakeRef<Texture2D>(c.width, c.height).Get());
    auto* fit = picture->GetSceneObject()->AddComponent<BackGroundFit>();
    fit->RootTransform = root;
    picture->GetSceneObject()->SetActive(true);
    Frame();
    EXPECT_EQ(picture->GetSizeDelta(), c.size) << c.height;
    root->GetSceneObject()->Destroy();
  }
}

}  // namespace
}  // namespace velk::test
