// The runtime atlas: where the packer puts textures and what it leaves free, entries counted by
// name, rectangles pooled exactly once, the update queue's one name a frame, copies that keep the
// rest of their page, and images that outlive a dropped atlas.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/gfx/device.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/texture.h"
#include "engine/lua/lua_runtime.h"
#include "kit_fixture.h"
#include "ui/kit/dynamic_atlas.h"
#include "ui/kit/dynamic_image.h"

namespace velk::test {
namespace {

using namespace GFrame;

// Feeds small named pictures to the runtime atlas and checks where each lands, what stays free and
// when space is given back. A request passes through an atlas to one of its pages and is answered
// through a callback, and this recorder keeps the answers in order, so a test can index them by
// request. Failures are answered too and take their place in the list. The atlas manager and the
// update queue are single shared instances, so the fixture drops every atlas after each test to
// keep names and pages from leaking into the next.
struct Answers : Object {
  struct Answer {
    Texture* texture;
    Rect rect;
    std::string name;
  };
  std::vector<Answer> list;
  OnCallBackTexRect Callback() {
    return OnCallBackTexRect::Closure(this, [this](Texture* texture, Rect rect, std::string name) {
      list.push_back({texture, rect, std::move(name)});
    });
  }
};

class AtlasTest : public KitTest {
 protected:
  // Atlases go first and the device last, so page textures are released while the graphics device
  // still exists.
  void TearDown() override {
    DynamicAtlasMgr::Instance()->OnDestroy();
    KitTest::TearDown();
    _device.reset();
  }
  // The name matters as much as the pixels: the atlas keys its entries by it, so two pictures with
  // one name count as one region.
  static Ref<Texture2D> Picture(const std::string& name, int width, int height,
                                Color color = Color::White()) {
    auto texture = MakeRef<Texture2D>(width, height);
    std::vector<Color> pixels(size_t(width * height), color);
    texture->SetPixels(pixels);
    texture->Apply();
    texture->SetName(name);
    return texture;
  }
  // Copies the rectangles in list order, so comparisons check the order as well as the areas.
  static std::vector<Rect> FreeAreas(const DynamicAtlasPage& page) {
    std::vector<Rect> areas;
    for (const auto& area : page.freeAreasList())
      areas.push_back(area->rect());
    return areas;
  }

