// Texts put into the fixed fields of the notification-area icon.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "os/win32/wide_text.hpp"

namespace vemra::os::win32 {
namespace {

// U+1F600, two UTF-16 units.
const std::wstring kPair = L"\U0001F600";

template <std::size_t N>
std::wstring cut_into(const std::wstring& text, wchar_t (&field)[N]) {
  std::fill(std::begin(field), std::end(field), L'#');
  copy_cut(text, field);
  return field;
}

TEST(WideText, NoticeTextsAreCutToTheShellsFieldsWithoutSplittingAPair) {
  NOTIFYICONDATAW data{};
  static_assert(std::size(data.szInfoTitle) == 64 && std::size(data.szInfo) == 256);
  struct Case {
    const char* what;
    bool title;  // szInfoTitle, else szInfo
    std::wstring text;
    std::wstring kept;
  } cases[] = {
      {"empty", true, L"", L""},
      {"short title", true, L"Apontamento pausado", L"Apontamento pausado"},
      {"title that just fits", true, std::wstring(63, L'a'), std::wstring(63, L'a')},
      {"title one unit over", true, std::wstring(64, L'a'), std::wstring(63, L'a')},
      {"pair that ends at the limit", true, std::wstring(61, L'a') + kPair,
       std::wstring(61, L'a') + kPair},
      {"pair across the limit", true, std::wstring(62, L'a') + kPair, std::wstring(62, L'a')},
      {"body that just fits", false, std::wstring(255, L'b'), std::wstring(255, L'b')},
      {"body far over", false, std::wstring(1000, L'b'), std::wstring(255, L'b')},
      {"pair across the body's limit", false, std::wstring(254, L'b') + kPair + L"c",
       std::wstring(254, L'b')},
      {"body of pairs only", false,
       [] {
         std::wstring pairs;
         for (int i = 0; i < 200; ++i) pairs += kPair;
         return pairs;
       }(),
       [] {
         std::wstring pairs;
         for (int i = 0; i < 127; ++i) pairs += kPair;
         return pairs;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring kept =
        c.title ? cut_into(c.text, data.szInfoTitle) : cut_into(c.text, data.szInfo);
    EXPECT_EQ(kept, c.kept);
  }
}

}  // namespace
}  // namespace vemra::os::win32
