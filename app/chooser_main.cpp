// The file chooser's own program: the viewer runs it for "Open SRTM..." and the export, so that a
// fault of the desktop's chooser ends only this process.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include "platform/chooser_program.h"

int main(int argc, char** argv) { return plat_chooser_main(argc, argv); }

// The desktop's chooser creates and maps its window inside the toolkit, with no say in its ties
// to other windows before the window manager sees it; set after the map, the tie keeps the
// chooser above the viewer but leaves it wherever it was placed. So this program takes the
// mapping of its windows in hand (its own definition comes before the X library's for every
// library it loads) and ties the window first.
extern "C" int XMapWindow(Display* dpy, Window w) {
  using Map = int (*)(Display*, Window);
  static Map x_map_window = (Map)dlsym(RTLD_NEXT, "XMapWindow");
  plat_chooser_before_map(dpy, w);
  return x_map_window ? x_map_window(dpy, w) : 0;
}

// In a sanitizer build the font library's caches, which it keeps until the end, would be reported
// as leaks as the program ends, and the report's exit status would make every answer a failure.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
