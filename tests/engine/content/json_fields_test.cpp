/*
 * Tests writing described objects to JSON and reading them back, first as bare fields and then as
 * data assets held in bundles. Most tests take one path: fill a Settings, pass it with its class
 * table to WriteFieldsJson, read the text into a second Settings and compare the two. Refusals are
 * recognised by a fragment of the error text. The data asset tests pack such JSON into in-memory
 * bundles and check sharing, cloning, reverting and which bundle answers for a name. Tests that
 * handle assets or owned objects hold a FrameEnd, since no frame loop runs here.
 */
#include "engine/content/json_fields.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/bundle.h"
#include "engine/content/bundle_writer.h"
#include "engine/content/data_asset.h"
#include "engine/content/prefab_asset.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "fixture_classes.h"

namespace velk {
namespace {

using test::Mood;
using test::Settings;
using test::Waypoint;

// Declared first in a test so that it is destroyed last: locals go in reverse order, so the flush
// runs after the Refs and Settings below it have let go of their objects.
struct FrameEnd {
  ~FrameEnd() { ObjectHeap::FlushFrameEnd(); }
};

// The lookup goes by the name in the class table, "Test.Settings", and not by the C++ name. The
// table decides which fields are read and written, so a member it leaves out, such as _transient,
// is unknown to JSON.
const ClassInfo& SettingsClass() {
  const ClassInfo* info = FindClass("Test.Settings");
  EXPECT_NE(info, nullptr);
  return *info;
}

TEST(JsonFields, RoundTripKeepsEveryKindInDeclarationOrder) {
  FrameEnd frameEnd;
  // Registered with its extension but loaded below as "test/icons/star", without it.
  BuiltinResources::RegisterText("test/icons/star.txt", AssetKind::Text, "*");
  Settings settings;
  settings._count = -3;
  settings._speed = 0.1f;
  settings._loop = true;
  // The quote and the newline must be escaped in the text and restored on reading.
  settings._title = "na\"me\n";
  settings._mood = Mood::Angry;
  settings._path = {{1, 2, 3, {{4, 5, 6, {}}}}, {7, 8, 9, {}}};
  settings._limits = {{"hp", 40}, {"mp", 0}};
  // JSON object keys are strings, so a map with integer keys travels as an array of [key, value]
  // pairs, while _limits above is a plain object.
  settings._names = {{3, "three"}, {-1, "minus"}};
  // The largest 64-bit value has more digits than a double can hold, so it comes back exact only
  // if no step goes through floating point.
  settings._big = UINT64_MAX;
  // JSON has no literal for NaN, and NaN never equals itself, which is why the check below uses
  // isnan instead of a comparison.
  settings._ratio = NAN;
  settings._blob = {0, 255, 7, 1};
  settings._icon = BuiltinResources::Load<TextAsset>("test/icons/star");
  settings._home = Waypoint{1, 2, 3, {}};
  settings._tag = std::string("x");
  settings._transient = 99;

  std::string json = WriteFieldsJson(SettingsClass(), &settings);
  // Each key is found at its first place in the text, so comparing positions compares the order of
  // writing with the order of declaration.
  EXPECT_LT(json.find("\"_count\""), json.find("\"_speed\""));
  EXPECT_LT(json.find("\"_blob\""), json.find("\"_icon\""));
  EXPECT_EQ(json.find("_transient"), std::string::npos);
  // The comma in the searched text matters: it proves that the number ends after 0.1, where a
  // longer form such as 0.100000001 would not match.
  EXPECT_NE(json.find("\"_speed\": 0.1,"), std::string::npos);  // shortest float text
  EXPECT_NE(json.find("\"_mood\": 2"), std::string::npos);      // enumerations as integers

  Settings back;
  std::string error;
  ASSERT_TRUE(ReadFieldsJson(SettingsClass(), &back, json, error)) << error;
  EXPECT_EQ(back._count, -3);
  EXPECT_EQ(back._speed, 0.1f);
  EXPECT_TRUE(back._loop);
  EXPECT_EQ(back._title, "na\"me\n");
  EXPECT_EQ(back._mood, Mood::Angry);
  ASSERT_EQ(back._path.size(), 2u);
  EXPECT_EQ(back._path[0].wait, 3);
  ASSERT_EQ(back._path[0].branches.size(), 1u);
  EXPECT_EQ(back._path[0].branches[0].y, 5.0f);
  EXPECT_EQ(back._limits, settings._limits);
  EXPECT_EQ(back._names, settings._names);
  EXPECT_EQ(back._big, UINT64_MAX);
  EXPECT_TRUE(std::isnan(back._ratio));
  EXPECT_EQ(back._blob, settings._blob);
  // Pointers are compared, not contents: the text only names the asset, and reading must resolve
  // that name to the same object.
  EXPECT_EQ(back._icon.Get(), settings._icon.Get());
  ASSERT_TRUE(back._home.has_value());
  EXPECT_EQ(back._home->wait, 3);
  EXPECT_EQ(back._tag, settings._tag);
  EXPECT_EQ(back._transient, 5);
}

TEST(JsonFields, OptionalsAndVariantsRoundTripEveryState) {
  // An empty optional and the variant's empty alternative are null; a variant that holds a value
  // names its alternative, so a float and a string never read back as each other.
  using Tag = decltype(Settings::_tag);
  // Three tags and two states of _home make six round trips. Comparing variants looks at the held
  // alternative before the value, so 2.5f coming back as the string "2.5" would fail.
  for (const Tag& tag : {Tag{}, Tag{2.5f}, Tag{std::string("2.5")}}) {
    for (bool home : {false, true}) {
      Settings settings;
      settings._tag = tag;
      if (home) settings._home = Waypoint{4, 5, 6, {}};
      std::string json = WriteFieldsJson(SettingsClass(), &settings);
      Settings back;
      // The target starts with other values on purpose. A reader that skipped null would leave
      // this waypoint and the 7.0f below in place, and the checks would notice.
      back._home = Waypoint{9, 9, 9, {}};
      back._tag = 7.0f;
      std::string error;
      ASSERT_TRUE(ReadFieldsJson(SettingsClass(), &back, json, error)) << error << json;
      EXPECT_EQ(back._tag, tag) << json;
      ASSERT_EQ(back._home.has_value(), home) << json;
      if (home) EXPECT_EQ(back._home->y, 5.0f);
    }
  }
}

TEST(JsonFields, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  Settings settings;
  std::string error;
  // _transient is a real member but not in the class table, so its key is skipped just like
  // _unknown, whose nested value has to be passed over whole. The integer 4 is accepted for a
  // float field.
  ASSERT_TRUE(ReadFieldsJson(SettingsClass(), &settings,
                             R"({"_speed": 4, "_unknown": [1, {"a": 2}], "_transient": 1})", error))
      << error;
  EXPECT_EQ(settings._speed, 4.0f);
  EXPECT_EQ(settings._count, 7);
  EXPECT_EQ(settings._title, "untitled");
  EXPECT_EQ(settings._transient, 5);
}

TEST(JsonFields, DamagedInputIsRefusedWithTheFieldsPath) {
  FrameEnd frameEnd;
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message is a fragment that the error must contain. 3000000000 is an integer but exceeds
  // the int32_t maximum of 2147483647, and 1e300 exceeds the largest float, about 3.4e38. _tag has
  // three alternatives, so 2 is the highest index, and alternative 0 is the empty one and may
  // carry no value. In "_path[1].wait" the index counts from zero and points past the good first
  // record.
  const Case cases[] = {
      {R"({"_count": 1,)", "bad JSON"},
      {R"([1, 2])", "wants an object"},
      {R"({"_count": "7"})", "_count: wants an integer"},
      {R"({"_count": 3000000000})", "_count: "},
      {R"({"_count": 1.5})", "_count: wants an integer"},
      {R"({"_loop": 1})", "_loop: wants true or false"},
      {R"({"_speed": 1e300})", "does not fit a float"},
      {R"({"_big": -1})", "_big: wants an integer"},
      {R"({"_title": null})", "_title: wants a string"},
      {R"({"_path": [{"x": 1}, {"wait": "x"}]})", "_path[1].wait: wants an integer"},
      {R"({"_path": {"x": 1}})", "_path: wants an array"},
      {R"({"_limits": {"hp": true}})", "_limits.hp: wants an integer"},
      {R"({"_names": [[1, "a"], [2]]})", "_names[1]: wants a [key, value] pair"},
      {R"({"_blob": "abc"})", "_blob: wants Base64"},
      {R"({"_icon": 3})", "_icon: a reference is"},
      {R"({"_icon": {"$ref": 1}})", "only in templates"},
      {R"({"_icon": {"$asset": "no/such/asset"}})", "no asset \"no/such/asset\""},
      {R"({"_icon": {"$other": 1}})", "unknown reference key"},
      {R"({"_icon": {"$asset": "builtin/textures/white"}})", "not a TextAsset"},
      {R"({"_home": {"wait": "x"}})", "_home.wait: wants an integer"},
      {R"({"_tag": 2.5})", "_tag: wants null or {\"$alternative\""},
      {R"({"_tag": {"$alternative": 3, "value": 1}})", "index below 3"},
      {R"({"_tag": {"$alternative": 1, "value": "x"}})", "_tag: wants a number"},
      {R"({"_tag": {"$alternative": 0, "value": 1}})", "holds no value"},
  };
  // Every case reads into a fresh Settings, so nothing an earlier refusal may have filled in
  // affects the next one.
  for (const Case& c : cases) {
    Settings settings;
    std::string error;
    EXPECT_FALSE(ReadFieldsJson(SettingsClass(), &settings, c.json, error)) << c.json;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " -> " << error;
  }

  // Builds 100 levels of branches inside _path. Each opening has its "]}", so the text is well
  // formed and depth alone is the reason to refuse it.
  std::string nested;
  for (int i = 0; i < 100; ++i)
    nested += "]}";
  std::string deep = R"({"_path": [)";
  for (int i = 0; i < 100; ++i)
    deep += R"({"branches": [)";
  deep += nested + "]}";
  Settings settings;
  std::string error;
  EXPECT_FALSE(ReadFieldsJson(SettingsClass(), &settings, deep, error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;

  // A number of very many digits is refused before parsing; the same digits in a string are text.
  const std::string digits = "4." + std::string(150, '1') + "3";
  // The number has 152 digits before its exponent: the 4, 150 ones and the 3.
  EXPECT_FALSE(
      ReadFieldsJson(SettingsClass(), &settings, R"({"_speed": )" + digits + "e-440}", error));
  EXPECT_NE(error.find("more than 100 digits"), std::string::npos) << error;
  EXPECT_TRUE(ReadFieldsJson(SettingsClass(), &settings, R"({"_title": ")" + digits + "\"}", error))
      << error;
  EXPECT_EQ(settings._title, digits);
}

TEST(JsonFields, OwnedObjectsKeepTheirDerivedClassesAndRefuseWhatDoesNotFit) {
  FrameEnd frameEnd;
  using test::JumpStep;
  using test::Step;
  // The list holds a Step that owns a JumpStep through _next, and then a JumpStep directly. Both
  // places are declared as Ref<Step>, so the real class can only be restored if the text names it.
  Settings settings;
  auto first = MakeRef<Step>();
  first->_weight = 2;
  auto jump = MakeRef<JumpStep>();
  jump->_height = 3;
  first->_next = jump;
  auto second = MakeRef<JumpStep>();
  second->_weight = 4;
  settings._steps = {first, second};

  std::string json = WriteFieldsJson(SettingsClass(), &settings);
  EXPECT_NE(json.find("\"$type\": \"Test.JumpStep\""), std::string::npos);
  // Searching from the end finds the fields of second, the last object written. Its weight of 4
  // and default height of 0.5 occur nowhere else, as jump has a height of 3.
  EXPECT_LT(json.rfind("\"_weight\": 4"), json.rfind("\"_height\": 0.5"));  // base fields first
  Settings back;
  std::string error;
  ASSERT_TRUE(ReadFieldsJson(SettingsClass(), &back, json, error)) << error;
  ASSERT_EQ(back._steps.size(), 2u);
  EXPECT_EQ(back._steps[0]->_weight, 2);
  // The cast fails if the reader made a plain Step from the declared type and dropped _height.
  auto* backJump = dynamic_cast<JumpStep*>(back._steps[0]->_next.Get());
  ASSERT_NE(backJump, nullptr);
  EXPECT_EQ(backJump->_height, 3.0f);
  ASSERT_NE(dynamic_cast<JumpStep*>(back._steps[1].Get()), nullptr);
  EXPECT_NE(back._steps[1].Get(), second.Get());  // a copy of its own

  struct Case {
    const char* json;
    const char* message;
  };
  // A type must be known and must fit the declared class of the reference. Test.Settings is known
  // but unrelated to Step, while No.Such is not known at all. Errors inside an owned object carry
  // the path through the list, as in "_steps[0]._weight".
  const Case cases[] = {
      {R"({"_steps": [{"$type": "Test.Settings"}]})", "Test.Settings is not a Test.Step"},
      {R"({"_steps": [{"$type": "No.Such"}]})", "unknown type \"No.Such\""},
      {R"({"_steps": [{"$type": "Test.Step", "fields": {"_weight": "x"}}]})",
       "_steps[0]._weight: wants an integer"},
      {R"({"_steps": [{"$type": "Test.Step", "other": 1}]})", "an owned object is"},
      {R"({"_icon": {"$type": "Test.Step"}})", "Test.Step is not a TextAsset"},
  };
  for (const Case& c : cases) {
    Settings target;
    EXPECT_FALSE(ReadFieldsJson(SettingsClass(), &target, c.json, error)) << c.json;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " -> " << error;
  }
  // _buddy is a Weak reference. An object created for it would have no owner to keep it alive, so
  // "$type" is refused there.
  test::Mover mover;
  EXPECT_FALSE(ReadFieldsJson(*FindClass("Test.Mover"), &mover,
                              R"({"_buddy": {"$type": "Test.Mover"}})", error));
  EXPECT_NE(error.find("only an owning reference"), std::string::npos) << error;

  // Objects that own each other cannot be written.
  jump->_next = first;
  // first owns jump and jump now owns first, so following owned references would never end. The
  // writer has to notice the loop and throw.
  EXPECT_THROW(WriteFieldsJson(SettingsClass(), &settings), ArgumentError);
  // Breaks the loop again, since two objects that own each other would never be released.
  jump->_next.Reset();
}

TEST(DataAsset, ReadsSharesRevertsAndCopiesAndComesOutOfBundles) {
  FrameEnd frameEnd;
  Settings authored;
  authored._count = 12;
  authored._path = {{1, 1, 1, {}}};
  // ToJson wraps the fields with a format, a version and the type name, from which the reader
  // learns which class to create.
  std::string source = DataAsset::ToJson(authored);
  EXPECT_NE(source.find("\"type\": \"Test.Settings\""), std::string::npos);

  BundleWriter writer;
  writer.Add("config/settings.json", AssetKind::Data, source);
  // The unknown type does no harm while the bundle is built and opened. It is only noticed when
  // this entry is loaded.
  writer.Add("config/broken.json", AssetKind::Data,
             R"({"format": "velk.data", "version": 1, "type": "Test.Nothing"})");
  Ref<Bundle> bundle = Bundle::OpenMemory(writer.Build());
  ASSERT_TRUE(bundle);
  auto data = bundle->LoadAsset<DataAsset>("config/settings");
  ASSERT_TRUE(data);
  // This is the asset's own object and not a copy, so the changes made through it below are what
  // CloneValue sees.
  Settings* shared = data->ValueAs<Settings>();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->_count, 12);
  EXPECT_EQ(shared->_title, "untitled");

  shared->_count = 1;
  shared->_title = "changed";
  shared->_steps = {MakeRef<test::JumpStep>()};
  // The clone takes the object's present state, "changed", and not the text the asset was loaded
  // from. Its steps must be new objects too, otherwise editing the clone would edit the shared
  // value.
  Ref<Object> copy = data->CloneValue();
  ASSERT_TRUE(copy);
  EXPECT_EQ(Cast<Settings>(copy.Get())->_title, "changed");
  EXPECT_NE(copy.Get(), static_cast<Object*>(shared));
  ASSERT_EQ(Cast<Settings>(copy.Get())->_steps.size(), 1u);
  EXPECT_NE(Cast<Settings>(copy.Get())->_steps[0].Get(), shared->_steps[0].Get());  // deep
  // Revert restores the object in place: the pointer in shared stays good and sees 12 again.
  ASSERT_TRUE(data->Revert());
  EXPECT_EQ(shared->_count, 12);
  EXPECT_EQ(shared->_title, "untitled");

  // Must exist before the load it watches. LoadAsset gives back null and logs the reason, while
  // FromJson below hands its reason to the caller in error.
  LogCapture log;
  EXPECT_FALSE(bundle->LoadAsset("config/broken"));
  EXPECT_TRUE(log.Contains("unknown type \"Test.Nothing\"", LogLevel::Error));
  std::string error;
  // In turn: no format, an unsupported version, a type that is a plain record and not an Object,
  // and a field of the wrong kind.
  for (const char* bad : {"{}", R"({"format": "velk.data", "version": 2, "type": "Test.Settings"})",
                          R"({"format": "velk.data", "version": 1, "type": "Test.Waypoint"})",
                          R"({"format": "velk.data", "version": 1, "type": "Test.Settings",
                              "fields": {"_count": false}})"}) {
    EXPECT_FALSE(DataAsset::FromJson("bad", bad, error)) << bad;
    EXPECT_FALSE(error.empty());
  }

