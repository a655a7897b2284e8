// Texts put into the fixed fields of the notification-area icon.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "os/win32/wide_text.hpp"
#include "support/row_name.hpp"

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

struct CutCase {
  const char* name;
  bool title;  // szInfoTitle, else szInfo
  std::wstring text;
  std::wstring kept;
};

// `count` copies of the pair.
std::wstring pairs(int count) {
  std::wstring text;
  for (int i = 0; i < count; ++i) text += kPair;
  return text;
}

class NoticeText : public ::testing::TestWithParam<CutCase> {};

TEST_P(NoticeText, IsCutToTheShellsFieldWithoutSplittingAPair) {
  const CutCase& c = GetParam();
  NOTIFYICONDATAW data{};
  static_assert(std::size(data.szInfoTitle) == 64 && std::size(data.szInfo) == 256);
  const std::wstring kept =
      c.title ? cut_into(c.text, data.szInfoTitle) : cut_into(c.text, data.szInfo);
  EXPECT_EQ(kept, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    WideText, NoticeText,
    ::testing::Values(
        CutCase{"empty", true, L"", L""},
        CutCase{"short title", true, L"Apontamento pausado", L"Apontamento pausado"},
        CutCase{"title that just fits", true, std::wstring(63, L'a'), std::wstring(63, L'a')},
        CutCase{"title one unit over", true, std::wstring(64, L'a'), std::wstring(63, L'a')},
        CutCase{"pair that ends at the limit", true, std::wstring(61, L'a') + kPair,
                std::wstring(61, L'a') + kPair},
        CutCase{"pair across the limit", true, std::wstring(62, L'a') + kPair,
                std::wstring(62, L'a')},
        CutCase{"body that just fits", false, std::wstring(255, L'b'), std::wstring(255, L'b')},
        CutCase{"body far over", false, std::wstring(1000, L'b'), std::wstring(255, L'b')},
        CutCase{"pair across the body's limit", false, std::wstring(254, L'b') + kPair + L"c",
                std::wstring(254, L'b')},
        CutCase{"body of pairs only", false, pairs(200), pairs(127)}),
    vemra::testing::RowName{});

}  // namespace
}  // namespace vemra::os::win32
