#include <gtest/gtest.h>

#include <string>

#include "os/foreground_window.hpp"
#include "os/input_idle.hpp"
#include "os/unicode_text.hpp"
#include "support/row_name.hpp"

namespace vemra::os {
namespace {

struct LowerCaseCase {
  std::string name, input, expected;
};

class LowerCase : public ::testing::TestWithParam<LowerCaseCase> {};

TEST_P(LowerCase, FoldsEveryScriptTheSameWayInEveryLocale) {
  const LowerCaseCase& c = GetParam();
  EXPECT_EQ(lower_case(c.input), c.expected) << c.name;
}

const LowerCaseCase kLowerCaseCases[] = {
    {"ascii", "REVIT.EXE", "revit.exe"},
    {"latin letters with accents", "ÍNÍCIO ÇÃO", "ínício ção"},
    {"greek capital sigma in a word", "ΣΟΦΙΑ", "σοφια"},
    {"cyrillic", "ПРОЕКТ", "проект"},
    {"dotted capital I grows into two code points", "\u0130", "i\u0307"},
    {"fullwidth letters", "ＲＶＴ", "ｒｖｔ"},
    {"letters outside the basic plane", "\U00010400", "\U00010428"},
    {"kelvin sign", "\u212A", "k"},
    {"already lower and signs stay", "a.rvt 123 – ]", "a.rvt 123 – ]"},
    {"bytes that are not utf-8 are kept",
     "A\xFF"
     "B",
     "a\xFF"
     "b"},
};

INSTANTIATE_TEST_SUITE_P(Text, LowerCase, ::testing::ValuesIn(kLowerCaseCases),
                         vemra::testing::RowName{});

TEST(TrimWhiteSpace, RemovesEveryUnicodeWhiteSpaceCharacterAtBothEnds) {
  EXPECT_EQ(trim_white_space(" \t\r\n\v\f Casa.rvt \u00A0\u2003\u3000\u2028\u0085"), "Casa.rvt");
  EXPECT_EQ(trim_white_space("\u1680\u202F\u205F a b \u2009"), "a b");
  EXPECT_EQ(trim_white_space("   "), "");
  EXPECT_EQ(trim_white_space(""), "");
  // Zero-width space and the byte-order mark are not White_Space.
  EXPECT_EQ(trim_white_space("\u200BCasa\uFEFF"), "\u200BCasa\uFEFF");
  EXPECT_EQ(trim_white_space("Casa\xE2\x80"), "Casa\xE2\x80");
}

struct ValidityCase {
  const char* name;
  std::string bytes;
  bool valid;
};

class Utf8Validity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(Utf8Validity, FollowsTheStandardsWellFormedTable) {
  const ValidityCase& c = GetParam();
  EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.name;
}

const ValidityCase kValidityCases[] = {
    {"ascii", "abc", true},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
    {"overlong slash", "\xC0\xAF", false},
    {"overlong three-byte", "\xE0\x80\xAF", false},
    {"encoded surrogate", "\xED\xA0\x80", false},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false},
    {"cut sequence", "\xE2\x82", false},
    {"lone continuation", "\x80", false},
    {"latin-1 byte", "Obra\xE9.rvt", false},
};

INSTANTIATE_TEST_SUITE_P(Utf8, Utf8Validity, ::testing::ValuesIn(kValidityCases),
                         vemra::testing::RowName{});

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(to_valid_utf8("a\xE2\x82"
                          "b\xFF\xED\xA0\x80"),
            "a\uFFFD"
            "b\uFFFD\uFFFD\uFFFD\uFFFD");
}

TEST(PathFileName, TakesThePartAfterTheLastSlashOfEitherKind) {
  EXPECT_EQ(path_file_name("C:\\Program Files\\Editor\\Revit.exe"), "Revit.exe");
  EXPECT_EQ(path_file_name("C:/Program Files/Editor/revit.exe"), "revit.exe");
  EXPECT_EQ(path_file_name("C:\\mixed/dir\\SketchUp.exe"), "SketchUp.exe");
  EXPECT_EQ(path_file_name("revit.exe"), "revit.exe");
  EXPECT_EQ(path_file_name("C:\\dir\\"), "");
  EXPECT_EQ(path_file_name("/usr/bin/"), "");
}

TEST(ElapsedTicks, StaysRightAcrossTheCounterWrappingAround) {
  EXPECT_EQ(elapsed_ticks(1000, 400), 600u);
  EXPECT_EQ(elapsed_ticks(100, 0xFFFFFF00u), 356u);
  EXPECT_EQ(elapsed_ticks(5, 5), 0u);
}

}  // namespace
}  // namespace vemra::os