  // Watches the object without owning it. Unload(true) destroys it even though data still refers
  // to the asset, and the Weak then tests false instead of dangling.
  Weak<Object> value(shared);
  bundle->Unload(true);
  EXPECT_FALSE(value);  // the shared object goes with its asset
}

// Two bundles with entries of the same names, as two folders of content may have: what a data
// asset or a template names is its own bundle's entry, whichever bundle was opened first, and
// a name that only another bundle holds is still found there.
TEST(DataAsset, ReferencesNameTheEntriesOfTheirOwnBundleFirst) {
  FrameEnd frameEnd;
  // The reference says "icon" while the entry is "figure/icon.txt", so the name is matched without
  // its folder and extension.
  const std::string settings =
      R"({"format": "velk.data", "version": 1, "type": "Test.Settings",
          "fields": {"_icon": {"$asset": "icon"}}})";
  const std::string shared =
      R"({"format": "velk.data", "version": 1, "type": "Test.Settings",
          "fields": {"_icon": {"$asset": "common"}}})";
  const std::string prefab = R"({"format": "velk.prefab", "version": 1, "root": {
      "id": 1, "name": "Tank", "components": [
        {"id": 2, "type": "Test.Mover", "fields": {"_icon": {"$asset": "icon"}}}]}})";
  std::vector<Ref<Bundle>> bundles;
  // Both bundles hold the same entry names, and only the text of the icon differs, so that text
  // tells which bundle answered.
  for (const char* text : {"first", "second"}) {
    BundleWriter writer;
    writer.Add("figure/icon.txt", AssetKind::Text, text);
    writer.Add("figure/settings.json", AssetKind::Data, settings);
    writer.Add("figure/tank.prefab", AssetKind::Prefab, prefab);
    bundles.push_back(Bundle::OpenMemory(writer.Build(), 0, text));
    ASSERT_TRUE(bundles.back());
  }
  BundleWriter other;
  other.Add("common.txt", AssetKind::Text, "common");
  other.Add("shared.json", AssetKind::Data, shared);
  bundles.push_back(Bundle::OpenMemory(other.Build(), 0, "other"));

  // The second bundle goes first. If a name simply went to the bundle opened first, "icon" would
  // give "first" in this round and the check would fail.
  for (size_t i : {1u, 0u}) {
    const std::string want = i == 0 ? "first" : "second";
    auto data = bundles[i]->LoadAsset<DataAsset>("figure/settings");
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->ValueAs<Settings>()->_icon);
    EXPECT_EQ(data->ValueAs<Settings>()->_icon->GetText(), want);
    // Cloning happens after the load has finished, yet "icon" must still lead to the bundle that
    // the asset came from.
    Ref<Object> copy = data->CloneValue();
    ASSERT_TRUE(copy);
    EXPECT_EQ(Cast<Settings>(copy.Get())->_icon->GetText(), want);

    auto tank = bundles[i]->LoadAsset<PrefabAsset>("figure/tank");
    ASSERT_TRUE(tank);
    // The same holds for a template: its fields are filled in at instantiation, long after the
    // bundle was read.
    SceneObject* made = tank->Instantiate();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetComponent<test::Mover>()->_icon->GetText(), want);
    made->Destroy();
  }
  auto elsewhere = bundles[2]->LoadAsset<DataAsset>("shared");
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->ValueAs<Settings>()->_icon->GetText(), "common");
  // Outside any bundle's reading the first open bundle answers, as before.
  EXPECT_EQ(Cast<TextAsset>(ResolveAsset("icon").Get())->GetText(), "first");
  for (const Ref<Bundle>& bundle : bundles)
    bundle->Unload(true);
  SceneManager::Reset();
}

}  // namespace
}  // namespace velk
