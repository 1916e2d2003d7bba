/*
 * Checks the base text helpers: UTF-8 strings addressed in UTF-16 units, character classes, number
 * and placeholder formatting, parsing, and GUID text. Most tests walk a table of inputs and
 * expected results, so a new case is usually a new row. Malformed input must throw from the plain
 * functions and give nullopt from the Try variants.
 */
#include <limits>

#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "engine/base/format.h"
#include "engine/base/guid.h"
#include "engine/base/text.h"

namespace velk {
namespace {

TEST(Text, Utf16UnitsAndSubstrings) {
  struct Case {
    const char* text;
    size_t units;
  };
  // The emoji literal is split before the b because a hex escape swallows every hex digit after
  // it, so \x80b would be read as one value.
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA9t\xC3\xA9", 3},         // été
      {"\xE4\xB8\xAD\xE6\x96\x87", 2},  // two CJK characters
      {"a\xF0\x9F\x98\x80"
       "b",
       4},              // an emoji is a surrogate pair
      {"\xFF\xFE", 2},  // invalid bytes count one each
      {"\xE4\xB8", 2},  // a truncated sequence
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf16Length(c.text), c.units) << c.text;

  // Unit positions: a at 0, the emoji at 1 and 2, é at 3, z at 4.
  const std::string mixed = "a\xF0\x9F\x98\x80\xC3\xA9z";  // a, emoji, é, z: 5 units
  EXPECT_EQ(Utf16Substring(mixed, 0, 1), "a");
  EXPECT_EQ(Utf16Substring(mixed, 1, 2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16Substring(mixed, 3), "\xC3\xA9z");
  // A start equal to the length is still valid and gives empty text; one further, 6, throws.
  EXPECT_EQ(Utf16Substring(mixed, 5), "");
  // Half a surrogate pair reads as the replacement character.
  EXPECT_EQ(Utf16Substring(mixed, 2, 1), "\xEF\xBF\xBD");
  // Units 4 and 5 are asked for but 4 is the last, so the call throws rather than clipping the
  // range.
  EXPECT_THROW(Utf16Substring(mixed, 4, 2), IndexError);
  EXPECT_THROW(Utf16Substring(mixed, 6), IndexError);
  // The index counts units, not bytes: z is at byte 7 (1 + 4 + 2) but at unit 4.
  EXPECT_EQ(Utf16IndexOf(mixed, "z"), 4);
  EXPECT_EQ(Utf16IndexOf(mixed, "q"), -1);
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(mixed)), mixed);
  EXPECT_EQ(Utf8ToUtf16(mixed).size(), 5u);
}

TEST(Text, UnicodeClassesAndAsciiCase) {
  EXPECT_TRUE(IsLetter(U'\u00E9'));
  EXPECT_TRUE(IsLetter(U'\u4E2D'));
  EXPECT_TRUE(IsLetter(U'\u0E01'));  // Thai
  EXPECT_FALSE(IsLetter(U'1'));
  EXPECT_FALSE(IsLetter(U'_'));
  EXPECT_TRUE(IsDigit(U'\u0663'));   // Arabic-Indic three
  EXPECT_FALSE(IsDigit(U'\u00BD'));  // one half is a number, not a digit
  EXPECT_TRUE(IsWhiteSpace(U'\u00A0'));
  EXPECT_EQ(ToUpper(U'\u00E9'), U'\u00C9');
  // The bytes of É (C3 89) pass through unchanged while the ASCII T between them is lowered.
  EXPECT_EQ(AsciiToLower("Models/\xC3\x89T\xC3\x89.PNG"), "models/\xC3\x89t\xC3\x89.png");
  EXPECT_TRUE(AsciiEqualsIgnoreCase("Shader/UI", "shader/ui"));
}

TEST(Format, NumberPatterns) {
  struct Case {
    FormatArg value;
    const char* specifier;
    const char* expected;
  };
  // The type held by the value matters as well as the specifier, hence the int64_t casts. D counts
  // digits without the sign, so -7 with D3 is -007. In a custom pattern, the part after the
  // semicolon formats negatives and replaces the minus sign, giving (5.0).
  const Case cases[] = {
      {1234.5678, "N2", "1,234.57"},
      {-1234567.0, "N0", "-1,234,567"},
      {0.125, "F2", "0.13"},  // exact ties round away from zero
      {2.5, "F0", "3"},
      {1.005, "F2", "1.00"},  // 1.005 is just below the tie in binary
      {-0.001, "F2", "0.00"},
      {3.14159f, "F1", "3.1"},
      {int64_t(7), "D2", "07"},
      {int64_t(-7), "D3", "-007"},
      {int64_t(1234), "N2", "1,234.00"},
      {int64_t(255), "X", "FF"},
      {int64_t(255), "x4", "00ff"},
      {0.256, "P1", "25.6 %"},
      {1234.5678, "E2", "1.23E+003"},
      {1234.5678, "e", "1.234568e+003"},
      {1234.5678, "G3", "1.23E+03"},
      {0.5, "0.00", "0.50"},
      {1234567.891, "#,##0.0", "1,234,567.9"},
      {0.5, "#.##", ".5"},
      {0.42, "0%", "42%"},
      {-5.0, "0.0;(0.0)", "(5.0)"},
      {7.0, "'x'00", "x07"},
      {true, "", "True"},
      {std::monostate{}, "N2", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatValue(c.value, c.specifier), c.expected) << c.specifier << " " << c.expected;
  }
  // D is for integers, so a double is refused.
  EXPECT_THROW(FormatValue(1.5, "D2"), FormatError);
  // A percentage of the largest double overflows to infinity rather than failing.
  EXPECT_EQ(FormatValue(1e308, "0%"), "Infinity");
  // P0 keeps its percent suffix on an infinite result, while the custom pattern above drops it.
  EXPECT_EQ(FormatValue(-1e308, "P0"), "-Infinity %");
}

