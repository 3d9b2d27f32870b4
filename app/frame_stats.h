// Frame times of a run, for --stats: each frame's work (update, drawing, present; not the
// wait for the next frame) as wall time and as this thread's CPU time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bf {

class FrameStats {
 public:
  // Around the work of one frame; drawn says whether it drew a picture.
  void Begin();
  void End(bool drawn);
  // One line: frames, drawn frames, median / p95 / worst of wall and CPU times in ms.
  std::string Report(const std::string& mode) const;
  size_t frames() const { return wall_.size(); }

  // Milliseconds of this thread's CPU time so far.
  static double ThreadCpuMs();
  static double WallMs();

 private:
  std::vector<float> wall_, cpu_;
  long drawn_ = 0;
  double wall0_ = 0, cpu0_ = 0;
};

// Median, 95th percentile and worst of samples (all 0 for none).
struct Spread {
  double median = 0, p95 = 0, worst = 0;
};
Spread SpreadOf(std::vector<float> samples);

}  // namespace bf
