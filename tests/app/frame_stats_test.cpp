/*
 * Checks the median, 95th percentile and worst value that SpreadOf gives for small sample lists.
 */
#include <gtest/gtest.h>

#include "app/frame_stats.h"

namespace bf {
namespace {

TEST(FrameStats, MedianP95AndWorstOfTheSamples) {
  struct Case {
    std::vector<float> samples;
    double median, p95, worst;
  };
  std::vector<float> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(static_cast<float>(i));  // out of order
  // No samples give zeros. Results are samples, not averages: for 1 to 100 the median is 51, the
  // upper middle one, and p95 the 95th; with ten, p95 is already the largest.
  const Case cases[] = {
      {{}, 0, 0, 0},
      {{4}, 4, 4, 4},
      {{3, 1, 2}, 2, 3, 3},
      {hundred, 51, 95, 100},
      // One slow frame moves the worst, not the median.
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 40}, 1, 40, 40},
  };
  for (const Case& c : cases) {
    Spread s = SpreadOf(c.samples);
    EXPECT_DOUBLE_EQ(s.median, c.median) << c.samples.size();
    EXPECT_DOUBLE_EQ(s.p95, c.p95) << c.samples.size();
    EXPECT_DOUBLE_EQ(s.worst, c.worst) << c.samples.size();
  }
}

}  // namespace
}  // namespace bf
