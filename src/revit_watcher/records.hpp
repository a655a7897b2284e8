#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "desktop/app.hpp"
#include "os/result.hpp"

namespace vemra::revit_watcher {

inline constexpr const char* DOC_CHANGED = "doc-changed";
inline constexpr const char* DOC_CLOSED = "doc-closed";
inline constexpr const char* IDLE_DETECTED = "idle-detected";

struct DocEvent {
  std::string event;
  std::string doc_title;
  std::optional<std::string> doc_path;
  std::string timestamp;
};

struct IdleEvent {
  std::string event;
  std::uint64_t idle_minutes = 0;
  std::string timestamp;
};

// The JSON objects of the records, members in declaration order.
void serialize_doc_event(const DocEvent& record, desktop::Json& out);
void serialize_idle_event(const IdleEvent& record, desktop::Json& out);

// UTC time as YYYY-MM-DDTHH:MM:SS.mmmZ, the milliseconds cut off, not rounded.
std::string utc_time_stamp(std::chrono::system_clock::time_point time);

// Sends one payload on one channel to every listener of the application.
using Emitter = std::function<Status(const std::string& channel, const desktop::Json& payload)>;

// Serialises the record now and sends it; a failed send is dropped.
void send_doc_event(const Emitter& emit, const DocEvent& record);
void send_idle_event(const Emitter& emit, const IdleEvent& record);

// The application's own emit_to_all as an Emitter.
Emitter app_emitter(desktop::AppHandle app);

}  // namespace vemra::revit_watcher
