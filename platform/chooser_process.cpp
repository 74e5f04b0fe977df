#include "platform/chooser_process.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

const char* plat_chooser_program = nullptr;

namespace {

std::string chooser_program() {
  if (plat_chooser_program) return plat_chooser_program;
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "sun-calculator-chooser";
  self[n] = 0;
  std::string path(self);
  size_t slash = path.rfind('/');
  return path.substr(0, slash + 1) + "sun-calculator-chooser";
}

// While the chooser is up the program's windows are repainted, but what the user does to them
// waits, as under a modal dialog: a click, a key, a drop or a close would act on a program that
// is still waiting for its answer.
int only_repaints(int event, Fl_Window* w) {
  switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_MOUSEWHEEL:
    case FL_KEYDOWN:
    case FL_KEYUP:
    case FL_SHORTCUT:
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_LEAVE:
    case FL_DND_RELEASE:
    case FL_PASTE:
    case FL_CLOSE:
      return 0;
    default:
      return Fl::handle_(event, w);
  }
}

// Starts the chooser program with its standard output on a new pipe; the pipe's reading end goes
// to *out. The child ends with the program (a chooser left open with no one to answer would
// linger). The child's id, or -1.
pid_t start(const std::string& program, const char* const argv[], int* out) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  pid_t parent = getpid();
  // vfork: a program holding gigabytes of pictures has no pages to copy.
  pid_t pid = vfork();
  if (pid == 0) {
    if (dup2(fds[1], STDOUT_FILENO) < 0) _exit(127);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    execv(program.c_str(), (char* const*)argv);
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  *out = fds[0];
  return pid;
}

// What the child wrote, up to `limit` bytes; it has ended, so the pipe holds all of it (a name
// is far below the pipe's capacity) unless something it started holds the pipe open too.
std::string answer(int fd, size_t limit) {
  fcntl(fd, F_SETFL, O_NONBLOCK);
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      text.append(buf, (size_t)n);
      if (text.size() > limit) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return text;
}

}  // namespace

int plat_run_chooser_process(const char* mode, const char* title, const char* filter,
                             const char* suggested, char* name, int size) {
  std::string program = chooser_program();
  const char* argv[] = {program.c_str(), mode,    title ? title : "", filter ? filter : "",
                        suggested ? suggested : "", nullptr};
  int out = -1;
  pid_t pid = start(program, argv, &out);
  if (pid < 0) {
    fprintf(stderr, "file chooser: cannot start %s: %s\n", program.c_str(), strerror(errno));
    return -1;
  }
  Fl_Event_Dispatch before = Fl::event_dispatch();
  Fl::event_dispatch(only_repaints);
  int status = 0;
  for (;;) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) {
      status = -1;
      break;
    }
    Fl::wait(0.05);
  }
  Fl::event_dispatch(before);
  const size_t limit = 1 << 16;
  std::string chosen = answer(out, limit);
  close(out);

  if (status == -1) {
    fprintf(stderr, "file chooser: lost track of its process\n");
    return -1;
  }
  if (WIFSIGNALED(status)) {
    fprintf(stderr, "file chooser: ended by signal %d (%s)\n", WTERMSIG(status),
            strsignal(WTERMSIG(status)));
    return -1;
  }
  int code = WEXITSTATUS(status);
  if (code == 0 && chosen.size() <= limit) {
    snprintf(name, (size_t)size, "%s", chosen.c_str());
    return 0;
  }
  if (code == 1) return 1;
  if (code == 127)
    fprintf(stderr, "file chooser: cannot start %s\n", program.c_str());
  else
    fprintf(stderr, "file chooser: failed (status %d)\n", code);
  return -1;
}

int plat_chooser_main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s open|save title filter suggested-name\n", argc > 0 ? argv[0] : "");
    return 3;
  }
  Fl_Native_File_Chooser chooser;
  if (strcmp(argv[1], "open") == 0) {
    chooser.type(Fl_Native_File_Chooser::BROWSE_FILE);
  } else if (strcmp(argv[1], "save") == 0) {
    chooser.type(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
    if (argv[4][0]) chooser.preset_file(argv[4]);
  } else {
    fprintf(stderr, "%s: unknown mode %s\n", argv[0], argv[1]);
    return 3;
  }
  chooser.title(argv[2]);
  if (argv[3][0]) chooser.filter(argv[3]);
  int r = chooser.show();
  if (r == 1) return 1;
  if (r != 0) {
    const char* why = chooser.errmsg();
    fprintf(stderr, "file chooser: %s\n", why ? why : "failed");
    return 2;
  }
  const char* f = chooser.filename();
  fputs(f ? f : "", stdout);
  return fflush(stdout) == 0 ? 0 : 2;
}
