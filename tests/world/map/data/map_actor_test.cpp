/*
 * Covers the catalogue of decoration kinds: how its behaviours survive storage, and how lookups
 * work before and after InitRunTimeData builds the tables. For storage the mixed behaviour list is
 * split by kind, with an index list of pairs that restores the order on loading. InitRunTimeData
 * gives entries without a usable id their list position instead, and it reports duplicates through
 * the log, which the tests read with LogCapture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/lod/map_lod.h"
#include "engine/base/log.h"
#include "engine/content/data_asset.h"
#include "world/map/data/map_actor.h"
#include "world/map/data/map_data.h"

namespace {

velk::Ref<MapActorInfo> Kind(int32_t id, std::string name, std::string prefab = {}) {
  auto info = velk::MakeRef<MapActorInfo>();
  info->Id = id;
  info->ATypeName = std::move(name);
  info->PrefabName = std::move(prefab);
  return info;
}

// Writes the object to JSON text and reads it back, so a test sees just what storage keeps. A
// parse failure is reported through the error text and gives an empty Ref, which callers check
// with ASSERT_TRUE before use.
template <class T>
velk::Ref<T> RoundTrip(const velk::Object& value) {
  std::string error;
  velk::Ref<velk::DataAsset> asset =
      velk::DataAsset::FromJson("test", velk::DataAsset::ToJson(value), error);
  EXPECT_TRUE(asset) << error;
  return asset ? velk::Ref<T>(asset->template ValueAs<T>()) : velk::Ref<T>();
}

// Compares whole messages, so a wrong id or name inside the text fails the check as well.
bool Logged(const velk::LogCapture& capture, const std::string& text) {
  for (const auto& entry : capture.Entries())
    if (entry.message == text) return true;
  return false;
}

TEST(MapActorTest, BehavioursKeepTheirOrderKindAndFieldsThroughStorage) {
  auto info = Kind(1, "tree");
  auto visibleA = velk::MakeRef<LodChangeVisible>();
  visibleA->IsVisible = true;
  visibleA->LodId = 4;
  auto scale = velk::MakeRef<LodChangeScale>();
  scale->Min = 0.5f;
  scale->Max = 2.0f;
  auto visibleB = velk::MakeRef<LodChangeVisible>();
  auto none = velk::MakeRef<LodChangeBehaviour>();
  none->LodId = 9;
  // Two behaviours of the same kind with another between them show that neither the order nor the
  // position within a kind gets lost, and the base class object covers the NONE kind.
  info->LCBehaviour = {visibleA, scale, visibleB, none};
  auto actor = velk::MakeRef<MapActor>();
  actor->MapActorInfos.push_back(info);

  velk::Ref<MapActor> loaded = RoundTrip<MapActor>(*actor);
  ASSERT_TRUE(loaded);
  // The list holds pairs of kind and position within that kind. The two visible behaviours become
  // (3, 0) and (3, 1), the scale (1, 0) and the plain one (0, 0), in the order of LCBehaviour.
  // Writing fills this list on the source object.
  EXPECT_EQ(info->_IndexList, (std::vector<int32_t>{3, 0, 1, 0, 3, 1, 0, 0}));
  const auto& rebuilt = loaded->MapActorInfos.at(0)->LCBehaviour;
  ASSERT_EQ(rebuilt.size(), 4u);
  const std::vector<LodChangeBehaviourEnum> kinds = {
      LodChangeBehaviourEnum::VISIBLE, LodChangeBehaviourEnum::SCALE,
      LodChangeBehaviourEnum::VISIBLE, LodChangeBehaviourEnum::NONE};
  for (size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(rebuilt[i]->GetLCBEnum(), kinds[i]) << i;
  EXPECT_TRUE(velk::Cast<LodChangeVisible>(rebuilt[0].Get())->IsVisible);
  EXPECT_EQ(rebuilt[0]->LodId, 4);
  EXPECT_FLOAT_EQ(velk::Cast<LodChangeScale>(rebuilt[1].Get())->Max, 2.0f);
  EXPECT_FALSE(velk::Cast<LodChangeVisible>(rebuilt[2].Get())->IsVisible);
  EXPECT_EQ(rebuilt[3]->LodId, 9);
  // The pairs are used up when the list is rebuilt, so the loaded object does not keep them.
  EXPECT_TRUE(loaded->MapActorInfos.at(0)->_IndexList.empty());
}

TEST(MapActorTest, IndexPairsThatNameNothingAreLeftOutAndLogged) {
  // The index list reads as (1, 0), which is the stored scale, then (1, 7), past the end of the
  // scales, then (9, 0), a kind with no stored list, and a last 2 without a partner. One behaviour
  // is left.
  std::string json = R"({"format": "velk.data", "version": 1, "type": "MapActorInfo",
    "fields": {"ATypeName": "rock", "_IndexList": [1, 0, 1, 7, 9, 0, 2],
      "_LCScale": [{"$type": "LodChangeScale", "fields": {"Min": 3}}]}})";
  velk::LogCapture capture;
  std::string error;
  auto asset = velk::DataAsset::FromJson("rock", json, error);
  ASSERT_TRUE(asset) << error;
  auto* info = asset->ValueAs<MapActorInfo>();
  ASSERT_EQ(info->LCBehaviour.size(), 1u);
  EXPECT_FLOAT_EQ(velk::Cast<LodChangeScale>(info->LCBehaviour[0].Get())->Min, 3.0f);
  EXPECT_TRUE(
      Logged(capture, "MapActorInfo rock: behaviour pair (1, 7) names no stored behaviour"));
}

TEST(MapActorTest, RunTimeTablesKeepTheFirstEntryAndLogDuplicates) {
  auto actor = velk::MakeRef<MapActor>();
  auto first = Kind(5, "a", "m/a");
  // An id of -1 is replaced by the list position, so this entry is found under 1.
  auto second = Kind(-1, "b", "m/b");
  auto third = Kind(5, "c", "m/c");
  third->IsNeedPreload = true;
  actor->MapActorInfos = {first, second, third};
  auto emptyA = velk::MakeRef<MapEmptyActor>();
  emptyA->Name = "camp";
  auto emptyB = velk::MakeRef<MapEmptyActor>();
  emptyB->Name = "camp";
  emptyB->Id = 0;
  actor->MapEmptyActors = {emptyA, emptyB};

  velk::LogCapture capture;
  actor->InitRunTimeData();
  // The third entry repeats id 5 and stays out of the id table, leaving keys 5 and 1. It can still
  // be found by its name, and it still counts towards PreloadActorCount.
  EXPECT_EQ(actor->RunTimeDic.size(), 2u);
  EXPECT_EQ(actor->GetMapActorInfoById(5), first.Get());
  EXPECT_EQ(actor->GetMapActorInfoById(1), second.Get());
  EXPECT_EQ(actor->GetMapActorInfo("c"), third.Get());
  EXPECT_EQ(actor->PreloadActorCount, 1);
  EXPECT_TRUE(Logged(capture, "MapActor.InitRunTimeData RunTimeDic already contains:5"));
  // The first empty actor has already taken key 0, its position, when the second arrives with an
  // explicit 0. Their shared name is reported separately.
  EXPECT_TRUE(Logged(capture, "MapActor.InitRunTimeData RunTimeEmptyDic already contains:0"));
  EXPECT_TRUE(Logged(capture, "MapActor.InitRunTimeData RunTimeEmptyNameDic already contains:0"));
  EXPECT_EQ(actor->GetMapActorInfo("missing"), nullptr);
  EXPECT_TRUE(Logged(capture, "MapActor.GetMapActorInfo failed:missing"));
  // The flag selects the table: id 0 exists among the empty actors but not among the kinds, which
  // use 5 and 1.
  EXPECT_TRUE(actor->IsExist(0, true));
  EXPECT_FALSE(actor->IsExist(0, false));
}

TEST(MapActorTest, LookupsBeforeTheTablesAndByPosition) {
  auto actor = velk::MakeRef<MapActor>();
  actor->MapActorInfos = {Kind(7, "pine", "m/pine"), Kind(8, "oak", "m/oak")};
  // InitRunTimeData has not run here, so these answers must come from the list itself and not from
  // the tables.
  EXPECT_EQ(actor->GetMapActorInfoById(8)->ATypeName, "oak");
  EXPECT_EQ(actor->GetMapActorInfo("pine")->Id, 7);
  EXPECT_EQ(actor->GetMapActorIndex("oak"), 1);
  EXPECT_EQ(actor->GetMapActorIndexByPrefabName("m/pine"), 0);
  EXPECT_EQ(actor->GetMapActorIndexByPrefabName("m/none"), -1);
  EXPECT_EQ(actor->GetMapActorPrefabName(1), "m/oak");
  // Position 2 is one past the end. The prefab name answers with an empty string, whereas
  // GetMapActorInfoByIndex throws, so callers of the latter must check the range first.
  EXPECT_EQ(actor->GetMapActorPrefabName(2), "");
  EXPECT_EQ(actor->GetEmptyMapActorByIndex(0), nullptr);
  EXPECT_THROW(actor->GetMapActorInfoByIndex(2), velk::IndexError);
  // The id and the type name differ from the entry for oak; the equal prefab name alone makes it
  // the same actor.
  EXPECT_TRUE(actor->IsContainSameActor(Kind(1, "x", "m/oak").Get()));
}

TEST(MapActorTest, RepeatedHeightPointsMoveToTheirPosition) {
  auto actor = velk::MakeRef<MapActor>();
  auto info = Kind(4, "bush");
  // The second point repeats id 2 and sits at position 1, so it becomes 1, while 7 is unique and
  // stays. The new id is also written back into LodResChangeHPDatas.
  info->LodResChangeHPDatas = {{2, LodResChangeLODLV::LODLV1},
                               {2, LodResChangeLODLV::LODLV2},
                               {7, LodResChangeLODLV::Defualt}};
  actor->MapActorInfos = {info};
  actor->InitRunTimeData();
  const MapActor::LodResTable* table = actor->GetMapActorLodResLv(4);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(*table, (MapActor::LodResTable{{2, LodResChangeLODLV::LODLV1},
                                           {1, LodResChangeLODLV::LODLV2},
                                           {7, LodResChangeLODLV::Defualt}}));
  EXPECT_EQ(info->LodResChangeHPDatas[1].Id, 1);
  EXPECT_EQ(actor->GetMapActorLodResLv(5), nullptr);
}

TEST(MapActorTest, NewRecordsHaveTheirDefaults) {
  EXPECT_TRUE(MapData().IsHideTerrain);
  EXPECT_EQ(MapData().SmallWorldSize, velk::Vector2Int(0, 0));
  EXPECT_FLOAT_EQ(MapActor().AnimMoveRadius, 4.0f);
  auto lod = velk::MakeRef<MapLod>();
  auto point = velk::MakeRef<LodResLodData>();
  point->Id = 3;
  point->HeightPoint = 80.0f;
  lod->LodResChangeHeight.push_back(point);
  // The lookup table is built from LodResChangeHeight here, so the point has to be added before
  // this call.
  lod->InitRunTimeData();
  EXPECT_EQ(lod->GetLodResLData(3), point.Get());
  EXPECT_EQ(lod->GetLodResLData(4), nullptr);
}

}  // namespace
