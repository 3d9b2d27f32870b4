// The record's date-time text: what it writes, what it reads back, and what it refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/date_time.h"

namespace bf {
namespace {

TEST(DateTime, WritesMonthDayYearAndTheLongTime) {
  EXPECT_EQ(FormatDateTime(DateTime::Min()), "01/01/0001 00:00:00");
  // Month 3 and day 4 differ, so swapping them would show, and the single digits prove the padding
  // with zeros.
  EXPECT_EQ(FormatDateTime(*DateTime::FromParts(2026, 3, 4, 5, 6, 7)), "03/04/2026 05:06:07");
  EXPECT_EQ(FormatDateTime(DateTime::Max()), "12/31/9999 23:59:59");
  EXPECT_EQ(FormatStamp(*DateTime::FromParts(2026, 11, 30, 23, 1, 2)), "20261130T230102Z");
}

// A tick is a ten-millionth of a second and the first day of year 1 is tick 0. The epoch lies
// 719,162 days later, and that times 864,000,000,000 ticks a day gives the number below.
TEST(DateTime, TicksCountFromYearOne) {
  // The well-known tick count of the Unix epoch.
  EXPECT_EQ(DateTime::FromParts(1970, 1, 1)->ticks, 621'355'968'000'000'000);
  EXPECT_EQ(DateTime::FromParts(1, 1, 2)->ticks, DateTime::kTicksPerDay);
  // The bounds are wide on purpose: they catch a wrong epoch or unit without depending on the day
  // the test is run.
  const DateTime now = DateTime::UtcNow();
  EXPECT_GT(now, *DateTime::FromParts(2024, 1, 1));
  EXPECT_LT(now, *DateTime::FromParts(2200, 1, 1));
}

TEST(DateTime, EveryWrittenTextReadsBackToTheSecond) {
  // The last value is one tick short of the next second. The text has no fraction, so it must read
  // back as 09:10:11, cut and not rounded up.
  for (DateTime t : {DateTime::Min(), *DateTime::FromParts(2024, 2, 29, 23, 59, 59),
                     *DateTime::FromParts(1900, 3, 1), DateTime::Max(),
                     DateTime{DateTime::FromParts(2026, 7, 8, 9, 10, 11)->ticks + 9'999'999}}) {
    auto back = ParseDateTime(FormatDateTime(t));
    ASSERT_TRUE(back) << FormatDateTime(t);
    EXPECT_EQ(*back, t.TruncatedToSecond());
  }
}

TEST(DateTime, LenientReaderTakesTheCommonFormsAndRefusesTheRest) {
  struct Case {
    const char* text;
    // Empty means the text must be refused.
    std::optional<DateTime> want;
  };
  const DateTime at = *DateTime::FromParts(2026, 3, 4, 15, 6, 7);
  // With AM or PM the hour runs from 1 to 12: 3 PM is 15, 12 AM is 0 and 12:30 PM stays 12:30, so
  // 13 PM and 0 AM are refused. Half a second adds 5,000,000 ticks.
  const std::vector<Case> cases = {
      {"03/04/2026 15:06:07", at},
      {"3/4/2026 15:06:07", at},
      {"  3/4/2026   3:06:07 PM ", at},
      {"3/4/2026 3:06:07 pm", at},
      {"3/4/2026 12:00:00 AM", DateTime::FromParts(2026, 3, 4)},
      {"3/4/2026 12:30 PM", DateTime::FromParts(2026, 3, 4, 12, 30)},
      {"3/4/2026 15:06", DateTime::FromParts(2026, 3, 4, 15, 6)},
      {"3/4/2026", DateTime::FromParts(2026, 3, 4)},
      {"2026-03-04T15:06:07", at},
      {"2026-03-04 15:06:07Z", at},
      {"2026-03-04T15:06:07.5Z", DateTime{at.ticks + 5'000'000}},
      {"2026-03-04", DateTime::FromParts(2026, 3, 4)},
      {"2/29/2024 00:00:00", DateTime::FromParts(2024, 2, 29)},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"not a date", std::nullopt},
      {"2/29/2026 00:00:00", std::nullopt},   // no leap day that year
      {"13/01/2026 00:00:00", std::nullopt},  // month first: there is no month 13
      {"3/4/2026 24:00:00", std::nullopt},
      {"3/4/2026 13:00:00 PM", std::nullopt},
      {"3/4/2026 0:00:00 AM", std::nullopt},
      {"3/4/2026 10:61:00", std::nullopt},
      {"3/4/0 10:00:00", std::nullopt},
      {"3/4/2026 15:06:07 tomorrow", std::nullopt},
      {"3/4/202615:06:07", std::nullopt},
      {"2026-03-04T15", std::nullopt},
      {"2026-03-04T15:06:07.", std::nullopt},
      {"03/04/2026 15:06:07 +02:00", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDateTime(c.text), c.want) << '"' << c.text << '"';
}

TEST(DateTime, ArithmeticStaysInsideTheCalendar) {
  const DateTime t = *DateTime::FromParts(2026, 1, 1);
  EXPECT_EQ(t.AddSeconds(86400), *DateTime::FromParts(2026, 1, 2));
  EXPECT_EQ(t.AddSeconds(-1), *DateTime::FromParts(2025, 12, 31, 23, 59, 59));
  EXPECT_EQ(DateTime::Max().AddSeconds(86400), DateTime::Max());
  EXPECT_EQ(DateTime::Min().AddSeconds(-1), DateTime::Min());
  // This many seconds turned into ticks would not fit in 64 bits, so the limit has to be applied
  // without letting the product wrap round.
  EXPECT_EQ(t.AddSeconds(INT64_MAX), DateTime::Max());
  EXPECT_EQ(t.AddSeconds(INT64_MIN), DateTime::Min());
  // Two days less a second is one whole day. The other way round gives -1, not -2, because the
  // part day is cut towards zero.
  EXPECT_EQ(t.AddSeconds(86400 * 2 - 1).WholeDaysSince(t), 1);
  EXPECT_EQ(t.WholeDaysSince(t.AddSeconds(86400 * 2 - 1)), -1);
  EXPECT_EQ(FormatDateTime(t.AddSeconds(-86400 * 365)), "01/01/2025 00:00:00");
}

}  // namespace
}  // namespace bf
