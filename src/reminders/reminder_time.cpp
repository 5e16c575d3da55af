/*
 * Converts between written times, Unix seconds and the text forms for storage and for people.
 * Parsing has two stages: read_written only checks the shape and splits the digits, then
 * parse_when checks that the date exists and applies the offset or the local zone. The range check
 * has to precede the conversion, because timegm and mktime normalise out-of-range fields instead
 * of refusing them.
 */
#include "reminders/reminder_time.h"

#include <time.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace velkora {
namespace {

// The fields of a written time, before any zone is applied.
struct Written {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::optional<int> offset_seconds;  // none: local time
};

// Reads exactly `digits` decimal digits at `at`, moving past them.
std::optional<int> number(std::string_view text, std::size_t& at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  // Only a full match moves the cursor; on failure it stays where it was.
  at += digits;
  return value;
}

// Steps over one character if it is among any_of, so "T " accepts either separator. At the end of
// the text it fails without reading.
bool expect(std::string_view text, std::size_t& at, std::string_view any_of) {
  if (at >= text.size() || any_of.find(text[at]) == std::string_view::npos) return false;
  ++at;
  return true;
}

Result<Written> read_written(std::string_view text) {
  const auto bad = [&] {
    return fail("`" + std::string(text.substr(0, 64)) +
                "` is not an ISO 8601 time such as 2025-06-01T18:30:00");
  };
  Written w;
  std::size_t at = 0;
  auto year = number(text, at, 4);
  if (!year || !expect(text, at, "-")) return bad();
  auto month = number(text, at, 2);
  if (!month || !expect(text, at, "-")) return bad();
  auto day = number(text, at, 2);
  if (!day || !expect(text, at, "T ")) return bad();
  auto hour = number(text, at, 2);
  if (!hour || !expect(text, at, ":")) return bad();
  auto minute = number(text, at, 2);
  if (!minute) return bad();
  // Seconds default to 0, so 18:30 and 18:30:00 read alike.
  std::optional<int> second = 0;
  if (at < text.size() && text[at] == ':') {
    ++at;
    second = number(text, at, 2);
    if (!second) return bad();
    if (at < text.size() && text[at] == '.') {
      ++at;
      const std::size_t start = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
      // A dot needs at least one digit after it. The fraction is then dropped, so 12:00:00.999
      // counts as 12:00:00.
      if (at == start) return bad();
    }
  }
  if (at < text.size() && text[at] == 'Z') {
    ++at;
    w.offset_seconds = 0;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at] == '-' ? -1 : 1;
    ++at;
    auto hours = number(text, at, 2);
    if (!hours || !expect(text, at, ":")) return bad();
    auto minutes = number(text, at, 2);
    if (!minutes || *hours > 14 || *minutes > 59) return bad();
    // The sign covers hours and minutes together: -03:30 gives -(3 * 3600 + 30 * 60) = -12600.
    w.offset_seconds = sign * (*hours * 3600 + *minutes * 60);
  }
  // Leftover characters make the whole text invalid, so a time followed by "Zx" fails instead of
  // being read up to the Z.
  if (at != text.size()) return bad();
  w.year = *year;
  w.month = *month;
  w.day = *day;
  w.hour = *hour;
  w.minute = *minute;
  w.second = *second;
  return w;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, since it indexes the array; parse_when tests the month before it calls
// this.
int days_in_month(int year, int month) {
  static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

std::tm to_tm(const Written& w) {
  std::tm tm{};
  tm.tm_year = w.year - 1900;
  tm.tm_mon = w.month - 1;
  tm.tm_mday = w.day;
  tm.tm_hour = w.hour;
  tm.tm_min = w.minute;
  tm.tm_sec = w.second;
  // -1 lets mktime work out whether summer time applies at that date. With 0, a summer time would
  // be taken as standard time.
  tm.tm_isdst = -1;
  return tm;
}

std::string two(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// "+08:00" for a UTC offset in seconds.
std::string offset_text(long seconds) {
  // The sign is split off first so that the divisions work on a positive number: -12600 becomes
  // 12600, then 3 and 30, then "-03:30".
  const char sign = seconds < 0 ? '-' : '+';
  const long magnitude = std::labs(seconds);
  return sign + two(static_cast<int>(magnitude / 3600)) + ":" +
         two(static_cast<int>(magnitude % 3600 / 60));
}

std::string format(const std::tm& tm, const char* pattern) {
  char text[64];
  const std::size_t size = std::strftime(text, sizeof text, pattern, &tm);
  return std::string(text, size);
}

}  // namespace

Result<UnixSeconds> parse_when(std::string_view text) {
  auto written = read_written(text);
  if (!written) return written.take_error();
  const Written& w = *written;
  if (w.year < 1970 || w.year > 9999 || w.month < 1 || w.month > 12 || w.day < 1 ||
      w.day > days_in_month(w.year, w.month) || w.hour > 23 || w.minute > 59 || w.second > 59)
    return fail("`" + std::string(text) + "` names a date or time that does not exist");
  std::tm tm = to_tm(w);
  // The clock time is first read as if it were UTC, then the offset is taken off: 18:30 at +08:00
  // is 18:30 minus 28800 seconds, 10:30 UTC.
  if (w.offset_seconds) return UnixSeconds{timegm(&tm)} - *w.offset_seconds;
  const time_t local = mktime(&tm);
  if (local == static_cast<time_t>(-1)) return fail("`" + std::string(text) + "` is out of range");
  return UnixSeconds{local};
}

std::string utc_text(UnixSeconds time) {
  const time_t t = static_cast<time_t>(time);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return format(tm, "%Y-%m-%d %H:%M:%S");
}

Result<UnixSeconds> parse_utc_text(std::string_view text) {
  std::string iso(text);
  // The length and the blank at index 10 leave only date, blank and time with seconds. The Z added
  // below keeps parse_when from reading it as local time.
  if (iso.size() != 19 || iso[10] != ' ') return fail("`" + iso + "` is no stored UTC time");
  return parse_when(iso + "Z");
}

std::string local_text(UnixSeconds time) {
  const time_t t = static_cast<time_t>(time);
  std::tm tm{};
  localtime_r(&t, &tm);
  return format(tm, "%Y-%m-%dT%H:%M:%S") + offset_text(tm.tm_gmtoff);
}

std::string local_zone_name() {
  // An unset or empty TZ, or one that starts with a colon, is passed over in favour of the
  // system's link.
  if (const char* tz = std::getenv("TZ"); tz && *tz && *tz != ':') return tz;
  std::error_code ec;
  const auto target = std::filesystem::read_symlink("/etc/localtime", ec).string();
  // Keeps what follows "zoneinfo/", which is 9 characters long: /usr/share/zoneinfo/Asia/Shanghai
  // gives Asia/Shanghai. If /etc/localtime is a plain file, ec is set and the offset is used
  // instead.
  if (const auto at = target.find("zoneinfo/"); !ec && at != std::string::npos)
    return target.substr(at + 9);
  const time_t now = time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return offset_text(tm.tm_gmtoff);
}

UnixSeconds unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace velkora
