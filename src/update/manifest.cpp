/*
 * Turns release manifest text into a Manifest with nlohmann::json's non-throwing parse. The three
 * top-level text fields are read first in a fixed order, then a url and signature for every
 * platform. Each check returns at its first failure, with a message naming the key and, inside
 * platforms, the platform.
 */
#include "update/manifest.hpp"

#include <nlohmann/json.hpp>

namespace vemra::desktop::update {
namespace {

using nlohmann::json;

// Absent and null are treated alike: an empty text when the key is optional, an error when it is
// required. `where` prefixes the key, as in platform "linux-x86_64": "url" is missing.
Result<std::string> text_member(const json& object, const char* key, const std::string& where,
                                bool required) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    if (!required) return std::string();
    return Error{"release manifest: " + where + "\"" + key + "\" is missing"};
  }
  if (!it->is_string()) {
    return Error{"release manifest: " + where + "\"" + key + "\" is not a text"};
  }
  return it->get<std::string>();
}

}  // namespace

Result<Manifest> parse_manifest(std::string_view text) {
  // With exceptions turned off, malformed text yields a discarded value instead of throwing.
  json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return Error{"release manifest: not a JSON document"};
  if (!document.is_object()) return Error{"release manifest: not a JSON object"};

  Manifest manifest;
  struct Field {
    const char* key;
    std::string* target;
    bool required;
  };
  // Each row binds a key to the member it fills, so version is checked before notes and pub_date.
  for (const Field& field :
       {Field{"version", &manifest.version, true}, Field{"notes", &manifest.notes, false},
        Field{"pub_date", &manifest.pub_date, false}}) {
    auto value = text_member(document, field.key, "", field.required);
    if (!value) return value.error();
    *field.target = std::move(value.value());
  }

  auto platforms = document.find("platforms");
  if (platforms == document.end()) return Error{"release manifest: \"platforms\" is missing"};
  if (!platforms->is_object()) return Error{"release manifest: \"platforms\" is not an object"};
  for (const auto& [name, entry] : platforms->items()) {
    const std::string where = "platform \"" + name + "\": ";
    // Every platform entry must be an object with both members; one bad entry fails the whole
    // manifest.
    if (!entry.is_object()) return Error{"release manifest: " + where + "not an object"};
    auto url = text_member(entry, "url", where, true);
    if (!url) return url.error();
    auto signature = text_member(entry, "signature", where, true);
    if (!signature) return signature.error();
    manifest.platforms.emplace(name, PlatformEntry{url.value(), signature.value()});
  }
  return manifest;
}

Result<PlatformEntry> platform_entry(const Manifest& manifest, const std::string& platform) {
  auto it = manifest.platforms.find(platform);
  if (it == manifest.platforms.end()) {
    return Error{"release manifest: no package for the platform " + platform};
  }
  return it->second;
}

}  // namespace vemra::desktop::update
