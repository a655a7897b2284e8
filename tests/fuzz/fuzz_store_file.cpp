// A store file as the disk may hold it: it opens as an object, and a file
// that cannot open is moved aside byte for byte, never changed or deleted.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "desktop/bridge/bridge_protocol.hpp"
#include "desktop/services/store_file.hpp"
#include "os/json_nesting.hpp"

using namespace vemra::desktop;
namespace fs = std::filesystem;

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const fs::path& folder() {
  static const fs::path path = [] {
    fs::path made = fs::temp_directory_path() / ("fuzz-store-" + std::to_string(getpid()));
    fs::remove_all(made);
    fs::create_directories(made);
    return made;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const fs::path file = folder() / "session.dat";
  std::ofstream(file, std::ios::binary).write(input.data(), static_cast<std::streamsize>(size));

  const auto read = services::read_store_file(file);
  check(read.ok());
  const Json& document = read.value().document;
  check(document.is_object());
  // What opens can go to the page and be saved.
  check(!vemra::os::json_nests_too_deep(document.dump(), MAX_PAGE_MESSAGE_NESTING));
  const Json saved = Json::parse(services::store_file_text(document), nullptr, false);
  check(saved == document);

  if (const auto& moved = read.value().moved_aside) {
    check(!fs::exists(file));
    check(moved->parent_path() == folder());
    check(moved->filename().string().starts_with("session.dat.corrupt-"));
    check(contents(*moved) == input);
    const Json parsed = Json::parse(input, nullptr, false);
    check(parsed.is_discarded() || !parsed.is_object() ||
          vemra::os::json_nests_too_deep(input, MAX_PAGE_MESSAGE_NESTING));
  } else {
    check(contents(file) == input);
    check(Json::parse(input) == document);
  }
  fs::remove_all(folder());
  fs::create_directories(folder());
  return 0;
}
