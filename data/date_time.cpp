/*
 * Converts between calendar dates, date text and a tick count that starts at 0001-01-01 and runs
 * in ten-millionths of a second. Parsing moves a cursor over the text to fill raw fields and,
 * apart from hours with an AM or PM marker, leaves the range checks to FromParts, which turns the
 * fields into ticks. Formatting goes the other way through ToParts. Day counts are worked out from
 * 1970 and shifted by one constant to the tick origin.
 */
#include "data/date_time.h"

#include <cctype>
#include <chrono>
#include <cstdio>

namespace bf {
namespace {

constexpr int64_t kDaysFrom0001To1970 = 719'162;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil calendar).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March so that the leap day falls at the end; January and February
  // belong to the year before. 1970-01-01 becomes year 1969, day 306, and the result is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out leap days before the division, so a leap day stays in its own year:
  // day 1460 gives (1460 - 1) / 365 = 3, where 1460 / 365 would give 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table; FromParts checks the month before calling.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// A small cursor over the text for the lenient reader.
struct Reader {
  std::string_view s;
  size_t i = 0;
  bool AtEnd() const { return i >= s.size(); }
  char Peek() const { return AtEnd() ? '\0' : s[i]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++i;
    return true;
  }
  void SkipBlanks() {
    while (!AtEnd() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  }
  // 1 to maxDigits decimal digits.
  std::optional<int> Number(int maxDigits) {
    int v = 0, n = 0;
    // Further digits stay unread: "123" with a limit of 2 gives 12, and the 3 then fails the
    // caller's test for a separator.
    while (n < maxDigits && std::isdigit(static_cast<unsigned char>(Peek()))) {
      v = v * 10 + (s[i++] - '0');
      ++n;
    }
    if (n == 0) return std::nullopt;
    return v;
  }
};

struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int64_t fractionTicks = 0;
};

bool ReadTime(Reader& r, Fields& f, bool allowMeridiem) {
  auto h = r.Number(2);
  if (!h || !r.Take(':')) return false;
  auto mi = r.Number(2);
  if (!mi) return false;
  f.hour = *h;
  f.minute = *mi;
  if (r.Take(':')) {
    auto sec = r.Number(2);
    if (!sec) return false;
    f.second = *sec;
    if (r.Take('.')) {
      int64_t scale = DateTime::kTicksPerSecond / 10;
      int digits = 0;
      while (std::isdigit(static_cast<unsigned char>(r.Peek()))) {
        // The first digit is worth a tenth of a second and the seventh one tick; later digits are
        // read but add nothing. ".25" gives 2,500,000 ticks.
        if (scale > 0) f.fractionTicks += (r.s[r.i] - '0') * scale;
        scale /= 10;
        ++r.i;
        ++digits;
      }
      if (digits == 0) return false;
    }
  }
  if (!allowMeridiem) return true;
  // The marker is looked for on a copy, so a time without one leaves r where it stood.
  Reader probe = r;
  probe.SkipBlanks();
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(probe.Peek())));
  if (c != 'A' && c != 'P') return true;
  ++probe.i;
  if (std::toupper(static_cast<unsigned char>(probe.Peek())) != 'M') return false;
  ++probe.i;
  if (f.hour < 1 || f.hour > 12) return false;
  // 12 wraps to 0 before the afternoon's 12 hours are added: 12 AM is 0, 12 PM is 12 and 3 PM is
  // 15.
  f.hour = f.hour % 12 + (c == 'P' ? 12 : 0);
  r = probe;
  return true;
}

// Three numbers of at most the given digit counts, joined by `sep`.
bool ReadThree(Reader& r, char sep, const int (&digits)[3], int (&out)[3]) {
  for (int k = 0; k < 3; ++k) {
    if (k > 0 && !r.Take(sep)) return false;
    auto v = r.Number(digits[k]);
    if (!v) return false;
    out[k] = *v;
  }
  return true;
}

