#include "platform/chooser_program.h"

#include <FL/Fl_Native_File_Chooser.H>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const char* const plat_chooser_chosen = "chosen\n";
const char* const plat_chooser_cancelled = "cancelled\n";

unsigned long plat_chooser_tie = 0;

namespace {

bool read_window(const char* text, unsigned long* w) {
  *w = 0;
  if (!text[0]) return true;
  char* end = nullptr;
  errno = 0;
  unsigned long id = strtoul(text, &end, 0);
  if (errno || *end || text[0] == '-') return false;
  *w = id;
  return true;
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

}  // namespace

int plat_chooser_main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: %s open|save title filter suggested-name window\n",
            argc > 0 ? argv[0] : "");
    return 3;
  }
  const bool save = strcmp(argv[1], "save") == 0;
  if (!save && strcmp(argv[1], "open") != 0) {
    fprintf(stderr, "%s: unknown mode %s\n", argv[0], argv[1]);
    return 3;
  }
  if (!read_window(argv[5], &plat_chooser_tie)) {
    fprintf(stderr, "%s: not a window: %s\n", argv[0], argv[5]);
    return 3;
  }
  // The answer goes out on a descriptor of its own, and standard output to the console: a line
  // that a library prints cannot be taken for the answer, nor spoil it.
  // A viewer started with standard error closed passes it on closed: the descriptors 0 to 2 are
  // filled first, so that the answer's own cannot be the one a library's warnings go to.
  for (;;) {
    int fd = open("/dev/null", O_RDWR);
    if (fd < 0) break;
    if (fd > STDERR_FILENO) {
      close(fd);
      break;
    }
  }
  int answer = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (answer < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    perror("file chooser");
    return 2;
  }
  Fl_Native_File_Chooser chooser;
  if (save) {
    chooser.type(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
    if (argv[4][0]) chooser.preset_file(argv[4]);
  } else {
    chooser.type(Fl_Native_File_Chooser::BROWSE_FILE);
  }
  chooser.title(argv[2]);
  if (argv[3][0]) chooser.filter(argv[3]);
  int r = chooser.show();
  std::string said;
  if (r == 1) {
    said = plat_chooser_cancelled;
  } else if (r == 0 && chooser.filename()) {
    said = std::string(plat_chooser_chosen) + chooser.filename();
  } else {
    const char* why = chooser.errmsg();
    fprintf(stderr, "file chooser: %s\n", why ? why : "failed");
    return 2;
  }
  return write_all(answer, said) && close(answer) == 0 ? 0 : 2;
}

void plat_chooser_before_map(_XDisplay* dpy, unsigned long w) {
  if (!plat_chooser_tie || !dpy) return;
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.override_redirect) return;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return;
  if (children) XFree(children);
  Window holder = 0;
  if (parent != root || XGetTransientForHint(dpy, w, &holder)) return;
  XSetTransientForHint(dpy, w, plat_chooser_tie);
}
