#include "desktop/call_args.hpp"

namespace vemra::desktop {
namespace {

const Json* find_arg(CommandCall& call, const std::string& key) {
  const Json& args = call.args();
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::uint64_t> required_unsigned(CommandCall& call, const std::string& key) {
  const Json* value = find_arg(call, key);
  if (value == nullptr) {
    call.reject_missing_argument(key);
    return std::nullopt;
  }
  if (!value->is_number_unsigned() &&
      !(value->is_number_integer() && value->get<std::int64_t>() >= 0)) {
    call.reject_argument_type(key, *value, "an unsigned integer");
    return std::nullopt;
  }
  return value->get<std::uint64_t>();
}

std::optional<std::int64_t> required_integer(CommandCall& call, const std::string& key) {
  const Json* value = find_arg(call, key);
  if (value == nullptr) {
    call.reject_missing_argument(key);
    return std::nullopt;
  }
  if (!value->is_number_integer()) {
    call.reject_argument_type(key, *value, "an integer");
    return std::nullopt;
  }
  return value->get<std::int64_t>();
}

std::optional<Json> required_value(CommandCall& call, const std::string& key) {
  const Json* value = find_arg(call, key);
  if (value == nullptr) {
    call.reject_missing_argument(key);
    return std::nullopt;
  }
  return *value;
}

std::optional<Json> required_array(CommandCall& call, const std::string& key) {
  const Json* value = find_arg(call, key);
  if (value == nullptr) {
    call.reject_missing_argument(key);
    return std::nullopt;
  }
  if (!value->is_array()) {
    call.reject_argument_type(key, *value, "an array");
    return std::nullopt;
  }
  return *value;
}

}  // namespace vemra::desktop
