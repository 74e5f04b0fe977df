// The sun report of a right click on the globe.
#pragma once

// Shows the sun report for the globe point at longitude lon and latitude lat (radians) in a
// message box: the sun's elevation and direction there and the last and next horizon crossings.
void sun_report_at(double lon, double lat);
