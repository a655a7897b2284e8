#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "desktop/command.hpp"

namespace vemra::desktop {

// The arguments a command reads before its handler runs: `arg<T>("key")` must
// be there, `optional_arg<T>("key")` may be absent or null.
template <class T>
struct RequiredArg {
  std::string key;
  using Value = T;
};
template <class T>
struct OptionalArg {
  std::string key;
  using Value = std::optional<T>;
};
template <class T>
RequiredArg<T> arg(std::string key) {
  return {std::move(key)};
}
template <class T>
OptionalArg<T> optional_arg(std::string key) {
  return {std::move(key)};
}

// A group of commands by name, each declared once with its handler and the
// arguments it takes, read in their order: the first one missing or of the
// wrong type rejects the call and the handler does not run.
class CommandTable {
 public:
  struct Entry {
    std::string name;
    std::function<void(CommandCall& call)> run;
  };

  CommandTable(std::initializer_list<Entry> entries) : entries_(entries) {}

  bool has(const std::string& name) const {
    for (const auto& entry : entries_) {
      if (entry.name == name) return true;
    }
    return false;
  }

  // Runs the command of that name; false when the table has none.
  bool run(const std::string& name, CommandCall& call) const {
    for (const auto& entry : entries_) {
      if (entry.name == name) {
        entry.run(call);
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<Entry> entries_;
};

namespace command_table_detail {

template <class T>
std::optional<T> read(CommandCall& call, const RequiredArg<T>& a) {
  return call.required<T>(a.key);
}
template <class T>
std::optional<std::optional<T>> read(CommandCall& call, const OptionalArg<T>& a) {
  return call.optional<T>(a.key);
}

template <class Handler, class Values>
void run_with(const Handler& handler, CommandCall& call, Values&& values) {
  std::apply([&](auto&&... value) { handler(call, std::forward<decltype(value)>(value)...); },
             std::forward<Values>(values));
}

template <class Handler, class Values, class First, class... Rest>
void run_with(const Handler& handler, CommandCall& call, Values&& values, const First& first,
              const Rest&... rest) {
  auto value = read(call, first);
  if (!value) return;  // the call is rejected
  run_with(handler, call,
           std::tuple_cat(std::forward<Values>(values), std::make_tuple(std::move(*value))),
           rest...);
}

}  // namespace command_table_detail

// A table entry: `handler(call, values...)` runs once every argument is read.
template <class Handler, class... Args>
CommandTable::Entry command(std::string name, Handler handler, Args... args) {
  return {std::move(name), [handler = std::move(handler), args...](CommandCall& call) {
            command_table_detail::run_with(handler, call, std::tuple<>{}, args...);
          }};
}

}  // namespace vemra::desktop
