// The world HUD on screen: a label that follows a marching troop through its tracker and fades
// out through the detail-level fades once the camera climbs out of the label's band; follower
// groups placed by the late update while the camera pans; the trackers' change test and angle
// correction, the home pass's batched placement and the rectangle type of job code.
#include <gtest/gtest.h>

#include <memory>

#include "../../world/scene/camera/helper_fixture.h"
#include "common/camera/camera_manager.h"
#include "common/lod/map_lod.h"
#include "core/sequence/action_sequence_manager.h"
#include "core/threading/loom.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/shader.h"
#include "engine/text/font.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "shell/settings/game_settings.h"
#include "ui/fx/hud_follow_group.h"
#include "ui/fx/hud_manager.h"
#include "ui/fx/hud_tween_alpha.h"
#include "ui/fx/mathematics_rect.h"
#include "ui/fx/pos_in_screen_job.h"
#include "ui/fx/update_hud_screen_pos.h"
#include "world/map/detail/lod_manager.h"
#include "world/scene/facade/big_world_manager.h"

namespace {

using namespace Velk::UI;

constexpr int kWidth = 480;
constexpr int kHeight = 270;
constexpr float kStep = 0.05f;

class HudTrackerTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    Loom::Initialize();
    CameraManager* cameras = CameraManager::Instance();
    cameras->LoadCamera(CamEnum::BIGWORLD);
    helper_test::FixOptics(cameras->GetCurCameraController());
    cameras->GetCurCameraController()->UpdateCameraParams();
    camera->SetFieldOfView(30.0f);
    camera->GetTransform()->SetLocalEulerAngles({45.0f, 0.0f, 0.0f});
    rig = camera->GetTransform()->GetParent();
    rig->SetPosition({0.0f, 25.0f, -25.0f});
    // The world facade answers the HUD's question for the main camera; the action queue runs
    // its default counts, as its module start gives them.
    BigWorldManager::Instance();
    ActionSequenceManager::Instance()->Start();
    camera->SetAspect(float(kWidth) / float(kHeight));
  }
  void TearDown() override {
    if (auto* hud = HudManager::TryInstance()) hud->Dispose();
    if (auto* world = BigWorldManager::TryInstance()) world->Dispose();
    if (auto* lods = LodManager::TryInstance()) lods->OnDestroy();
    if (auto* actions = ActionSequenceManager::TryInstance()) actions->Dispose();
    velk::TweenManager::KillAll();
    velk::GraphicsSettings::SetRenderPipeline(nullptr);
    _pipeline.Reset();
    Loom::DestroyCurrent();
    HelperTest::TearDown();
  }
  /// A drawing device of the picture's size in place of the null one; false without one.
  bool UseDrawingDevice() {
    _device.reset();
    velk::GraphicsDeviceOptions options;
    options.width = kWidth;
    options.height = kHeight;
    try {
      _device = velk::GraphicsDevice::Create(options);
    } catch (const velk::StateError&) {
      return false;
    }
    _pipeline = velk::MakeRef<velk::RenderPipelineAsset>();
    velk::GraphicsSettings::SetRenderPipeline(_pipeline.Get());
    camera->SetClearFlags(velk::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(velk::Color(0.25f, 0.3f, 0.25f, 1.0f));
    return true;
  }
  /// Camera-height bands of the map: 0 below 30, 1 below 60, 2 above.
  static void MapBands() {
    MapLod lod;
    const float bands[][2] = {{0, 30}, {30, 60}, {60, 400}};
    for (int i = 0; i < 3; ++i) {
      auto band = velk::MakeRef<LodData>();
      band->Min = bands[i][0];
      band->Max = bands[i][1];
      band->Id = i;
      lod.LodDatas.push_back(band);
    }
    auto point = velk::MakeRef<LodResLodData>();
    point->HeightPoint = 0.0f;
    lod.LodResChangeHeight.push_back(point);
    LodManager::Instance()->InitalLodActions(lod, nullptr);
  }
  /// One frame of the world: the clock, the detail level of the camera's height, the tweens and
  /// the queued switching.
  void Step() {
    _clock.Advance(kStep);
    LodManager::Instance()->Evaluate(rig->GetPosition().y);
    velk::TweenManager::Update(kStep, kStep);
    ActionSequenceManager::Instance()->Tick(kStep);
  }
  velk::RgbaImage Shoot(velk::Canvas* canvas, const std::string& name) {
    velk::RenderPipeline::RenderFrame();
    velk::Canvas::ForceUpdateCanvases();
    canvas->Render();
    velk::RgbaImage image = velk::ReadScreen();
    velk::SavePng(::testing::TempDir() + name, image);
    return image;
  }

  velk::Transform* rig = nullptr;
  velk::Ref<velk::RenderPipelineAsset> _pipeline;
};

