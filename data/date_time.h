// Clock readings as the player record keeps them: UTC, 100 ns ticks counted from
// 1 January of year 1, 00:00:00 (the minimum date).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bf {

struct DateTime {
  int64_t ticks = 0;

  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
  // 31 December 9999, 23:59:59.9999999.
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

  static constexpr DateTime Min() { return {0}; }
  static constexpr DateTime Max() { return {kMaxTicks}; }
  // Out-of-range parts give nothing.
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0,
                                           int minute = 0, int second = 0);
  // The system clock, UTC.
  static DateTime UtcNow();

  // Moves by a signed number of seconds, staying between Min and Max.
  DateTime AddSeconds(int64_t seconds) const;
  // Whole days from `earlier` to this, truncated toward zero (negative when earlier is later).
  int64_t WholeDaysSince(DateTime earlier) const;
  DateTime TruncatedToSecond() const { return {ticks - ticks % kTicksPerSecond}; }

  struct Parts {
    int year, month, day, hour, minute, second;
  };
  Parts ToParts() const;

  constexpr auto operator<=>(const DateTime&) const = default;
};

// Where "now" comes from: the system clock in the game, a fixed one in tests.
using Clock = std::function<DateTime()>;
Clock SystemClock();

// The record's date-time text: one fixed culture, "MM/dd/yyyy HH:mm:ss" (general date with
// the long time, no zone), so any device reads back what it wrote.
std::string FormatDateTime(DateTime t);
// Lenient reading: "M/d/yyyy H:mm[:ss]" with an optional AM/PM, or
// "yyyy-MM-dd[T| ]HH:mm[:ss[.fraction]][Z]", or either date alone; blanks around are fine.
// Anything else, or a part out of range, gives nothing.
std::optional<DateTime> ParseDateTime(std::string_view text);
// Compact stamp for key names: "yyyyMMddTHHmmssZ".
std::string FormatStamp(DateTime t);

}  // namespace bf
