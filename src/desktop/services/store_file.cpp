#include "desktop/services/store_file.hpp"

#include <chrono>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "desktop/bridge/bridge_protocol.hpp"
#include "os/atomic_file.hpp"
#include "os/file_read.hpp"
#include "os/json_nesting.hpp"
#include "os/utc_time.hpp"

namespace vemra::desktop::services {
namespace {

namespace fs = std::filesystem;

// "20260314T092653Z": a moment in a file name.
std::string utc_stamp() {
  const os::UtcTime t = os::utc_time(std::chrono::system_clock::now());
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02u%02u%02uZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

Result<fs::path> move_aside(const fs::path& path) {
  std::string base = path.filename().string() + ".corrupt-" + utc_stamp();
  std::error_code ec;
  for (int n = 0; n < 1000; ++n) {
    fs::path target = path.parent_path() / (n == 0 ? base : base + "-" + std::to_string(n));
    if (fs::exists(target, ec)) continue;
    fs::rename(path, target, ec);
    if (ec) return Error{"cannot move " + path.string() + " aside: " + ec.message()};
    Status synced = os::sync_folder(path.parent_path());
    if (!synced) return synced.error();
    return target;
  }
  return Error{"cannot find a free name to move " + path.string() + " aside"};
}

}  // namespace

Result<fs::path> store_file_path(const fs::path& data_dir, const std::string& name) {
  // One spelling per file, so that one file has one open store: no folder
  // parts, no "." or "..", no drive or stream separator of Windows.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos) {
    return Error{"the store name \"" + name +
                 "\" must be one file name in the data folder, without folders"};
  }
  // Opening a store removes stale temporary files of its saves: no store
  // may be named like one.
  if (os::is_temporary_file_name(name)) {
    return Error{"the store name \"" + name + "\" is the name of a save's temporary file"};
  }
  if (name.size() > os::MAX_REPLACED_FILE_NAME_BYTES) {
    return Error{"the store name \"" + name + "\" is longer than " +
                 std::to_string(os::MAX_REPLACED_FILE_NAME_BYTES) + " bytes"};
  }
  return data_dir / name;
}

Result<StoreFileRead> read_store_file(const fs::path& path) {
  // Closed before a move aside: Windows renames no file that is open.
  auto read = os::read_regular_file(path);
  if (!read) return read.error();
  if (!read.value()) return StoreFileRead{};
  const std::string& text = *read.value();
  // Nested deeper than a page may send, a document could not be parsed, copied
  // or saved again without running out of stack.
  const char* fault = "is not a JSON object";
  if (os::json_nests_too_deep(text, MAX_PAGE_MESSAGE_NESTING)) {
    fault = "nests arrays and objects deeper than a page may send";
  } else {
    Json document = Json::parse(text, nullptr, false);
    if (!document.is_discarded() && document.is_object())
      return StoreFileRead{std::move(document), {}};
  }
  auto moved = move_aside(path);
  if (!moved) return moved.error();
  std::fprintf(stderr, "[store] %s %s: moved aside to %s, the store opens empty\n",
               path.string().c_str(), fault, moved.value().string().c_str());
  return StoreFileRead{Json::object(), moved.value()};
}

std::string store_file_text(const Json& document) {
  // Compact: the size of an indented text grows with the square of its depth.
  return document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace vemra::desktop::services
