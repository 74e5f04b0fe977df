// The file chooser's own program, `sun-calculator-chooser`: the desktop's chooser that the toolkit
// loads (GTK 2), shown in a process of its own (platform/chooser_process.h starts it), its window
// tied to the viewer's.
#pragma once

struct _XDisplay;

// The chooser program's answer, the first line of what it writes on its standard output: a name
// was chosen (the name follows, as it is, to the end of the output), or the user cancelled.
// Anything else, an end by a fault or an exit status other than 0 is no answer: the chooser failed.
extern const char* const plat_chooser_chosen;
extern const char* const plat_chooser_cancelled;

// The program's work, for its main(): argv is the program's name, the mode ("open" or "save"), the
// title, the filter, the suggested name and the X window its window is to be transient for (a
// number, or empty for none). Shows the chooser and writes the answer. Returns the exit status:
// 0 answered, 2 the chooser failed, 3 the arguments are not understood.
int plat_chooser_main(int argc, char** argv);

// The viewer's X window that the chooser's is tied to, as plat_chooser_main read it; 0 for none.
extern unsigned long plat_chooser_tie;

// Called as the program is about to map window `w` on `dpy`: a top-level window of its own that
// is not tied to another already (the chooser's; the chooser's own boxes are tied to the chooser)
// becomes transient for plat_chooser_tie, before the window manager first sees it, so that it is
// placed over the viewer and kept above it. Windows that menus and tooltips pop up stay as they
// are.
void plat_chooser_before_map(_XDisplay* dpy, unsigned long w);
