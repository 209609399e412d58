/*
 * Formats the system clock as local or GMT text. The plain date and time functions take one
 * reading through now(), which brokenDown() splits into calendar fields for dateText() and
 * timeText() to print. The time stamp reads a finer clock and calls brokenDown() itself. No state
 * is kept between calls.
 */
#include "TimeUtils.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace norvid {

namespace {

std::tm brokenDown(std::time_t t, bool utc) {
  std::tm parts{};
  if (utc) {
    // The _r variants fill our own struct instead of a shared static one, so threads do not
    // overwrite each other's result.
    gmtime_r(&t, &parts);
  } else {
    localtime_r(&t, &parts);
  }
  return parts;
}

std::tm now(bool utc) {
  return brokenDown(std::time(nullptr), utc);
}

std::string dateText(const std::tm& t) {
  char buffer[64];
  // tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 prints as 2024:01.
  std::snprintf(buffer, sizeof(buffer), "%d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return buffer;
}

std::string timeText(const std::tm& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

}  // namespace

std::string getCurrentLocalDate() {
  return dateText(now(false));
}
std::string getCurrentLocalTime() {
  return timeText(now(false));
}
std::string getCurrentLocalDateAndTime() {
  // One reading serves both halves; two readings around midnight could pair the old date with the
  // new time.
  const std::tm t = now(false);
  return dateText(t) + "," + timeText(t);
}

std::string getCurrentGMTDate() {
  return dateText(now(true));
}
std::string getCurrentGMTTime() {
  return timeText(now(true));
}
std::string getCurrentGMTDateAndTime() {
  const std::tm t = now(true);
  return dateText(t) + "," + timeText(t);
}

std::string getCurrentYear() {
  return std::to_string(now(false).tm_year + 1900);
}

std::string getDateTimeStamp() {
  // One clock reading for both parts, so the nanoseconds belong to the printed second.
  const auto point = std::chrono::system_clock::now();
  const auto sinceEpoch = point.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  // The remainder below one second, at most 999999999. It is printed without padding, so 255 ns
  // ends in _ff and 256 ns in _100.
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count();
  const std::tm t = brokenDown(static_cast<std::time_t>(seconds.count()), false);
  char buffer[96];
  std::snprintf(buffer, sizeof(buffer), "%d%02d%02d%02d%02d%02d_%llx", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, static_cast<unsigned long long>(nanos));
  return buffer;
}

}  // namespace norvid