/// Pixels of the label's colour in the picture.
int LabelPixels(const velk::RgbaImage& image) {
  int count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      count += image.Channel(x, y, 1) > 200 && image.Channel(x, y, 0) < 80 ? 1 : 0;
  return count;
}

TEST_F(HudTrackerTest, ALabelFollowsAMarchingTroopAndFadesWhenTheCameraClimbs) {
  const bool drawing = UseDrawingDevice();
  if (!drawing) {
    // The placement and the fade are checked without a picture.
    GTEST_LOG_(INFO) << "no surfaceless EGL context: no picture";
  }
  MapBands();
  auto* hud = HudManager::Instance();

  // The troop: a red block marching along +x.
  velk::SceneObject* troop = velk::SceneObject::Create("troop");
  auto* filter = troop->AddComponent<velk::MeshFilter>();
  auto cube = velk::Mesh::CreateCube(1.5f);
  filter->SetMesh(cube.Get());
  auto* body = troop->AddComponent<velk::MeshRenderer>();
  auto material = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
  material->SetColor("_Color", velk::Color(0.9f, 0.1f, 0.1f, 1.0f));
  body->SetSharedMaterial(material.Get());
  troop->GetTransform()->SetPosition({-6.0f, 0.0f, 0.0f});

  // The HUD: a screen canvas whose root is the UI root, and a green label anchored to its
  // lower-left corner.
  velk::SceneObject* ui = velk::RectTransform::CreateObject("ui");
  auto* canvas = ui->AddComponent<velk::Canvas>();
  canvas->SetScreenSize({float(kWidth), float(kHeight)});
  auto* root = static_cast<velk::RectTransform*>(ui->GetTransform());
  hud->SetScaleFactory(root, 1.0f, 1.0f);
  velk::SceneObject* labelObject = velk::RectTransform::CreateObject("label", root);
  auto* label = static_cast<velk::RectTransform*>(labelObject->GetTransform());
  label->SetAnchorMin({0.0f, 0.0f});
  label->SetAnchorMax({0.0f, 0.0f});
  label->SetSizeDelta({70.0f, 22.0f});
  labelObject->AddComponent<velk::Image>()->SetColor({0.1f, 0.9f, 0.2f, 1.0f});
  auto* group = labelObject->AddComponent<velk::CanvasGroup>();
  if (velk::Font::Default()) {
    velk::SceneObject* textObject = velk::RectTransform::CreateObject("text", label);
    auto* text = textObject->AddComponent<velk::TextLabel>();
    auto* textRect = static_cast<velk::RectTransform*>(textObject->GetTransform());
    textRect->SetSizeDelta({70.0f, 22.0f});
    text->SetFontSize(16.0f);
    text->SetColor(velk::Color::Black());
    text->SetText("Arm 7");
  }

  auto* tracker = labelObject->AddComponent<UpdateHUDScreenPos>();
  tracker->Init();
  tracker->SetNeedUpdate(true);
  const velk::Vector3 overHead{0.0f, 2.5f, 0.0f};
  tracker->InitTrackTransform(root, label, troop->GetTransform(), overHead);

  velk::SceneObject* fades = velk::SceneObject::Create("fades");
  auto* fadeManager = fades->AddComponent<HudTweenAlphaManager>();
  for (int i = 0; i < 2; ++i)
    Step();  // enters the camera's band
  ASSERT_NE(LodManager::Instance()->GetCurLod(), nullptr);
  ASSERT_EQ(LodManager::Instance()->GetCurLod()->Id, 0);
  HudComponentData* record = fadeManager->Enter(label, nullptr, group, 0, 1);
  EXPECT_FLOAT_EQ(group->GetAlpha(), 0.0f);

  // March: the label keeps over the troop's head, within the small angle correction.
  float lastX = -1e9f;
  for (int frame = 0; frame < 30; ++frame) {
    troop->GetTransform()->SetPosition(troop->GetTransform()->GetPosition() +
                                       velk::Vector3{0.3f, 0.0f, 0.0f});
    Step();
    tracker->RefreshPos();
    const velk::Vector3 head =
        camera->WorldToScreenPoint(troop->GetTransform()->GetPosition() + overHead);
    const velk::Vector2 at = label->GetAnchoredPosition();
    EXPECT_NEAR(at.x, head.x, 40.0f) << frame;
    EXPECT_NEAR(at.y, head.y, 40.0f) << frame;
    EXPECT_GT(at.x, lastX) << frame;
    lastX = at.x;
  }
  EXPECT_FLOAT_EQ(group->GetAlpha(), 1.0f);
  EXPECT_EQ(record->currStatue, HudFadeState::Show);
  EXPECT_TRUE(labelObject->IsActiveInHierarchy());
  int nearPixels = 0;
  if (drawing) nearPixels = LabelPixels(Shoot(canvas, "hud_label_near.png"));

  // Zoom out: the camera climbs through band 1 into band 2, where the label has no place.
  for (int frame = 0; frame < 12; ++frame) {
    rig->SetPosition(rig->GetPosition() + velk::Vector3{0.0f, 5.0f, -3.0f});
    Step();
    tracker->RefreshPos();
  }
  ASSERT_NE(LodManager::Instance()->GetCurLod(), nullptr);
  ASSERT_EQ(LodManager::Instance()->GetCurLod()->Id, 2);
  EXPECT_EQ(record->currStatue, HudFadeState::HIDETween);
  EXPECT_GT(group->GetAlpha(), 0.0f);
  for (int frame = 0; frame < 12; ++frame)
    Step();
  EXPECT_EQ(record->currStatue, HudFadeState::HIDE);
  EXPECT_FLOAT_EQ(group->GetAlpha(), 0.0f);
  EXPECT_FALSE(labelObject->IsActiveInHierarchy());
  if (drawing) {
    EXPECT_GT(nearPixels, 600) << "the label is drawn over the troop";
    EXPECT_EQ(LabelPixels(Shoot(canvas, "hud_label_far.png")), 0) << "the label has faded";
  }
}

