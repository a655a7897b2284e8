#include "desktop/call_args.hpp"

namespace vemra::desktop {
namespace {

const Json* find_arg(CommandCall& call, const std::string& key) {
  const Json& args = call.args();
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

void reject_missing(CommandCall& call, const std::string& key) {
  call.reject(invalid_argument_text(call.command(), key,
                                    "command " + call.command() + " missing required key " + key));
}

void reject_type(CommandCall& call, const std::string& key, const Json& value,
                 const char* expected) {
  call.reject(invalid_argument_text(
      call.command(), key,
      std::string("invalid type: ") + value.type_name() + ", expected " + expected));
}

}  // namespace

std::optional<std::uint64_t> required_unsigned(CommandCall& call, const std::string& key) {
  const Json* value = find_arg(call, key);
  if (value == nullptr) {
    reject_missing(call, key);
    return std::nullopt;
  }
  if (!value->is_number_unsigned() &&
      !(value->is_number_integer() && value->get<std::int64_t>() >= 0)) {
    reject_type(call, key, *value, "an unsigned integer");
    return std::nullopt;
  }
  return value->get<std::uint64_t>();
}

std::optional<std::int64_t> required_integer(CommandCall& call, const std::string& key) {
  const Json* value = find_arg(call, key);
  if (value == nullptr) {
    reject_missing(call, key);
    return std::nullopt;
  }
  if (!value->is_number_integer()) {
    reject_type(call, key, *value, "an integer");
    return std::nullopt;
  }
  return value->get<std::int64_t>();
}

std::optional<Json> required_value(CommandCall& call, const std::string& key) {
  const Json* value = find_arg(call, key);
  if (value == nullptr) {
    reject_missing(call, key);
    return std::nullopt;
  }
  return *value;
}

std::optional<Json> required_array(CommandCall& call, const std::string& key) {
  const Json* value = find_arg(call, key);
  if (value == nullptr) {
    reject_missing(call, key);
    return std::nullopt;
  }
  if (!value->is_array()) {
    reject_type(call, key, *value, "an array");
    return std::nullopt;
  }
  return *value;
}

}  // namespace vemra::desktop
