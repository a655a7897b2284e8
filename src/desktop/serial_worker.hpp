#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vemra::desktop {

// One background thread running its tasks one after another in the order
// they were posted (so two saves of one file land in order).
class SerialWorker {
 public:
  SerialWorker() = default;
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;
  // Finishes the queued tasks, then ends the thread.
  ~SerialWorker();

  void post(std::function<void()> task);
  // Waits until every task posted so far has run, or until `deadline`;
  // true when they all have.
  bool wait_idle(std::chrono::steady_clock::time_point deadline);

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vemra::desktop
