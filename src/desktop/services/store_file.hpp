#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "desktop/app.hpp"
#include "os/result.hpp"

namespace vemra::desktop::services {

// The file of a store name inside the data folder. The name is one plain
// file name (no folder parts, separators, "." or ".."), short enough for the
// temporary file of a save and not named like one.
Result<std::filesystem::path> store_file_path(const std::filesystem::path& data_dir,
                                              const std::string& name);

struct StoreFileRead {
  Json document = Json::object();
  // Where a document that could not be parsed was moved to.
  std::optional<std::filesystem::path> moved_aside;
};

// Reads a store file: a missing file is an empty store; a file that is not a
// JSON object, or nests arrays and objects as deep as a page message may not,
// is moved aside under a new name (one line on standard error says where) and
// the store opens empty. A link in the file's place is an error, never
// followed nor moved.
Result<StoreFileRead> read_store_file(const std::filesystem::path& path);

// The text a store document is saved as: compact JSON and a line break.
std::string store_file_text(const Json& document);

}  // namespace vemra::desktop::services
