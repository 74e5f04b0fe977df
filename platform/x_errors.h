// What an X protocol error does to the program: one line on the console, and it goes on.
#pragma once

// Puts the program's own X error handler in force on the open display; does nothing when no
// display is open. A toolkit loaded later into the process may install a handler of its own that
// ends the process on any error, and leave it installed: call this again after each use of such a
// toolkit. Errors on the connections other toolkits opened for themselves still go to the handler
// they installed, as their error traps count on it.
void plat_own_x_errors();
