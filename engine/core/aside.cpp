#include "engine/core/aside.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace bf {
namespace {

struct Aside {
  std::mutex lock;
  std::vector<std::thread> threads;
  std::atomic<bool> stop{false};

  void Finish() {
    stop.store(true);
    std::vector<std::thread> running;
    {
      std::lock_guard<std::mutex> hold(lock);
      running.swap(threads);
    }
    for (std::thread& t : running) t.join();
    stop.store(false);
  }
  // A thread still joinable at exit would end the program: wait for it instead.
  ~Aside() { Finish(); }
};

Aside& TheAside() {
  static Aside aside;
  return aside;
}

}  // namespace

void RunAside(std::vector<std::function<void()>> jobs) {
  if (jobs.empty()) return;
  Aside& aside = TheAside();
  std::lock_guard<std::mutex> hold(aside.lock);
  aside.threads.emplace_back([&aside, jobs = std::move(jobs)] {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);  // the game's frames come first
    for (const auto& job : jobs) {
      if (aside.stop.load()) return;
      job();
    }
  });
}

void FinishAside() { TheAside().Finish(); }

}  // namespace bf
