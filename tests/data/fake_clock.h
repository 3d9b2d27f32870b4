// A clock that stands still until the test moves it.
#pragma once
#include <memory>

#include "data/date_time.h"

namespace bf {

struct FakeClock {
  DateTime now;
  FakeClock(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
      : now(*DateTime::FromParts(y, mo, d, h, mi, s)) {}
  void Advance(int64_t seconds) { now = now.AddSeconds(seconds); }
  // Reads this clock for as long as the FakeClock lives.
  Clock fn() {
    return [this] { return now; };
  }
};

}  // namespace bf