TEST(Format, ShortestInvariantText) {
  struct Case {
    FormatArg value;
    const char* expected;
  };
  // Each value prints with the fewest digits that read back the same in its own type: 0.1f needs
  // one digit, but widened to double it needs seventeen. Exponents start at 1E+15 for doubles, at
  // 1E+07 for the float here, and at 1E-05 for small values.
  const Case cases[] = {
      {12.0, "12"},
      {0.1f, "0.1"},
      {0.1, "0.1"},
      {double(0.1f), "0.10000000149011612"},
      {1e20, "1E+20"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {-2.5f, "-2.5"},
      {1e7f, "1E+07"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {int64_t(-42), "-42"},
      {std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatValue(c.value), c.expected);
}

TEST(Format, CompositePlaceholders) {
  EXPECT_EQ(Format("{0} of {1:N0} ({2:P0})", 3, 12000, 0.25), "3 of 12,000 (25 %)");
  // A positive width aligns right, a negative one left.
  EXPECT_EQ(Format("[{0,5}][{0,-5}]", "ab"), "[   ab][ab   ]");
  EXPECT_EQ(Format("{{{0}}}", 1), "{1}");
  EXPECT_EQ(Format("{1}{0}", "a", "b"), "ba");
  EXPECT_EQ(Format("{0:yyyy-MM-dd HH:mm:ss}", DateTime(2025, 7, 4, 9, 3, 1)),
            "2025-07-04 09:03:01");
  // The specifier applies first, giving 05, and the result is then padded to width 3.
  EXPECT_EQ(Format("{0,3:D2}|", 5), " 05|");
  // One argument is passed, so {1} is out of range; the other strings are malformed or ask for a
  // width that is refused.
  for (const char* bad : {"{1}", "{", "}", "{x}", "{0,}", "{0", "{-1}", "{0,1000000}"}) {
    EXPECT_THROW(Format(bad, 1), FormatError) << bad;
  }
}

TEST(Format, InvariantParsing) {
  EXPECT_EQ(ParseInt32("  -42 "), -42);
  EXPECT_EQ(ParseInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
  // One past the largest value is an overflow, kept apart from the FormatError for text that is no
  // integer.
  EXPECT_THROW(ParseInt64("9223372036854775808"), OverflowError);
  EXPECT_THROW(ParseInt32("2147483648"), OverflowError);
  EXPECT_THROW(ParseInt32("1.5"), FormatError);
  EXPECT_THROW(ParseInt32(""), FormatError);
  EXPECT_EQ(TryParseInt32("-"), std::nullopt);
  EXPECT_DOUBLE_EQ(ParseDouble(" 1.5e3 "), 1500.0);
  EXPECT_DOUBLE_EQ(ParseDouble("-.25"), -0.25);
  EXPECT_TRUE(std::isinf(ParseDouble("Infinity")));
  // Unlike the integers, a double out of range does not throw: it becomes infinity, or zero when
  // too small.
  EXPECT_TRUE(std::isinf(ParseDouble("1e400")));
  EXPECT_EQ(ParseDouble("1e-400"), 0.0);
  EXPECT_EQ(TryParseDouble("1,5"), std::nullopt);
  EXPECT_EQ(TryParseDouble("inf"), std::nullopt);
  EXPECT_FLOAT_EQ(ParseFloat("0.1"), 0.1f);
}

TEST(Guid, RoundTripsAndRejectsBadText) {
  const Guid a = Guid::NewGuid();
  const Guid b = Guid::NewGuid();
  EXPECT_NE(a, b);
  // Index 14 follows eight digits, a dash, four digits and a dash; it holds the version, 4 for
  // random GUIDs.
  EXPECT_EQ(a.ToString()[14], '4');
  EXPECT_EQ(Guid::Parse(a.ToString()), a);
  EXPECT_EQ(Guid::Parse(a.ToString("N")), a);
  EXPECT_EQ(Guid::Parse(a.ToString("B")), a);
  const Guid fixed = Guid::Parse("0123ABCD-4567-89ab-cdef-0123456789AB");
  EXPECT_EQ(fixed.ToString(), "0123abcd-4567-89ab-cdef-0123456789ab");
  EXPECT_EQ(fixed.ToString("N"), "0123abcd456789abcdef0123456789ab");
  // In order: empty, one digit short, dashes misplaced, and a letter that is no hex digit.
  for (const char* bad :
       {"", "0123abcd-4567-89ab-cdef-0123456789a", "0123abcd45678-9ab-cdef-0123456789ab",
        "g123abcd-4567-89ab-cdef-0123456789ab"}) {
    EXPECT_EQ(Guid::TryParse(bad), std::nullopt) << bad;
  }
  EXPECT_THROW(Guid::Parse("nope"), FormatError);
  EXPECT_TRUE(Guid::Empty().IsEmpty());
}

}  // namespace
}  // namespace velk
