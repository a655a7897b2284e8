#include "revit_watcher/event_body.hpp"

#include "os/json_nesting.hpp"
#include "os/unicode_text.hpp"

namespace vemra::revit_watcher {
namespace {

using Sorted = nlohmann::json;  // objects in a std::map: ascending names, one member per name

desktop::Json to_ordered(const Sorted& value) {
  if (value.is_object()) {
    desktop::Json object = desktop::Json::object();
    for (const auto& [name, member] : value.items()) object[name] = to_ordered(member);
    return object;
  }
  if (value.is_array()) {
    desktop::Json array = desktop::Json::array();
    for (const auto& element : value) array.push_back(to_ordered(element));
    return array;
  }
  switch (value.type()) {
    case Sorted::value_t::string:
      return value.get_ref<const std::string&>();
    case Sorted::value_t::boolean:
      return value.get<bool>();
    case Sorted::value_t::number_integer:
      return value.get<std::int64_t>();
    case Sorted::value_t::number_unsigned:
      return value.get<std::uint64_t>();
    case Sorted::value_t::number_float:
      return value.get<double>();
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<desktop::Json> parse_event_body(std::string_view body) {
  if (!os::is_valid_utf8(body)) return std::nullopt;
  // The reader would skip a byte-order mark; a body must not start with one.
  if (body.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  // The reader takes a NUL byte for the end of the text; JSON has no place for one.
  if (body.find('\0') != std::string_view::npos) return std::nullopt;
  if (os::json_nests_too_deep(body, MAX_JSON_NESTING)) return std::nullopt;
  try {
    Sorted value = Sorted::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return to_ordered(value);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace vemra::revit_watcher
