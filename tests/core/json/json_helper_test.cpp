/*
 * Checks that records, lists and string maps survive the trip to JSON and back, and which inputs
 * are refused. A record describes itself through VisitFields, and that single list of names and
 * members serves both writing and reading. Lists and maps are wrapped in an object with an "Items"
 * array.
 */
#include "core/json/json_helper.h"

#include <gtest/gtest.h>

namespace Velk::Utility {
namespace {

// Travels as its number: QVTSDK is written as 1 and read back from it.
enum class Kind { NOSDK = 0, QVTSDK = 1 };

struct Inner {
  std::vector<int> ids;
  template <class V>
  void VisitFields(V& v) {
    v("ids", ids);
  }
};

// The defaults matter to the test: a field that the JSON leaves out must still hold them after
// reading.
struct Config {
  std::string url = "default";
  int32_t version = 7;
  float scale = 1.0f;
  bool enabled = false;
  Kind kind = Kind::NOSDK;
  Inner inner;
  template <class V>
  void VisitFields(V& v) {
    // The order of these calls is the order of the keys in the output.
    v("url", url);
    v("version", version);
    v("scale", scale);
    v("enabled", enabled);
    v("kind", kind);
    v("inner", inner);
  }
};

TEST(JsonHelper, RecordsByFieldNameInDeclarationOrder) {
  Config config;
  config.url = "https://content.example/x";
  config.scale = 0.5f;
  config.kind = Kind::QVTSDK;
  config.inner.ids = {1, 2};
  const std::string json = JsonHelper::ObjectToJson(config);
  EXPECT_EQ(json,
            "{\"url\":\"https://content.example/x\",\"version\":7,\"scale\":0.5,\"enabled\":false,"
            "\"kind\":1,\"inner\":{\"ids\":[1,2]}}");
  // Only version is given. The unknown key is skipped, url keeps its default, and the empty inner
  // object leaves its list empty.
  const Config partial =
      JsonHelper::ObjectFromJson<Config>("{\"version\":3,\"unknown\":[1],\"inner\":{}}");
  EXPECT_EQ(partial.url, "default");
  EXPECT_EQ(partial.version, 3);
  EXPECT_TRUE(partial.inner.ids.empty());
  const Config back = JsonHelper::ObjectFromJson<Config>(json);
  EXPECT_EQ(back.kind, Kind::QVTSDK);
  EXPECT_EQ(back.inner.ids, (std::vector<int>{1, 2}));
  // Cut-off text and a string in place of a number are format errors. 5000000000 is a well-formed
  // number but exceeds the int32_t maximum of 2147483647, so it overflows instead.
  EXPECT_THROW(JsonHelper::ObjectFromJson<Config>("{\"version\":"), velk::FormatError);
  EXPECT_THROW(JsonHelper::ObjectFromJson<Config>("{\"version\":\"3\"}"), velk::FormatError);
  EXPECT_THROW(JsonHelper::ObjectFromJson<Config>("{\"version\":5000000000}"), velk::OverflowError);
}

TEST(JsonHelper, ArraysAndMapsTravelInAWrapper) {
  const std::vector<int> numbers = {1, 2, 3};
  const std::string json = JsonHelper::ArrayToJson<int>(numbers);
  EXPECT_EQ(json, "{\"Items\":[1,2,3]}");
  EXPECT_EQ(JsonHelper::ArrayFromJson<int>(json), numbers);

  EXPECT_EQ(JsonHelper::DictionaryToJson({}), "{\"Items\":[]}");
  EXPECT_TRUE(JsonHelper::DictionaryFromJson("{\"Items\":[]}").empty());
  const std::map<std::string, std::string> map = {{"a", "1"}, {"b", "two"}};
  EXPECT_EQ(JsonHelper::DictionaryToJson(map),
            "{\"Items\":[{\"Key\":\"a\",\"Value\":\"1\"},{\"Key\":\"b\",\"Value\":\"two\"}]}");
  EXPECT_EQ(JsonHelper::DictionaryFromJson(JsonHelper::DictionaryToJson(map)), map);
  // A repeated key is no error; the later entry wins.
  EXPECT_EQ(JsonHelper::DictionaryFromJson(
                "{\"Items\":[{\"Key\":\"k\",\"Value\":\"1\"},{\"Key\":\"k\",\"Value\":\"2\"}]}"),
            (std::map<std::string, std::string>{{"k", "2"}}));
  // A bare array has no "Items" member and reads as an empty map.
  EXPECT_TRUE(JsonHelper::DictionaryFromJson("[1,2]").empty());
}

}  // namespace
}  // namespace Velk::Utility
