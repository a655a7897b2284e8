#include <gtest/gtest.h>

#include "os/text_encoding.hpp"
#include "support/row_name.hpp"

namespace vemra::os {
namespace {

using Bytes = std::vector<std::uint8_t>;
using vemra::testing::RowName;

struct EncodingCase {
  const char* name;
  std::string text;
  Bytes bytes;
};

class Utf16leEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Utf16leEncoding, EncodesUtf8TextAsLittleEndianUnitsWithSurrogatePairs) {
  const EncodingCase& c = GetParam();
  EXPECT_EQ(utf8_to_utf16le(c.text), c.bytes);
  EXPECT_EQ(utf16le_to_utf8(c.bytes), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Utf16le, Utf16leEncoding,
    ::testing::Values(
        EncodingCase{"empty", "", {}}, EncodingCase{"ascii", "A", {0x41, 0x00}},
        EncodingCase{"c cedilla", "\xC3\xA7", {0xE7, 0x00}},
        EncodingCase{"euro sign", "\xE2\x82\xAC", {0xAC, 0x20}},
        EncodingCase{"outside the basic plane", "\xF0\x9F\x8F\x97", {0x3C, 0xD8, 0xD7, 0xDF}},
        EncodingCase{"last code point", "\xF4\x8F\xBF\xBF", {0xFF, 0xDB, 0xFF, 0xDF}},
        EncodingCase{"embedded nul", std::string("a\0b", 3), {0x61, 0x00, 0x00, 0x00, 0x62, 0x00}}),
    RowName{});

struct InvalidTextCase {
  const char* name;
  const char* text;
};

class Utf16leInvalidText : public ::testing::TestWithParam<InvalidTextCase> {};

TEST_P(Utf16leInvalidText, RefusesTextThatIsNotValidUtf8) {
  const char* text = GetParam().text;
  EXPECT_EQ(utf8_to_utf16le(text), std::nullopt) << ::testing::PrintToString(text);
}

INSTANTIATE_TEST_SUITE_P(Utf16le, Utf16leInvalidText,
                         ::testing::Values(InvalidTextCase{"cut two byte", "\xC3"},
                                           InvalidTextCase{"cut three byte", "\xE2\x82"},
                                           InvalidTextCase{"cut four byte", "\xF0\x9F\x8F"},
                                           InvalidTextCase{"lone continuation", "\x80"},
                                           InvalidTextCase{"overlong two byte", "\xC0\xAF"},
                                           InvalidTextCase{"overlong three byte", "\xE0\x80\xAF"},
                                           InvalidTextCase{"encoded surrogate", "\xED\xA0\x80"},
                                           InvalidTextCase{"above last code point",
                                                           "\xF4\x90\x80\x80"},
                                           InvalidTextCase{"byte ff", "\xFF"},
                                           InvalidTextCase{"lead then ascii", "\xC3\x28"}),
                         RowName{});

struct InvalidBlobCase {
  const char* name;
  Bytes bytes;
};

class Utf16leInvalidBlob : public ::testing::TestWithParam<InvalidBlobCase> {};

TEST_P(Utf16leInvalidBlob, RefusesBlobsOfOddLengthOrWithUnpairedSurrogates) {
  const Bytes& bytes = GetParam().bytes;
  EXPECT_EQ(utf16le_to_utf8(bytes), std::nullopt) << ::testing::PrintToString(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Utf16le, Utf16leInvalidBlob,
    ::testing::Values(InvalidBlobCase{"one byte", Bytes{0x41}},
                      InvalidBlobCase{"three bytes", Bytes{0x41, 0x00, 0x42}},
                      InvalidBlobCase{"high surrogate alone", Bytes{0x3C, 0xD8}},
                      InvalidBlobCase{"low surrogate alone", Bytes{0xD7, 0xDF}},
                      InvalidBlobCase{"high surrogate before a letter",
                                      Bytes{0x3C, 0xD8, 0x41, 0x00}},
                      InvalidBlobCase{"two high surrogates", Bytes{0x3C, 0xD8, 0x3C, 0xD8}}),
    RowName{});

struct LossyCase {
  const char* name;
  std::u16string units;
  std::string expected;
};

class Utf16Lossy : public ::testing::TestWithParam<LossyCase> {};

TEST_P(Utf16Lossy, UnpairedSurrogatesBecomeReplacementCharacters) {
  const LossyCase& c = GetParam();
  EXPECT_EQ(utf16_to_utf8_lossy(c.units), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Utf16, Utf16Lossy,
    ::testing::Values(LossyCase{"plain", u"Casa.rvt", "Casa.rvt"},
                      LossyCase{"accents", u"Início", "Início"},
                      LossyCase{"a pair", u"\xD83D\xDE00", "\U0001F600"},
                      LossyCase{"high surrogate alone at the end", u"a\xD83D", "a\uFFFD"},
                      LossyCase{"high surrogate before a letter", u"\xD83Dx", "\uFFFDx"},
                      LossyCase{"low surrogate alone", u"\xDE00z", "\uFFFDz"},
                      LossyCase{"two highs then a low", u"\xD83D\xD83D\xDE00", "\uFFFD\U0001F600"},
                      LossyCase{"embedded nul is kept", std::u16string(u"a\0b", 3),
                                std::string("a\0b", 3)}),
    RowName{});

TEST(Utf16, FixedFieldsEndAtTheirFirstNulOrTheirCapacity) {
  char16_t field[4] = {u'a', u'b', 0, u'c'};
  EXPECT_EQ(length_up_to_nul(field, 4), 2u);
  char16_t full[3] = {u'a', u'b', u'c'};
  EXPECT_EQ(length_up_to_nul(full, 3), 3u);
}

}  // namespace
}  // namespace vemra::os
