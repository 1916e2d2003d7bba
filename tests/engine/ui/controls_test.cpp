/*
 * Checks graphics, buttons and scroll rects by calling their pointer handlers directly, with no
 * event system in between. A test builds its objects with MakeRect, changes them, then runs an
 * update or some frames before reading what depends on them. CanvasUpdateRegistry::PerformUpdate
 * rebuilds dirty meshes, while Frame carries the tint fade, the elastic return and the value
 * event. The scroll tests share a fixture whose content is 800 units taller than its view, and
 * their expected positions follow from that distance.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/scroll_rect.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

using Controls = UITest;

/// Moves every vertex right by 5, the way an outline or skew effect would.
class ShiftEffect : public BaseMeshEffect {
 public:
  // Adds to whatever is in the mesh, so it must run once on a freshly built one: vertex 0 goes
  // from -20 to -15, and a second run on the same vertices would give -10.
  void ModifyMesh(VertexHelper& mesh) override {
    for (UIVertex& vertex : mesh.Vertices())
      vertex.position.x += 5.0f;
  }
};

struct Clicks {
  Ref<Object> owner = MakeRef<Object>();
  int count = 0;
  // The closure holds `this`, so the Clicks object must stay where it is for as long as the button
  // may call it.
  Delegate<void()> Listener() {
    return Delegate<void()>::Closure(owner.Get(), [this] { ++count; });
  }
};

// Sends the click even if the target ignored the press, so a disabled button has to refuse the
// click itself.
void Click(SceneObject* object) {
  PointerEventData data;
  execute_events::Execute<PointerDownHandler>(object, [&](auto& h) { h.OnPointerDown(data); });
  execute_events::Execute<PointerUpHandler>(object, [&](auto& h) { h.OnPointerUp(data); });
  execute_events::Execute<PointerClickHandler>(object, [&](auto& h) { h.OnPointerClick(data); });
}

TEST_F(Controls, AGraphicRebuildsItsMeshOnlyWhenDirtyAndRunsItsModifiers) {
  RectTransform* rect = MakeRect("image", nullptr, {40.0f, 20.0f});
  auto* graphic = rect->GetSceneObject()->AddComponent<Graphic>();
  rect->GetSceneObject()->AddComponent<ShiftEffect>();
  CanvasUpdateRegistry::PerformUpdate();
  ASSERT_EQ(graphic->Mesh().VertexCount(), 4);
  EXPECT_EQ(graphic->Mesh().IndexCount(), 6);
  EXPECT_FLOAT_EQ(graphic->Mesh().GetVertex(0).position.x, -20.0f + 5.0f);
  const int built = graphic->MeshRebuildCount();

  CanvasUpdateRegistry::PerformUpdate();
  EXPECT_EQ(graphic->MeshRebuildCount(), built);

  // Two changes before one update must cost a single rebuild. The left edge moves to -60 / 2 =
  // -30, and the effect shifts it to -25.
  rect->SetSizeDelta({60.0f, 20.0f});
  graphic->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
  CanvasUpdateRegistry::PerformUpdate();
  EXPECT_EQ(graphic->MeshRebuildCount(), built + 1);
  EXPECT_FLOAT_EQ(graphic->Mesh().GetVertex(0).position.x, -30.0f + 5.0f);
  EXPECT_EQ(graphic->Mesh().GetVertex(2).color, Color32(255, 0, 0, 255));
}

TEST_F(Controls, AButtonClicksOnlyWhileInteractableAndTintsItsTargetByState) {
  RectTransform* rect = MakeRect("button", nullptr, {100.0f, 40.0f});
  SceneObject* object = rect->GetSceneObject();
  auto* graphic = object->AddComponent<Graphic>();
  auto* button = object->AddComponent<Button>();
  button->SetTargetGraphic(graphic);
  ColorBlock colors;
  // Without a fade the tint can be read straight after a state change, with no frames run in
  // between.
  colors.fadeDuration = 0.0f;
  button->SetColors(colors);
  Clicks clicks;
  button->AddClickListener(clicks.Listener());

  Click(object);
  EXPECT_EQ(clicks.count, 1);

  PointerEventData data;
  button->OnPointerEnter(data);
  button->OnPointerDown(data);
  EXPECT_EQ(button->GetCurrentSelectionState(), Selectable::SelectionState::Pressed);
  EXPECT_EQ(graphic->GetTint(), colors.pressedColor);
  // Tints never touch the graphic's own colour.
  EXPECT_EQ(graphic->GetColor(), Color(1.0f, 1.0f, 1.0f, 1.0f));
  // Ends the press without a click, so the count is still 1 when the disabled button is tried.
  button->OnPointerUp(data);

  button->SetInteractable(false);
  EXPECT_EQ(graphic->GetTint(), colors.disabledColor);
  Click(object);
  EXPECT_EQ(clicks.count, 1);

  // A canvas group above that blocks interaction disables the button as well.
  button->SetInteractable(true);
  RectTransform* parent = MakeRect("panel", nullptr, {200.0f, 200.0f});
  // The group's setting has to reach the button through its parent, as the button's own flag stays
  // true.
  rect->SetParent(parent);
  auto* group = parent->GetSceneObject()->AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  EXPECT_FALSE(button->IsInteractable());
  Click(object);
  EXPECT_EQ(clicks.count, 1);
  group->SetInteractable(true);
  Click(object);
  EXPECT_EQ(clicks.count, 2);
}

TEST_F(Controls, ATintFadesOverItsDuration) {
  RectTransform* rect = MakeRect("button", nullptr, {100.0f, 40.0f});
  auto* graphic = rect->GetSceneObject()->AddComponent<Graphic>();
  // The checks need a fade that is partway after three frames and complete after nine, which suits
  // a frame step of roughly 0.023 to 0.066 seconds.
  graphic->CrossFadeColor({0.0f, 0.0f, 0.0f, 1.0f}, 0.2f, true, true);
  Frame(3);
  EXPECT_GT(graphic->GetTint().r, 0.0f);
  EXPECT_LT(graphic->GetTint().r, 1.0f);
  Frame(6);
  EXPECT_EQ(graphic->GetTint(), Color(0.0f, 0.0f, 0.0f, 1.0f));
}

class ScrollRects : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    RectTransform* view = MakeRect("view", nullptr, {100.0f, 200.0f});
    _scroll = view->GetSceneObject()->AddComponent<ScrollRect>();
    // A 1000 high content hanging from the top of the view.
    _content = MakeRect("content", view, {0.0f, 1000.0f});
    _content->SetAnchorMin({0, 1});
    _content->SetAnchorMax({1, 1});
    _content->SetPivot({0.5f, 1.0f});
    // Set after the anchors and pivot because the position is measured from them. Zero now means
    // the content's top meets the view's top, and 1000 - 200 = 800 means the bottoms meet.
    _content->SetAnchoredPosition({});
    _scroll->SetContent(_content);
    _scroll->SetHorizontal(false);
  }

  // Leaves the drag open, so a test can read the position while the content is still held and must
  // call OnEndDrag itself to release it.
  void Drag(Vector2 from, Vector2 to) {
    PointerEventData data;
    data.position = from;
    _scroll->OnInitializePotentialDrag(data);
    _scroll->OnBeginDrag(data);
    data.position = to;
    _scroll->OnDrag(data);
  }

  ScrollRect* _scroll = nullptr;
  RectTransform* _content = nullptr;
};

TEST_F(ScrollRects, NormalizedPositionsMapTheEndsOfTheContent) {
  EXPECT_FLOAT_EQ(_scroll->GetVerticalNormalizedPosition(), 1.0f);
  // Height above the end runs the other way from the offset: y is (1 - value) * 800, so 0 gives
  // 800 and 0.5 gives 400.
  _scroll->SetVerticalNormalizedPosition(0.0f);
  EXPECT_FLOAT_EQ(_content->GetAnchoredPosition().y, 800.0f);
  _scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(_content->GetAnchoredPosition().y, 400.0f);
  EXPECT_FLOAT_EQ(_scroll->GetVerticalNormalizedPosition(), 0.5f);
}

TEST_F(ScrollRects, ClampedDragsStopAtTheEndsAndElasticOnesSpringBack) {
  _scroll->SetMovementType(ScrollRect::MovementType::Clamped);
  Drag({0, 0}, {0, -150});
  EXPECT_FLOAT_EQ(_content->GetAnchoredPosition().y, 0.0f);
  Drag({0, 0}, {0, 300});
  EXPECT_FLOAT_EQ(_content->GetAnchoredPosition().y, 300.0f);
  PointerEventData data;
  _scroll->OnEndDrag(data);

  _scroll->SetMovementType(ScrollRect::MovementType::Elastic);
  // With inertia off, the spring alone moves the content after release.
  _scroll->SetInertia(false);
  _content->SetAnchoredPosition({});
  Drag({0, 0}, {0, -100});
  const float pulled = _content->GetAnchoredPosition().y;
  EXPECT_LT(pulled, 0.0f);
  EXPECT_GT(pulled, -100.0f);  // the edge gives less than the finger moved
  _scroll->OnEndDrag(data);
  Frame(60);
  EXPECT_NEAR(_content->GetAnchoredPosition().y, 0.0f, 0.5f);
}

TEST_F(ScrollRects, TheValueEventFollowsMoves) {
  Ref<Object> owner = MakeRef<Object>();
  std::vector<float> seen;
  _scroll->AddValueChangedListener(Delegate<void(Vector2)>::Closure(
      owner.Get(), [&seen](Vector2 position) { seen.push_back(position.y); }));
  // Lets any event left over from the setup fire first, so that clearing the list leaves only the
  // move under test. The second of the later frames shows that an unmoved content sends nothing
  // more.
  Frame();
  seen.clear();
  _scroll->SetVerticalNormalizedPosition(0.25f);
  Frame();
  Frame();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FLOAT_EQ(seen[0], 0.25f);
}

}  // namespace
}  // namespace velk::test