TEST_F(HudTrackerTest, FollowerGroupsSitOverTheirPointsInEveryLateFrameAsTheCameraPans) {
  const bool drawing = UseDrawingDevice();
  auto* hud = HudManager::Instance();
  hud->SetScaleBands({{0, 100, 1.0f, 1.5f}});
  hud->GetScale(50.0f);
  velk::SceneObject* ui = velk::RectTransform::CreateObject("ui");
  auto* canvas = ui->AddComponent<velk::Canvas>();
  canvas->SetScreenSize({float(kWidth), float(kHeight)});
  auto* root = static_cast<velk::RectTransform*>(ui->GetTransform());
  hud->SetScaleFactory(root, 1.0f, 1.0f);
  auto material = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
  material->SetColor("_Color", velk::Color(0.9f, 0.1f, 0.1f, 1.0f));
  auto cube = velk::Mesh::CreateCube(1.0f);
  auto makeLabel = [&](velk::Vector2 size, velk::Color color) {
    velk::SceneObject* object = velk::RectTransform::CreateObject("label", root);
    auto* rect = static_cast<velk::RectTransform*>(object->GetTransform());
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({0.0f, 0.0f});
    rect->SetSizeDelta(size);
    object->AddComponent<velk::Image>()->SetColor(color);
    return rect;
  };

  // A row of red blocks, each with a green label over it. The middle group is one whose entries'
  // offsets are world points, with a small blue tag above its label placed relative to it; it
  // shows later than the others.
  struct Follower {
    UpdateHUDScreenPosGroup* group;
    velk::Vector3 point;
    velk::RectTransform* label;
  };
  std::vector<Follower> followers;
  velk::RectTransform* tag = nullptr;
  for (int i = 0; i < 5; ++i) {
    const velk::Vector3 block{float(i) * 4.0f - 8.0f, 0.0f, float(i % 2) * 3.0f};
    velk::SceneObject* body = velk::SceneObject::Create("block");
    body->AddComponent<velk::MeshFilter>()->SetMesh(cube.Get());
    body->AddComponent<velk::MeshRenderer>()->SetSharedMaterial(material.Get());
    body->GetTransform()->SetPosition(block);
    UpdateHUDScreenPosGroup* group = hud->GetHUDFollow();
    group->SetUidAndType(i, i == 2 ? UpdateHUDScreenPosGroup::HudType::buff
                                   : UpdateHUDScreenPosGroup::HudType::followPos);
    const velk::Vector3 over = block + velk::Vector3{0.0f, 1.5f, 0.0f};
    velk::RectTransform* label = makeLabel({40.0f, 14.0f}, {0.1f, 0.9f, 0.2f, 1.0f});
    group->AddTrackPos(UpdateHUDScreenPosGroup::PosType::anchPos, {label}, over);
    if (i == 2) {
      tag = makeLabel({10.0f, 10.0f}, {0.1f, 0.2f, 0.9f, 1.0f});
      group->AddTrackPos(UpdateHUDScreenPosGroup::PosType::localPos, {tag},
                         over + velk::Vector3{0.0f, 3.0f, 0.0f});
    }
    hud->RegisterHUDFollow(group);
    if (i != 2) group->SetHUDVisible(true);
    followers.push_back({group, over, label});
  }

  // Where the camera puts a world point now, in the UI root's units.
  auto uiPoint = [&](velk::Vector3 world) {
    const velk::Vector3 viewport = camera->WorldToViewportPoint(world);
    return velk::Vector2{viewport.x * float(GameSettings::GetScreenWidth()),
                         viewport.y * float(GameSettings::GetScreenHeight())};
  };
  auto expectPlaced = [&](const Follower& follower, int frame) {
    const velk::Vector2 at = follower.label->GetAnchoredPosition();
    const velk::Vector2 want = uiPoint(follower.point);
    EXPECT_FLOAT_EQ(at.x, want.x) << frame;
    EXPECT_FLOAT_EQ(at.y, want.y) << frame;
    EXPECT_FLOAT_EQ(follower.label->GetLocalScale().x, 1.25f) << frame;
  };
  for (int frame = 0; frame < 8; ++frame) {
    rig->SetPosition(rig->GetPosition() + velk::Vector3{0.5f, 0.0f, 0.25f});
    // Shown between two late frames, a group is placed at once against the moved camera.
    if (frame == 3) {
      followers[2].group->SetHUDVisible(true);
      expectPlaced(followers[2], frame);
    }
    hud->LateUpdate(kStep);
    for (const Follower& follower : followers) {
      if (follower.group == followers[2].group && frame < 3) {
        EXPECT_EQ(follower.label->GetAnchoredPosition(), velk::Vector2{}) << frame;
        continue;
      }
      expectPlaced(follower, frame);
    }
    if (frame >= 3) {
      const velk::Vector2 tagAt = uiPoint(followers[2].point + velk::Vector3{0.0f, 3.0f, 0.0f}) -
                                  followers[2].label->GetAnchoredPosition();
      EXPECT_FLOAT_EQ(tag->GetLocalPosition().x, tagAt.x) << frame;
      EXPECT_FLOAT_EQ(tag->GetLocalPosition().y, tagAt.y) << frame;
    }
  }
  if (!drawing) return;
  velk::RgbaImage image = Shoot(canvas, "hud_follower_groups.png");
  EXPECT_GT(LabelPixels(image), 5 * 400) << "five labels are drawn";
}

