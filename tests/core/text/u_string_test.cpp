/*
 * Pins down the text helpers of UString and the conversions of UStringConvert through plain input
 * and output pairs, with no fixture or shared state. The first half covers cutting, letter case
 * and placeholder formatting, and the second covers parsing numbers, lists, vectors and
 * enumerations. Bad input is checked by the type of exception it raises, and for enumerations by
 * the exact message too. The Shade enumeration and its name table exist to serve those last
 * checks.
 */
#include "core/text/u_string.h"

#include <gtest/gtest.h>

#include "core/text/u_string_convert.h"

namespace {

// The gap at 1 is needed: it gives a number between the members that still has to be refused.
enum class Shade { None = -1, Low = 0, High = 2 };

}  // namespace

template <>
struct EnumNames<Shade> {
  static constexpr std::string_view kType = "Shade";
  static constexpr std::pair<Shade, std::string_view> kMembers[] = {
      {Shade::None, "None"}, {Shade::Low, "Low"}, {Shade::High, "High"}};
};

namespace {

TEST(UString, PrefixSuffixAndCutting) {
  EXPECT_TRUE(UString::StartWithStr("abc", "abc"));
  EXPECT_TRUE(UString::EndWithStr("abc", "abc"));
  EXPECT_TRUE(UString::EndWithStr("abc", ""));
  EXPECT_FALSE(UString::EndWithStr("ab", "abc"));
  EXPECT_FALSE(UString::StartWithStr("ab", "abc"));
  // TrimString keeps the part before the separator and Substring the part after it. With both
  // flags false the cut is at the last separator, which is dropped; with both true it is at the
  // first, which is kept.
  EXPECT_EQ(UString::TrimString("a/b/c.txt", "/", false, false), "a/b");
  EXPECT_EQ(UString::Substring("a/b/c.txt", "/", false, false), "c.txt");
  EXPECT_EQ(UString::Substring("a/b/c.txt", "/", true, true), "/b/c.txt");
  EXPECT_EQ(UString::TrimString("a/b/c.txt", "/", true, true), "a/");
  EXPECT_EQ(UString::Substring("abc", "x", true, true), "abc");
  // The first character takes two bytes in UTF-8, and both must go.
  EXPECT_EQ(UString::RemoveFirstChar("\xc3\xa9t\xc3\xa9"), "t\xc3\xa9");
  EXPECT_EQ(UString::RemoveFirstChar(""), "");
}

TEST(UString, FastCaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(UString::ToLowerFast("UI/\xc3\x89T\xc3\x89/Abc_1.PNG"),
            "ui/\xc3\x89t\xc3\x89/abc_1.png");
  EXPECT_EQ(UString::ToUpperFast("a\xc3\xa9z"), "A\xc3\xa9Z");
  EXPECT_EQ(UString::ToLowerFastIf('A'), 'a');
  // The case is swapped in either direction, so a lower-case letter comes back as upper case.
  EXPECT_EQ(UString::ToLowerFastIf('a'), 'A');
  EXPECT_EQ(UString::ToLowerFastIf('1'), '1');
  EXPECT_EQ(UString::CharToUpper('q'), 'Q');
}

TEST(UString, NumbersAndFormatting) {
  for (const char* yes : {"-12", "0", "007"})
    EXPECT_TRUE(UString::IsNumber(yes)) << yes;
  for (const char* no : {"1.5", "-", "", "+1", "1-"})
    EXPECT_FALSE(UString::IsNumber(no)) << no;
  // A width of 4 pads 2.5 on the left, -3 pads 7 on the right, and doubled braces stand for single
  // ones. The unused fourth argument is ignored.
  EXPECT_EQ(UString::Format("{0}-{1}:{2,4}|{0,-3}|{{x}}", 7, "b", 2.5, true), "7-b: 2.5|7  |{x}");
  // 2.25 is exact in binary, so 2.3 shows that ties round away from zero.
  EXPECT_EQ(UString::Format("{0:N2} {1:F1} {2:D3} {3:X}", 1234567.891, 2.25, 7, 255),
            "1,234,567.89 2.3 007 FF");
  EXPECT_THROW(UString::Format(""), velk::ArgumentError);
  EXPECT_THROW(UString::Format("{1}", 1), velk::FormatError);
  EXPECT_THROW(UString::Format("{0", 1), velk::FormatError);
}

TEST(UStringConvert, InvariantConversions) {
  EXPECT_EQ(UStringConvert::StringToValue<int32_t>(" 42 "), 42);
  EXPECT_EQ(UStringConvert::StringToValue<int64_t>("-9000000000"), -9000000000);
  EXPECT_FLOAT_EQ(UStringConvert::StringToValue<float>("1.25"), 1.25f);
  EXPECT_THROW(UStringConvert::StringToValue<int32_t>("1,5"), velk::FormatError);
  // Well formed, but above the 32-bit maximum of 2147483647, hence a different exception from
  // "1,5".
  EXPECT_THROW(UStringConvert::StringToValue<int32_t>("3000000000"), velk::OverflowError);
  EXPECT_EQ(UStringConvert::StringToValueList<int>("1,,2,3,", ','), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(UStringConvert::StringToValueList<float>("", ',').empty());
  EXPECT_EQ(UStringConvert::StringToStringList("a;;b", ';'), (std::vector<std::string>{"a", "b"}));
  // The fourth number is ignored, while fewer than three is an error.
  const velk::Vector3 v = UStringConvert::StringToVector3("1,2.5,-3,9", ',');
  EXPECT_EQ(v.x, 1);
  EXPECT_EQ(v.y, 2.5f);
  EXPECT_EQ(v.z, -3);
  EXPECT_THROW(UStringConvert::StringToVector3("1,2", ','), velk::IndexError);
  EXPECT_TRUE(UStringConvert::StringToBool("2"));
  EXPECT_FALSE(UStringConvert::StringToBool("0"));
  // Only braces holding a number count, so {x} is passed over and {3.} gives 3.
  EXPECT_EQ(UStringConvert::StringToCodeParams("a{1.5}b{-2}{x}{3.}"),
            (std::vector<float>{1.5f, -2.0f, 3.0f}));
  EXPECT_EQ(UStringConvert::ReplaceSpecialChar("a\\nb\\tc\\r"), "a\nb\tc\r");
}

TEST(UStringConvert, EnumerationsByNumberAndName) {
  EXPECT_EQ(UStringConvert::IndexToEnum<Shade>(2), Shade::High);
  EXPECT_EQ(UStringConvert::IndexToEnum<Shade>("-1"), Shade::None);
  EXPECT_EQ(UStringConvert::NameToEnum<Shade>("Low"), Shade::Low);
  try {
    UStringConvert::IndexToEnum<Shade>(1);
    // Reached only if nothing was thrown; FAIL also returns from the test, so the name check below
    // would not run.
    FAIL();
  } catch (const velk::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Enum Shade is not defined index 1");
  }
  try {
    UStringConvert::NameToEnum<Shade>("low");
    FAIL();
  } catch (const velk::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Enum Shade is not defined name low");
  }
}

}  // namespace
