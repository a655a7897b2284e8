#include "os/thread.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

namespace vemra::os {
namespace {

struct ThreadStart {
  std::string name;
  const std::function<void()>* body;
};

void* thread_main(void* arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  // The kernel keeps at most 15 characters of a thread name.
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  (*start->body)();
  return nullptr;
}

}  // namespace

Status spawn_named_thread_and_join(const std::string& name, std::size_t stack_bytes,
                                   const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  ThreadStart start{name, &body};
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, &start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return Error{std::string(std::strerror(rc)) + " (os error " + std::to_string(rc) + ")"};
  }
  pthread_join(thread, nullptr);
  return {};
}

std::string current_thread_name() {
  if (getpid() == gettid()) return "main";
  char name[32] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') {
    return "<unnamed>";
  }
  return name;
}

}  // namespace vemra::os
