#pragma once

// GLib's objects and errors held by an owner, for the Linux code of every
// layer: g_autoptr in a scope where the library declares a cleanup, GObjectPtr
// for a member or where it does not, and one way from a GError to an Error.

#include <glib-object.h>

#include <memory>
#include <string>

#include "os/result.hpp"

namespace vemra::os {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// One reference to a GObject: a member's, or one of a type without a
// g_autoptr cleanup.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// What GLib reported in `error`, or `otherwise` when it reported nothing; the
// error stays its owner's (a g_autoptr(GError)).
inline Error error_from_glib(const GError* error, std::string otherwise) {
  return Error{error != nullptr ? std::string(error->message) : std::move(otherwise)};
}

}  // namespace vemra::os