TEST_F(HudTrackerTest, TrackersPlaceOnlyWhenSomethingMovedAndCorrectForTheViewingAngle) {
  rig->SetPosition({0.0f, 0.0f, 0.0f});
  HudManager::Instance()->SetScaleFactory(nullptr, 1.0f, 1.0f);
  velk::SceneObject* object = velk::RectTransform::CreateObject("tracker");
  auto* element = static_cast<velk::RectTransform*>(object->GetTransform());
  auto* tracker = object->AddComponent<UpdateHUDScreenPos>();
  tracker->SetNeedUpdate(true);

  // Straight ahead of the pitched camera, square to its right and up axes: no correction and
  // the base scale.
  const velk::Vector3 ahead = camera->GetTransform()->GetForward() * 10.0f;
  tracker->InitTrackPos(nullptr, element, ahead);
  const velk::Vector3 screen = camera->WorldToScreenPoint(ahead);
  EXPECT_NEAR(element->GetAnchoredPosition().x, screen.x, 1e-2f);
  EXPECT_NEAR(element->GetAnchoredPosition().y, screen.y, 1e-2f);
  EXPECT_FLOAT_EQ(element->GetLocalScale().x, 1.0f);
  EXPECT_FALSE(tracker->IsNeedUpdate());
  tracker->SetLocalScale(1.1f);
  EXPECT_TRUE(tracker->IsNeedUpdate());
  tracker->RefreshPos();
  EXPECT_FLOAT_EQ(element->GetLocalScale().x, 1.1f);

  // Looking along +z, sixty degrees off the up axis: 36 pixels of vertical correction and the
  // scale held at 0.8.
  camera->GetTransform()->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
  tracker->SetLocalScale(1.0f);
  tracker->InitTrackPos(nullptr, element, {0.0f, 0.5f, 0.866f});
  const velk::Vector3 raised = camera->WorldToScreenPoint({0.0f, 0.5f, 0.866f});
  EXPECT_NEAR(element->GetAnchoredPosition().y, raised.y + 36.0f, 0.05f);
  EXPECT_FLOAT_EQ(element->GetLocalScale().x, 0.8f);

  // Moved back to its parent's origin by someone else, the element is placed again.
  EXPECT_FALSE(tracker->IsNeedUpdate());
  element->SetLocalPosition({0.0f, 0.0f, 0.0f});
  EXPECT_TRUE(tracker->IsNeedUpdate());
}

