// A stand-in installer (version 0.4.3 in its resources): writes the
// arguments it was started with, one a line in UTF-8, to the file beside
// itself named like it with ".args" added, then ends.
// Usage: recording_installer.exe [ARGUMENT...]
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "os/win32/wide_text.hpp"

int wmain(int argc, wchar_t** argv) {
  std::wstring record = std::wstring(argv[0]) + L".args";
  std::ofstream out(std::filesystem::path(record + L".part"), std::ios::binary);
  for (int i = 1; i < argc; ++i) out << vemra::os::win32::narrow(argv[i]) << "\n";
  out.close();
  // Whole or not at all for the test that waits for it.
  return MoveFileExW((record + L".part").c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0
                                                                                             : 1;
}
