/*
 * Times each frame by two clocks and boils the samples down to one line of text. Begin notes both
 * clocks and End appends the differences, so the two must be called in pairs and on the same
 * thread, as the CPU clock counts only the calling thread.
 */
#include "app/frame_stats.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

namespace bf {

namespace {
double ClockMs(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
}  // namespace

double FrameStats::ThreadCpuMs() { return ClockMs(CLOCK_THREAD_CPUTIME_ID); }
double FrameStats::WallMs() { return ClockMs(CLOCK_MONOTONIC); }

void FrameStats::Begin() {
  wall0_ = WallMs();
  cpu0_ = ThreadCpuMs();
}

void FrameStats::End(bool drawn) {
  wall_.push_back(static_cast<float>(WallMs() - wall0_));
  cpu_.push_back(static_cast<float>(ThreadCpuMs() - cpu0_));
  if (drawn) ++drawn_;
}

Spread SpreadOf(std::vector<float> v) {
  Spread s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  // Nearest rank, not interpolated: with 10 samples the median is index 0.5 * 9 + 0.5 = 5, and p95
  // is 0.95 * 9 + 0.5 = 9.05, so index 9.
  auto at = [&](double q) { return static_cast<double>(v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))]); };
  s.median = at(0.5);
  s.p95 = at(0.95);
  s.worst = v.back();
  return s;
}

std::string FrameStats::Report(const std::string& mode) const {
  Spread w = SpreadOf(wall_), c = SpreadOf(cpu_);
  char line[320];
  std::snprintf(line, sizeof line,
                "stats: %zu frames (%s), %ld drawn; frame time median %.2f ms, p95 %.2f ms, worst %.2f ms; "
                "cpu median %.2f ms, p95 %.2f ms, worst %.2f ms",
                wall_.size(), mode.c_str(), drawn_, w.median, w.p95, w.worst, c.median, c.p95, c.worst);
  return line;
}

}  // namespace bf
