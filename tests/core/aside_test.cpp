#include "engine/core/aside.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace bf {
namespace {

struct Log {
  std::mutex lock;
  std::vector<int> ran;
  std::vector<int> Copy() {
    std::lock_guard<std::mutex> hold(lock);
    return ran;
  }
};

// Finishing lets no job run on afterwards: what ran is a whole prefix, in order, and stays so.
TEST(Aside, FinishWaitsForTheRunningJobAndSkipsTheRest) {
  Log log;
  std::vector<std::function<void()>> jobs;
  for (int i = 0; i < 40; ++i)
    jobs.push_back([&log, i] {
      usleep(1000);
      std::lock_guard<std::mutex> hold(log.lock);
      log.ran.push_back(i);
    });
  RunAside(std::move(jobs));
  FinishAside();
  const std::vector<int> ran = log.Copy();
  for (size_t i = 0; i < ran.size(); ++i) EXPECT_EQ(ran[i], static_cast<int>(i));
  usleep(20000);
  EXPECT_EQ(log.Copy(), ran);

  // Work given after a finish runs again.
  Log later;
  RunAside({[&later] {
    std::lock_guard<std::mutex> hold(later.lock);
    later.ran.push_back(7);
  }});
  for (int n = 0; n < 2000 && later.Copy().empty(); ++n) usleep(2000);
  EXPECT_EQ(later.Copy(), std::vector<int>{7});
  FinishAside();
}

}  // namespace
}  // namespace bf
