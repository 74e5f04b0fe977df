// The file chooser in a process of its own. The desktop's chooser that the toolkit loads (GTK 2)
// can die on its own faults (a null pointer after a path in a folder that does not exist, the
// error box closed, a turn of the mouse wheel), and in the program's process it would take the
// program with it; in a child it takes only the child. The child's program is
// platform/chooser_program.h.
#pragma once

// The chooser program: null (the default) for "sun-calculator-chooser" beside the running
// program's own file. Tests point it elsewhere.
extern const char* plat_chooser_program;

// Runs the chooser program for `mode` ("open" or "save") with the title, the filter and, for
// "save", the suggested name, its window tied to the program's window, and waits for it while
// the program's windows are repainted but take no input, as under a modal dialog. Returns 0 with
// the chosen name in `name` (at most size-1 characters: a longer one arrives cut), 1 when the user
// cancelled, -1 when the chooser failed: it could not be started, it said it failed, or it ended
// without an answer (a line on the console says how). A close request to one of the program's
// windows while the chooser is up ends the chooser, counts as a cancel, and is then carried out
// as at any other time. How the program was started (an ignored SIGCHLD) changes none of this.
int plat_run_chooser_process(const char* mode, const char* title, const char* filter,
                             const char* suggested, char* name, int size);
