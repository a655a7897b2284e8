#pragma once

#include <string>
#include <string_view>

namespace vemra::desktop {

// The page functions the native side calls with one JSON text each: the
// answer to a command, and an event for one of the page's listeners.
const std::string& page_answer_function();
const std::string& page_event_function();

// The script the shell adds to every page at document start, made from
// frontend/shell/pageScript.js: the command bridge (a global of the page),
// the drag regions, the page's notification object and the URL opener's link
// handler. `message_channel` is the backend's script expression for the
// object whose postMessage(text) hands one text to the native side; where it
// gives nothing (a page the backend does not connect), the script does
// nothing. `key` is the window's secret: the native side takes only messages
// that carry it.
std::string shell_page_script(std::string_view message_channel, const std::string& key);

}  // namespace vemra::desktop
