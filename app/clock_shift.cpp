/*
 * Moves a time of day by a signed distance in hours, cutting any whole days off and splitting the
 * rest into whole hours, minutes and seconds.
 */
#include "app/clock_shift.h"

#include <cmath>

int clock_shift(clock_time now, double hours, bool past, clock_time* out) {
  if (!std::isfinite(hours)) return -1;
  if (hours < 0) {
    hours = -hours;
    past = !past;
  }
  // Whole days do not show on a clock.
  double H = std::fmod(hours, 24.0);
  int h = (int)H;
  double rest = (H - h) * 60.0;
  int m = (int)rest;
  int s = (int)((rest - m) * 60.0);
  clock_time r;
  // Worked example: 1.5 hours past 00:10:00 gives h=1, m=30, s=0. The minutes 10-30 borrow to 40,
  // and the hours 0-1-1 wrap to 22, so the result is 22:40:00.
  if (past) {
    r.second = now.second - s;
    int borrow = r.second < 0;
    if (borrow) r.second += 60;
    r.minute = now.minute - borrow - m;
    borrow = r.minute < 0;
    if (borrow) r.minute += 60;
    r.hour = now.hour - borrow - h;
    if (r.hour < 0) r.hour += 24;
  } else {
    r.second = now.second + s;
    int carry = r.second > 59;
    if (carry) r.second -= 60;
    r.minute = now.minute + carry + m;
    carry = r.minute > 59;
    if (carry) r.minute -= 60;
    r.hour = now.hour + carry + h;
    if (r.hour >= 24) r.hour -= 24;
  }
  *out = r;
  return 0;
}