TEST_F(HudTrackerTest, TheHomePassProjectsEveryTrackerAndParksThoseOffScreen) {
  rig->SetPosition({0.0f, 0.0f, 0.0f});
  auto* hud = HudManager::Instance();
  hud->SetScaleFactory(nullptr, 1.0f, 1.0f);
  const velk::Transform* eye = camera->GetTransform();
  std::vector<velk::RectTransform*> elements;
  std::vector<UpdateHUDScreenPos*> trackers;
  for (int i = 0; i < 6; ++i) {
    velk::SceneObject* object = velk::RectTransform::CreateObject("home");
    auto* element = static_cast<velk::RectTransform*>(object->GetTransform());
    auto* tracker = object->AddComponent<UpdateHUDScreenPos>();
    // Five in front of the camera along its right axis, the last far off to the left.
    const float across = i < 5 ? float(i) - 2.0f : -500.0f;
    tracker->InitTrackPos(nullptr, element, eye->GetForward() * 10.0f + eye->GetRight() * across);
    hud->AddUpdateHUDScreenPos(tracker);
    elements.push_back(element);
    trackers.push_back(tracker);
  }
  hud->AddUpdateHUDScreenPos(trackers[0]);
  EXPECT_EQ(hud->HomeTrackerCount(), 6u);
  hud->PlaceHomeTrackers();
  EXPECT_EQ(hud->HomeArrayLength(), 6);
  for (int i = 0; i < 5; ++i) {
    const velk::Vector3 screen = camera->WorldToScreenPoint(trackers[size_t(i)]->GetViewWorldPos());
    const velk::Vector2 at = elements[size_t(i)]->GetAnchoredPosition();
    // At most 90 degrees of deviation, at 1.2 pixels each; none for the point straight ahead.
    const float slack = i == 2 ? 0.01f : 108.0f;
    EXPECT_NEAR(at.x, screen.x, slack) << i;
    EXPECT_NEAR(at.y, screen.y, slack) << i;
    EXPECT_GE(elements[size_t(i)]->GetLocalScale().x, 0.8f);
    EXPECT_LE(elements[size_t(i)]->GetLocalScale().x, 1.2f);
  }
  EXPECT_EQ(elements[5]->GetAnchoredPosition(), (velk::Vector2{-10000.0f, -10000.0f}));
  EXPECT_EQ(elements[5]->GetLocalScale(), (velk::Vector3{0.0f, 0.0f, 0.0f}));

  // A destroyed tracker keeps its slot and is skipped; removing one resizes the arrays.
  trackers[1]->GetSceneObject()->Destroy();
  hud->PlaceHomeTrackers();
  hud->RemoveUpdateHUDScreenPos(trackers[2]);
  hud->PlaceHomeTrackers();
  EXPECT_EQ(hud->HomeArrayLength(), 5);
}