  // Stays null except in the copy test, the only one here that reads pixels back.
  std::unique_ptr<GraphicsDevice> _device;
};

TEST_F(AtlasTest, ThePackerTakesTheLeftmostFitAndCutsThePaddedTextureOut) {
  DynamicAtlas* atlas = DynamicAtlasMgr::Instance()->GetDynamicAtlas(DynamicAtlasGroup::Size_1024);
  auto answers = MakeRef<Answers>();
  auto first = Picture("a", 100, 50);
  atlas->SetTexture(first.Get(), answers->Callback());
  ASSERT_EQ(answers->list.size(), 1u);
  EXPECT_EQ(answers->list[0].rect, (Rect{0, 0, 100, 50}));
  EXPECT_EQ(answers->list[0].texture, atlas->Page(0)->texture());
  // A padding of 4 is cut off with the texture: 50 + 4 = 54 leaves 970 of 1024 below, and 100 + 4
  // = 104 leaves 920 to the right. The two areas overlap in the corner, because each is kept as
  // large as possible.
  EXPECT_EQ(FreeAreas(*atlas->Page(0)),
            (std::vector<Rect>{{0, 54, 1024, 970}, {104, 0, 920, 1024}}));

  auto second = Picture("b", 100, 50);
  atlas->SetTexture(second.Get(), answers->Callback());
  // Both free areas could hold it; the one at x = 0 wins over the one at x = 104.
  EXPECT_EQ(answers->list[1].rect, (Rect{0, 54, 100, 50}));

  // The same name again is the same region, one more use.
  atlas->SetTexture(first.Get(), answers->Callback());
  EXPECT_EQ(answers->list[2].rect, (Rect{0, 0, 100, 50}));
  EXPECT_EQ(atlas->Entry("a")->referenceCount, 2);
  EXPECT_EQ(atlas->PendingCount(), 0u);
}

// The packer's steps as the scripts call them, on the one atlas manager: the strips an area leaves
// around a divider, the areas that lie inside others dropped, and a target cut out of a page's
// free areas.
TEST_F(AtlasTest, ScriptsRunThePackersSteps) {
  Ref<LuaRuntime> lua = LuaRuntime::Create();
  // The script leaves atlas and page as globals on purpose: the second script further down uses
  // atlas again.
  auto r = lua->Execute(R"lua(
    local mgr = Native.GFrame.DynamicAtlasMgr.Instance
    local Atlas = Native.GFrame.DynamicAtlas
    local function R(x, y, w, h) return mgr:AllocateIntegerRectangle(x, y, w, h) end
    local function Text(list)
      local parts = {}
      for i = 1, #list do
        local a = list[i]
        parts[i] = a.x .. ',' .. a.y .. ',' .. a.width .. ',' .. a.height
      end
      return table.concat(parts, ' ')
    end
    local strips = Atlas.GenerateDividedAreas(R(0, 0, 100, 50), R(0, 0, 256, 256), {})
    local none = Atlas.GenerateDividedAreas(nil, R(0, 0, 8, 8), {})
    local kept = Atlas.FilterSelfSubAreas({R(0, 0, 10, 10), R(2, 2, 3, 3), R(20, 0, 5, 5)})
    atlas = mgr:GetDynamicAtlas(256)
    page = atlas:CreateNewPage()
    atlas:GenerateNewFreeAreas(R(0, 0, 100, 50), page)
    atlas:GenerateNewFreeAreas(nil, page)
    atlas:GenerateNewFreeAreas(R(0, 0, 1, 1), nil)
    return Text(strips), #none, Text(kept), page, Native.GFrame.DynamicAtlasMgr.Instance == mgr,
           atlas
  )lua",
                        "packer");
  // Dividing adds no padding: 256 - 100 = 156 to the right and 256 - 50 = 206 below.
  EXPECT_EQ(r[0].AsString(), "100,0,156,256 0,50,256,206");
  EXPECT_EQ(r[1].AsInteger(), 0);
  // The second area spans 2 to 5 on both axes, wholly inside the first, so it is dropped; the
  // third only lies beside it and stays.
  EXPECT_EQ(r[2].AsString(), "0,0,10,10 20,0,5,5");
  auto* page = dynamic_cast<DynamicAtlasPage*>(r[3].AsObject().Get());
  ASSERT_NE(page, nullptr);
  // The scripts' manager is the one instance, and its atlas the one that native code finds.
  EXPECT_TRUE(r[4].AsBool());
  EXPECT_EQ(r[5].AsObject().Get(),
            DynamicAtlasMgr::Instance()->FindDynamicAtlas(DynamicAtlasGroup::Size_256));
  // Cutting from a page does add the padding: 54 and 202, 104 and 152. The two calls with nil
  // changed nothing and raised no error.
  EXPECT_EQ(FreeAreas(*page), (std::vector<Rect>{{0, 54, 256, 202}, {104, 0, 152, 256}}));
  // An atlas in a list of rectangles must raise a script error instead of being taken for one.
  EXPECT_THROW(lua->Execute("Native.GFrame.DynamicAtlas.FilterSelfSubAreas({atlas})", "refused"),
               ScriptError);
  lua->Close();
}

TEST_F(AtlasTest, AWholePageTextureFillsAPageAndTheNextOpensAnother) {
  DynamicAtlas* atlas = DynamicAtlasMgr::Instance()->GetDynamicAtlas(256);
  auto answers = MakeRef<Answers>();
  atlas->SetTexture(Picture("full", 256, 256).Get(), answers->Callback());
  // Padding is not required at the page edge: 256 + 4 would not fit, yet the texture is accepted.
  EXPECT_EQ(answers->list[0].rect, (Rect{0, 0, 256, 256}));
  EXPECT_TRUE(atlas->Page(0)->freeAreasList().empty());
  atlas->SetTexture(Picture("small", 10, 10).Get(), answers->Callback());
  EXPECT_EQ(atlas->GetAtlasCount(), 2);
  EXPECT_EQ(atlas->Entry("small")->texIndex, 1);

  // Too big or missing: answered as failures, nothing kept.
  atlas->SetTexture(Picture("huge", 300, 10).Get(), answers->Callback());
  // A null texture still gets its answer, with an empty name, so a waiting caller is not left
  // hanging.
  atlas->SetTexture(nullptr, answers->Callback());
  EXPECT_EQ(answers->list[2].texture, nullptr);
  EXPECT_EQ(answers->list[3].name, "");
  EXPECT_FALSE(atlas->IsUsingTexture("huge"));

  // Released, the atlas starts again from page 0.
  atlas->Release();
  EXPECT_EQ(atlas->GetAtlasCount(), 0);
  atlas->SetTexture(Picture("again", 10, 10).Get(), answers->Callback());
  EXPECT_EQ(atlas->Entry("again")->texIndex, 0);
}

TEST_F(AtlasTest, TheLastUseFreesTheRectangleOnceAndTheNextTextureTakesIt) {
  DynamicAtlas* atlas = DynamicAtlasMgr::Instance()->GetDynamicAtlas(DynamicAtlasGroup::Size_1024);
  auto answers = MakeRef<Answers>();
  atlas->SetTexture(Picture("a", 100, 50).Get(), answers->Callback());
  atlas->SetTexture(Picture("b", 100, 50).Get(), answers->Callback());
  atlas->RemoveTexture("b", false);
  atlas->RemoveTexture("b", false);  // gone already: nothing
  EXPECT_FALSE(atlas->IsUsingTexture("b"));
  // The freed rectangle goes to the end of the list at the texture's own size, without the
  // padding.
  EXPECT_EQ(FreeAreas(*atlas->Page(0)).back(), (Rect{0, 54, 100, 50}));
  atlas->SetTexture(Picture("c", 100, 50).Get(), answers->Callback());
  // A hole of exactly 100 by 50 is enough, although it has no room for padding.
  EXPECT_EQ(answers->list.back().rect, (Rect{0, 54, 100, 50}));

  // Cuts that leave strips on every side: no rectangle ever sits twice in the pool, so no two
  // later rectangles are one object.
  auto* records = DynamicAtlasMgr::Instance();
  // Sizes grow from 30 by 20 to 107 by 75, so no two cuts are alike. Removals at 0, 3, 6 and 9
  // take out t0, t1, t3 and t4, which mixes freed holes with fresh space.
  for (int i = 0; i < 12; ++i) {
    atlas->SetTexture(Picture("t" + std::to_string(i), 30 + i * 7, 20 + i * 5).Get(), nullptr);
    if (i % 3 == 0) atlas->RemoveTexture("t" + std::to_string(i / 2), false);
  }
  std::set<const IntegerRectangle*> distinct;
  // Read before the loop, because each allocation takes a rectangle out of the pool.
  const size_t pooled = records->PooledRectangles();
  // Holding every reference keeps a rectangle from being released and handed out again, which
  // would look like a duplicate.
  std::vector<Ref<IntegerRectangle>> taken;
  for (size_t i = 0; i < pooled; ++i) {
    taken.emplace_back(records->AllocateIntegerRectangle(0, 0, 1, 1));
    distinct.insert(taken.back().Get());
  }
  EXPECT_EQ(distinct.size(), pooled);
  for (const auto& area : atlas->Page(0)->freeAreasList())
    EXPECT_FALSE(distinct.count(area.Get())) << "a free rectangle was also pooled";
}

TEST_F(AtlasTest, TheQueueRunsOneNameAFrameAndImagesOutliveADroppedAtlas) {
  auto* queue = DynamicUpdateMgr::Instance();
  auto runs = MakeRef<Answers>();
  const auto note = [&](std::string name) {
    return DynamicUpdateMgr::Action::Closure(runs.Get(), [raw = runs.Get(), name] {
      raw->list.push_back({nullptr, {}, name});
    });
  };
  // Names that differ only in case share one entry, and a frame runs all of its actions in the
  // order added. So a1 and a2 run together in the first frame and b waits for the second, though
  // it was queued first. The empty name is not queued at all.
  queue->AddAction("Icon_B", note("b"));
  queue->AddAction("icon_a", note("a1"));
  queue->AddAction("ICON_A", note("a2"));
  queue->AddAction("", note("never"));
  Frame();
  ASSERT_EQ(runs->list.size(), 2u);
  EXPECT_EQ(runs->list[0].name, "a1");
  EXPECT_EQ(runs->list[1].name, "a2");
  Frame();
  EXPECT_EQ(runs->list.size(), 3u);
  EXPECT_EQ(queue->WaitingNames(), 0u);

  // An image showing a page: dropping every atlas leaves it showing nothing, still usable.
  SceneObject* object = Box("image", {64, 64}, {100, 100});
  auto* image = object->AddComponent<DynamicImage>();
  object->SetActive(true);
  image->SetGroup(DynamicAtlasGroup::Size_256);
  image->texName = "pic";
  // Hands the picture straight to the atlas, with the image's own handler as callback, so no
  // content has to be loaded.
  image->Atlas()->SetTexture(Picture("pic", 32, 32).Get(),
                             OnCallBackTexRect(image, &DynamicImage::OnGetImageCallBack));
  EXPECT_NE(image->GetTexture(), nullptr);
  DynamicAtlasMgr::Instance()->OnDestroy();
  EXPECT_EQ(image->Atlas(), nullptr);
  EXPECT_EQ(image->GetTexture(), nullptr);
  // Without a picture the image carries a negative alpha.
  EXPECT_LT(image->GetColor().a, 0.0f);
  // The atlas is already gone here, so the removal must cope with having nothing to give back.
  image->RemoveImage(false);
  image->SetImage("UI/Icons/other");  // a fresh atlas of the group; the load needs content
  EXPECT_NE(image->Atlas(), nullptr);
  object->Destroy();
  Frame();
}

TEST_F(AtlasTest, ACopyWritesItsAreaAndKeepsTheRestOfThePage) {
  GraphicsDeviceOptions options;
  options.width = 64;
  options.height = 64;
  try {
    // Kept in the fixture and not in a local, so that it outlives the atlases dropped in TearDown.
    // Where no context can be made, the test is skipped.
    _device = GraphicsDevice::Create(options);
  } catch (const StateError& error) {
    GTEST_SKIP() << "no surfaceless EGL context: " << error.what();
  }
  DynamicAtlas* atlas = DynamicAtlasMgr::Instance()->GetDynamicAtlas(256);
  atlas->SetTexture(Picture("red", 40, 20, {1, 0, 0, 1}).Get(), nullptr);
  atlas->SetTexture(Picture("green", 30, 30, {0, 1, 0, 1}).Get(), nullptr);
  const Rect green = atlas->Entry("green")->rect;
  const RgbaImage page = atlas->Page(0)->texture()->ReadPixels();
  // Written only for looking at; no check reads it.
  SavePng(::testing::TempDir() + "dynamic_atlas_page.png", page);
  EXPECT_EQ(page.Channel(20, 10, 0), 255) << "the first copy survives the second";
  EXPECT_EQ(page.Channel(20, 10, 1), 0);
  // Half of the 30 by 30 picture, so the sample is its centre. Red leaves areas at (0, 24) and
  // (44, 0), the leftmost takes green, and the sample falls at (15, 39).
  const int gx = int(green.x) + 15;
  const int gy = int(green.y) + 15;
  EXPECT_EQ(page.Channel(gx, gy, 1), 255);
  EXPECT_EQ(page.Channel(gx, gy, 0), 0);
  EXPECT_EQ(page.Channel(200, 200, 3), 0) << "the rest of the page stays clear";
}

}  // namespace
}  // namespace velk::test
