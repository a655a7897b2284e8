#include <gtest/gtest.h>

#include "os/credential_store.hpp"

namespace vemra::os {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Utf16le, EncodesUtf8TextAsLittleEndianUnitsWithSurrogatePairs) {
  const std::pair<std::string, Bytes> cases[] = {
      {"", {}},
      {"A", {0x41, 0x00}},
      {"\xC3\xA7", {0xE7, 0x00}},                      // ç
      {"\xE2\x82\xAC", {0xAC, 0x20}},                  // €
      {"\xF0\x9F\x8F\x97", {0x3C, 0xD8, 0xD7, 0xDF}},  // U+1F3D7
      {"\xF4\x8F\xBF\xBF", {0xFF, 0xDB, 0xFF, 0xDF}},  // U+10FFFF
      {std::string("a\0b", 3), {0x61, 0x00, 0x00, 0x00, 0x62, 0x00}},
  };
  for (const auto& [text, bytes] : cases) {
    EXPECT_EQ(utf8_to_utf16le(text), bytes);
    EXPECT_EQ(utf16le_to_utf8(bytes), text);
  }
}

TEST(Utf16le, RefusesTextThatIsNotValidUtf8) {
  for (const char* text : {"\xC3", "\xE2\x82", "\xF0\x9F\x8F", "\x80", "\xC0\xAF", "\xE0\x80\xAF",
                           "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "\xC3\x28"}) {
    EXPECT_EQ(utf8_to_utf16le(text), std::nullopt) << testing::PrintToString(text);
  }
}

TEST(Utf16le, RefusesBlobsOfOddLengthOrWithUnpairedSurrogates) {
  for (const Bytes& bytes :
       {Bytes{0x41}, Bytes{0x41, 0x00, 0x42}, Bytes{0x3C, 0xD8}, Bytes{0xD7, 0xDF},
        Bytes{0x3C, 0xD8, 0x41, 0x00}, Bytes{0x3C, 0xD8, 0x3C, 0xD8}}) {
    EXPECT_EQ(utf16le_to_utf8(bytes), std::nullopt) << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace vemra::os
