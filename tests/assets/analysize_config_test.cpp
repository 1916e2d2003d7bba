/*
 * Checks that appending a known name again marks its entry and replaces the tag, that removing an
 * unknown name changes nothing, and that the ignore lists agree and keep their sizes.
 */
#include "assets/analysis/analysize_config.h"

#include <gtest/gtest.h>

namespace {

TEST(AnalysizeConfig, MakersAreAppendedMarkedRemovedAndTagged) {
  auto config = velk::MakeRef<AnalysizeConfig>();
  config->Append("castle", "city");
  ASSERT_TRUE(config->IsExist("castle"));
  EXPECT_FALSE(config->GetResMaker("castle")->IsMaker);
  config->Append("castle", "walls");
  EXPECT_TRUE(config->GetResMaker("castle")->IsMaker);
  EXPECT_EQ(config->GetResMaker("castle")->Tag, "walls");
  config->Append("tree", "");
  config->Append("tower", "walls");
  // Tags are not merged: castle and tower both carry "walls", so it is listed twice.
  EXPECT_EQ(config->GetAllTags(), (std::vector<std::string>{"walls", "walls"}));
  config->Remove("nobody");
  EXPECT_EQ(config->ResMakerList.size(), 3u);
  config->Remove("castle");
  // A removed name reads like one that was never appended: not existing, and a null maker.
  EXPECT_FALSE(config->IsExist("castle"));
  EXPECT_EQ(config->GetResMaker("castle"), nullptr);
  velk::ObjectHeap::FlushFrameEnd();
}

TEST(AnalysizeDefine, IgnoreListsAgree) {
  EXPECT_EQ(AnalysizeDefine::IgnoreLODTex.size(), 33u);
  EXPECT_EQ(AnalysizeDefine::IgnoreLODTex, AnalysizeDefine::IgnoreLODMesh);
  EXPECT_EQ(AnalysizeDefine::IgnoreQTTex.size(), 29u);
  EXPECT_EQ(AnalysizeDefine().Platforms, (std::vector<std::string>{"Android", "iPhone"}));
}

}  // namespace
