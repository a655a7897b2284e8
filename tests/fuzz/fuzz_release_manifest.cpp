// The release manifest as a server may send it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "update/manifest.hpp"

using namespace vemra::desktop::update;
using nlohmann::json;

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool same(const Manifest& a, const Manifest& b) {
  if (a.version != b.version || a.notes != b.notes || a.pub_date != b.pub_date) return false;
  if (a.platforms.size() != b.platforms.size()) return false;
  for (const auto& [name, entry] : a.platforms) {
    auto it = b.platforms.find(name);
    if (it == b.platforms.end() || it->second.url != entry.url ||
        it->second.signature != entry.signature) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto manifest = parse_manifest(text);
  if (!manifest) {
    check(manifest.error().message.starts_with("release manifest: "));
    return 0;
  }
  const Manifest& read = manifest.value();

  // Each value is the document's own: nothing invented, nothing dropped.
  const json document = json::parse(text);
  check(document.at("version").get<std::string>() == read.version);
  check(document.at("platforms").size() == read.platforms.size());

  // Written out again, it reads back the same.
  json written = {{"version", read.version}, {"notes", read.notes}, {"pub_date", read.pub_date}};
  written["platforms"] = json::object();
  for (const auto& [name, entry] : read.platforms) {
    written["platforms"][name] = {{"url", entry.url}, {"signature", entry.signature}};
    const auto found = platform_entry(read, name);
    check(found.ok() && found.value().url == entry.url);
  }
  const auto again = parse_manifest(written.dump());
  check(again.ok() && same(again.value(), read));
  check(!platform_entry(read, std::string(text.substr(0, 8)) + "\xff").ok());
  return 0;
}
