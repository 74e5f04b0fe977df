// Clock arithmetic of the sun report: a time of day moved by a distance in hours.
#pragma once

// A time of day without a date.
struct clock_time {
  int hour, minute, second;
};

// The time of day `hours` before (past) or after the local time of day `now`: the distance is cut
// into whole hours, minutes and seconds and taken from (or added to) now's with borrow (carry)
// from the seconds into the minutes and from the minutes into the hours; the hour wraps around
// midnight. A negative distance counts the other way. Returns 0, or -1 (result untouched) when
// the distance is not a finite number.
int clock_shift(clock_time now, double hours, bool past, clock_time* out);