bool ReadSlashed(Reader& r, Fields& f) {
  int mdy[3];
  if (!ReadThree(r, '/', {2, 2, 4}, mdy)) return false;
  f.month = mdy[0];
  f.day = mdy[1];
  f.year = mdy[2];
  Reader probe = r;
  probe.SkipBlanks();
  if (probe.AtEnd()) {
    r = probe;
    return true;
  }
  if (probe.i == r.i) return false;  // the time must be set apart by a blank
  r = probe;
  return ReadTime(r, f, true);
}

bool ReadIso(Reader& r, Fields& f) {
  int ymd[3];
  if (!ReadThree(r, '-', {4, 2, 2}, ymd)) return false;
  f.year = ymd[0];
  f.month = ymd[1];
  f.day = ymd[2];
  if (r.AtEnd()) return true;
  if (!r.Take('T') && !r.Take(' ')) return false;
  if (!ReadTime(r, f, false)) return false;
  // A final Z is optional and changes nothing. An offset such as +02:00 stays unread, which makes
  // ParseDateTime refuse the text.
  r.Take('Z');
  return true;
}

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute,
                                            int second) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  const int64_t days = DaysFromCivil(year, month, day) + kDaysFrom0001To1970;
  const int64_t seconds = days * 86'400 + hour * 3600 + minute * 60 + second;
  return DateTime{seconds * kTicksPerSecond};
}

DateTime DateTime::UtcNow() {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
  const auto since1970 =
      std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  return {since1970.count() + kDaysFrom0001To1970 * kTicksPerDay};
}

DateTime DateTime::AddSeconds(int64_t seconds) const {
  // Whole range is about 3.2e11 s, so the clamp before multiplying keeps this in int64.
  const int64_t limit = kMaxTicks / kTicksPerSecond + 1;
  // The limit is no smaller than the whole range, so a larger step runs past the end from any
  // start in it.
  if (seconds > limit) return Max();
  if (seconds < -limit) return Min();
  const int64_t t = ticks + seconds * kTicksPerSecond;
  return {t < 0 ? 0 : (t > kMaxTicks ? kMaxTicks : t)};
}

int64_t DateTime::WholeDaysSince(DateTime earlier) const {
  // Counts full 24-hour spans, not calendar days: 23:00 to 01:00 the next day gives 0. The
  // division rounds towards zero, so -36 hours gives -1.
  return (ticks - earlier.ticks) / kTicksPerDay;
}

DateTime::Parts DateTime::ToParts() const {
  // Fractions of a second are dropped here, so both formatters print whole seconds.
  const int64_t totalSeconds = ticks / kTicksPerSecond;
  const int64_t days = totalSeconds / 86'400;
  const int64_t secOfDay = totalSeconds % 86'400;
  Parts p{};
  CivilFromDays(days - kDaysFrom0001To1970, p.year, p.month, p.day);
  p.hour = static_cast<int>(secOfDay / 3600);
  p.minute = static_cast<int>(secOfDay / 60 % 60);
  p.second = static_cast<int>(secOfDay % 60);
  return p;
}

Clock SystemClock() { return &DateTime::UtcNow; }

std::string FormatDateTime(DateTime t) {
  const DateTime::Parts p = t.ToParts();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", p.month, p.day, p.year, p.hour,
                p.minute, p.second);
  return buf;
}

std::string FormatStamp(DateTime t) {
  const DateTime::Parts p = t.ToParts();
  char buf[64];
  // Fixed widths with the largest unit first make stamps sort as text in order of time.
  // ParseDateTime does not accept this form.
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return buf;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
  Reader r{text};
  r.SkipBlanks();
  // The ISO form starts with four digits and a dash; everything else is month first.
  const bool iso = text.size() >= r.i + 5 && text[r.i + 4] == '-';
  Fields f;
  if (!(iso ? ReadIso(r, f) : ReadSlashed(r, f))) return std::nullopt;
  r.SkipBlanks();
  if (!r.AtEnd()) return std::nullopt;
  auto t = DateTime::FromParts(f.year, f.month, f.day, f.hour, f.minute, f.second);
  if (!t) return std::nullopt;
  // FromParts takes whole seconds, so the fraction is added afterwards; being less than a second,
  // it cannot carry into the next one.
  return DateTime{t->ticks + f.fractionTicks};
}

}  // namespace bf
