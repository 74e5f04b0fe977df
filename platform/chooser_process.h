// The file chooser in a process of its own. The desktop's chooser that the toolkit loads (GTK 2)
// can die on its own faults (a null pointer after a path in a folder that does not exist, the
// error box closed, a turn of the mouse wheel), and in the program's process it would take the
// program with it; in a child it takes only the child.
#pragma once

// The chooser program: null (the default) for "sun-calculator-chooser" beside the running
// program's own file. Tests point it elsewhere.
extern const char* plat_chooser_program;

// Runs the chooser program for `mode` ("open" or "save") with the title, the filter and, for
// "save", the suggested name, and waits for it while the program's windows are repainted but take
// no input, as under a modal dialog. Returns 0 with the chosen name in `name` (at most size-1
// characters), 1 when the user cancelled, -1 when the chooser failed: it could not be started, it
// said it failed, or it ended without an answer (a line on the console says how).
int plat_run_chooser_process(const char* mode, const char* title, const char* filter,
                             const char* suggested, char* name, int size);

// The chooser program's own work, for its main(): argv is the program's name, the mode, the
// title, the filter and the suggested name. Shows the chooser and writes the chosen name to
// standard output. Returns the exit status: 0 a name was chosen, 1 cancelled, 2 the chooser
// failed, 3 the arguments are not understood.
int plat_chooser_main(int argc, char** argv);