TEST(PosInScreenJob, TheScreenMarginIsOnTheLeftAndBottomOnly) {
  // An identity camera: clip space is world space, so a point's screen position is direct.
  velk::Vector3 positions[4] = {
      {-1.5f, -1.5f, 0.0f}, {-1.5025f, 0.0f, 0.0f}, {1.0025f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  bool results[4] = {};
  velk::Vector2 placed[4];
  float scales[4] = {};
  PosInScreenJob job;
  job.WorldPositions = positions;
  job.Results = results;
  job.ResultPos = placed;
  job.ResultScale = scales;
  job.WorldToCameraMatrix = velk::Matrix4x4::Identity();
  job.ProjectionMatrix = velk::Matrix4x4::Identity();
  job.ScreenWidth = 400.0f;
  job.ScreenHeight = 400.0f;
  job.ScaleFactoryX = job.ScaleFactoryY = 1.0f;
  // A camera pitched 45 degrees down, 10 units before the origin along its view.
  job.CamPos = {0.0f, 7.0710678f, -7.0710678f};
  job.CameraRight = {1.0f, 0.0f, 0.0f};
  job.CameraUp = {0.0f, 0.70710678f, 0.70710678f};
  job.OriginScale = 1.0f;
  for (size_t i = 0; i < 4; ++i)
    job.Execute(i);
  // (-1.5, -1.5) lands at (-100, -100), on the margin; -1.5025 at -100.5; 1.0025 half a pixel
  // past the right edge.
  EXPECT_TRUE(results[0]);
  EXPECT_FALSE(results[1]);
  EXPECT_FALSE(results[2]);
  EXPECT_TRUE(results[3]);
  EXPECT_NEAR(placed[3].x, 200.0f, 1e-3f);
  EXPECT_NEAR(placed[3].y, 200.0f, 1e-3f);
  EXPECT_FLOAT_EQ(scales[3], 1.0f);
}

TEST(MathematicsRect, BoundsAreInclusiveAndNaNLeavesTheOldValue) {
  MathematicsRect rect = MathematicsRect::CreateFromCenterAndExtents({0.0f, 0.0f}, {4.0f, 2.0f});
  EXPECT_TRUE(rect.Equals(MathematicsRect(-2.0f, -1.0f, 2.0f, 1.0f)));
  EXPECT_TRUE(rect.Contains(velk::Vector2{2.0f, 1.0f}));
  EXPECT_FALSE(rect.Contains(velk::Vector2{2.01f, 0.0f}));
  EXPECT_TRUE(rect.Overlaps(MathematicsRect(2.0f, 1.0f, 3.0f, 3.0f)));
  rect.Encapsulate(velk::Vector2{std::nanf(""), 5.0f});
  EXPECT_TRUE(rect.Equals(MathematicsRect(-2.0f, -1.0f, 2.0f, 5.0f)));
  rect.Expand(1.0f);
  EXPECT_TRUE(rect.Contains(MathematicsRect(-3.0f, -2.0f, 3.0f, 6.0f)));
  EXPECT_FALSE(MathematicsRect(1.0f, 0.0f, 0.0f, 1.0f).IsValid());
  EXPECT_EQ(MathematicsRect(0.0f, 0.0f, 1.0f, 2.0f).ToString(), "MathematicsRect((0, 0), (1, 2))");
}

}  // namespace
