// Update packages: each input is unpacked into a fresh folder three levels
// inside a sandbox. Nothing may appear beside the folder or above it, and no
// link inside may lead out of it. An input that starts as gzip does is taken
// as the archive itself, any other is the tar stream, compressed here.
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "update/package_unpack.hpp"

using namespace vemra::desktop::update;
namespace fs = std::filesystem;

namespace {

constexpr UnpackLimits kLimits{.bytes = 1 << 20, .entries = 64};

void check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Sandbox {
  fs::path top;    // holds only "a" and the sentinel file
  fs::path inner;  // top/a/b/c: holds only the archive and the destination
  fs::path archive;
  fs::path destination;
};

const Sandbox& sandbox() {
  static const Sandbox box = [] {
    Sandbox made;
    made.top = fs::temp_directory_path() / ("fuzz-unpack-" + std::to_string(getpid()));
    fs::remove_all(made.top);
    made.inner = made.top / "a" / "b" / "c";
    fs::create_directories(made.inner);
    std::ofstream(made.top / "sentinel") << "untouched";
    made.archive = made.inner / "package.tar.gz";
    made.destination = made.inner / "out";
    return made;
  }();
  return box;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

bool inside(const fs::path& path, const fs::path& folder) {
  const auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

void write_archive(const std::uint8_t* data, std::size_t size, const fs::path& path) {
  if (size >= 2 && data[0] == 0x1f && data[1] == 0x8b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return;
  }
  gzFile out = gzopen(path.c_str(), "wb1");
  check(out != nullptr);
  if (size > 0) check(gzwrite(out, data, static_cast<unsigned>(size)) == static_cast<int>(size));
  check(gzclose(out) == Z_OK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Sandbox& box = sandbox();
  write_archive(data, size, box.archive);
  const bool unpacked = unpack_tar_gz(box.archive, box.destination, kLimits).ok();

  // Nothing was written beside the folder or above it.
  check(names_in(box.top) == std::set<std::string>{"a", "sentinel"});
  check(names_in(box.top / "a") == std::set<std::string>{"b"});
  check(names_in(box.top / "a" / "b") == std::set<std::string>{"c"});
  check(names_in(box.inner) == std::set<std::string>{"out", "package.tar.gz"});
  std::ifstream sentinel(box.top / "sentinel");
  check(std::string(std::istreambuf_iterator<char>(sentinel), {}) == "untouched");

  const fs::path root = fs::canonical(box.destination);
  std::uintmax_t written = 0;
  std::uintmax_t entries = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const auto type = it->symlink_status().type();
    // Folders may come without entries of their own, on the way to a file.
    if (type != fs::file_type::directory) ++entries;
    check(type == fs::file_type::regular || type == fs::file_type::directory ||
          type == fs::file_type::symlink);
    if (type == fs::file_type::regular) written += it->file_size();
    if (type != fs::file_type::symlink) continue;
    // A link leads inside, read as written and as the system follows it.
    const fs::path target = fs::read_symlink(it->path());
    check(target.is_relative());
    check(inside((it->path().parent_path() / target).lexically_normal(), root));
    std::error_code ec;
    const fs::path followed = fs::weakly_canonical(it->path(), ec);
    if (!ec) check(inside(followed, root));
  }
  if (unpacked) check(written <= kLimits.bytes && entries <= kLimits.entries);
  fs::remove_all(box.destination);
  return 0;
}
