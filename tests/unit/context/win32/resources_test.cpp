// Reads the executable's own Windows resources back through the Windows API.
#include <windows.h>
// After windows.h, which it needs.
#include <winver.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/build_settings.hpp"
#include "support/row_name.hpp"

namespace {

std::vector<BYTE> own_version_info() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &handle);
  std::vector<BYTE> data(size);
  if (size == 0 || !GetFileVersionInfoW(path, 0, size, data.data())) data.clear();
  return data;
}

std::wstring version_string(std::vector<BYTE>& data, const wchar_t* name) {
  std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
  wchar_t* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) {
    return L"<missing>";
  }
  return std::wstring(value, length > 0 ? length - 1 : 0);
}

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

namespace build = vemra::context::build_settings;

// The build's version, VEMRA_VERSION, as wide text.
std::wstring build_version() {
  const std::string text = build::version;
  return std::wstring(text.begin(), text.end());
}

struct VersionStringCase {
  const char* name;
  const wchar_t* field;
  std::wstring value;
};

class VersionString : public ::testing::TestWithParam<VersionStringCase> {};

TEST_P(VersionString, NamesTheProductAndTheBuildsVersion) {
  const VersionStringCase& c = GetParam();
  auto data = own_version_info();
  ASSERT_FALSE(data.empty()) << "no version resource";
  EXPECT_EQ(version_string(data, c.field), c.value) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    WindowsResources, VersionString,
    ::testing::Values(VersionStringCase{"ProductName", L"ProductName", L"Vemra Tandem"},
                      VersionStringCase{"FileDescription", L"FileDescription", L"Vemra Tandem"},
                      VersionStringCase{"CompanyName", L"CompanyName", L"vemra"},
                      VersionStringCase{"FileVersion", L"FileVersion", build_version()},
                      VersionStringCase{"ProductVersion", L"ProductVersion", build_version()}),
    vemra::testing::RowName{});

TEST(WindowsResources, FixedVersionResourceHoldsTheBuildsVersion) {
  auto data = own_version_info();
  ASSERT_FALSE(data.empty()) << "no version resource";

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const DWORD high = MAKELONG(build::version_minor, build::version_major);
  const DWORD low = MAKELONG(0, build::version_patch);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
}

TEST(WindowsResources, IconComesInFourSizes) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(found, nullptr);
  auto* header = static_cast<const GroupIconHeader*>(LockResource(LoadResource(nullptr, found)));
  ASSERT_NE(header, nullptr);
  auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);
  std::vector<int> sizes;
  for (WORD i = 0; i < header->count; ++i)
    sizes.push_back(entries[i].width == 0 ? 256 : entries[i].width);
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 128, 256}));
  HICON icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  EXPECT_NE(icon, nullptr);
  if (icon != nullptr) DestroyIcon(icon);
}

TEST(WindowsResources, ManifestAsksForCommonControlsSix) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  auto* text = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  std::string manifest(text, SizeofResource(nullptr, found));
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
}

// A setting of the process's manifest as the system's loader read it.
std::wstring manifest_setting(const wchar_t* schema, const wchar_t* name) {
  wchar_t value[64] = {};
  SIZE_T written = 0;
  if (!QueryActCtxSettingsW(0, nullptr, schema, name, value, 64, &written)) return L"<missing>";
  return value;
}

TEST(WindowsResources, ManifestDeclaresPerMonitorDpiAwareness) {
  // Per-monitor (v2) where the system knows it, per-monitor on Windows 8.1.
  EXPECT_EQ(
      manifest_setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
      L"PerMonitorV2");
  EXPECT_EQ(manifest_setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
            L"true/pm");
}

}  // namespace
