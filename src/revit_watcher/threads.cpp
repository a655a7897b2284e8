#include "revit_watcher/threads.hpp"

#include <cstdio>

#include "revit_watcher/activity_watcher.hpp"
#include "revit_watcher/event_endpoint.hpp"

namespace vemra::revit_watcher {

void revit_server(desktop::AppHandle app) {
  EventEndpoint endpoint(EndpointOptions{.emit = app_emitter(std::move(app))});
  if (auto bound = endpoint.bind(); !bound) {
    std::fprintf(stderr, "[revit_server] não deu pra escutar na porta %d: %s\n", REVIT_SERVER_PORT,
                 bound.error().message.c_str());
    return;
  }
  endpoint.serve();
}

void activity_watcher(desktop::AppHandle app) {
  ActivityWatcher watcher(system_watcher_environment(std::move(app)));
  watcher.run_forever();
}

}  // namespace vemra::revit_watcher
