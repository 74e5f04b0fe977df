#include "platform/chooser_process.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/chooser_program.h"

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

// The window the chooser's is tied to: the program's first top-level window on the screen, the
// one the toolkit's chooser took when it ran in this process. 0 when none is shown.
unsigned long tie_window() {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (!w->parent() && !w->override()) return fl_xid(w);
  return 0;
}

// The chooser that is up: what the event filter and the pipe's reader share with the wait.
struct Chooser {
  pid_t pid = -1;
  int out = -1;  // the reading end of the chooser's standard output
  bool out_ended = false;
  std::string said;  // what the chooser wrote, up to `room` bytes
  size_t room = 0;
  std::unique_ptr<Fl_Widget_Tracker> closing;  // the window a close request came to
};
Chooser* chooser_up = nullptr;

// While the chooser is up the program's windows are repainted, but what the user does to them
// waits, as under a modal dialog: a click, a key or a drop would act on a program that is still
// waiting for its answer. A close request is not dropped: it ends the chooser, and is carried out
// once the chooser is gone.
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
      return 0;
    case FL_CLOSE:
      if (chooser_up && !chooser_up->closing && w)
        chooser_up->closing.reset(new Fl_Widget_Tracker(w));
      return 1;
    default:
      return Fl::handle_(event, w);
  }
}

// Takes what the chooser wrote so far. What lies past the room is read and dropped: the chooser
// must never wait on a full pipe, which would leave both waiting for good.
void read_answer(int fd, void* data) {
  Chooser* c = (Chooser*)data;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      c->said.append(buf, std::min((size_t)n, c->room - c->said.size()));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if ((n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) && !c->out_ended) {
      c->out_ended = true;
      Fl::remove_fd(fd);
    }
    return;
  }
}

// An ignored SIGCHLD, which a launcher may leave behind and which is inherited across exec, has
// the system reap the chooser as it ends: its exit status, which tells an answer from a fault,
// would be lost. The default holds while this lives; the inherited setting comes back after.
class ChildStatusKept {
 public:
  ChildStatusKept() {
    sigaction(SIGCHLD, nullptr, &before_);
    bool ignored = !(before_.sa_flags & SA_SIGINFO) && before_.sa_handler == SIG_IGN;
    if (ignored || (before_.sa_flags & SA_NOCLDWAIT)) {
      struct sigaction dfl = {};
      dfl.sa_handler = SIG_DFL;
      sigemptyset(&dfl.sa_mask);
      changed_ = sigaction(SIGCHLD, &dfl, nullptr) == 0;
    }
  }
  ~ChildStatusKept() {
    if (changed_) sigaction(SIGCHLD, &before_, nullptr);
  }

 private:
  struct sigaction before_ = {};
  bool changed_ = false;
};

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
    // A program started with its standard descriptors closed may get the pipe as number 1,
    // which dup2 would leave to be closed at exec.
    if (fds[1] == STDOUT_FILENO ? fcntl(fds[1], F_SETFD, 0) < 0
                                : dup2(fds[1], STDOUT_FILENO) < 0)
      _exit(127);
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

// What the chooser's end and its words make of it; see plat_run_chooser_process.
int verdict(const std::string& program, int status, const std::string& said, char* name, int size) {
  if (WIFSIGNALED(status)) {
    fprintf(stderr, "file chooser: ended by signal %d (%s)\n", WTERMSIG(status),
            strsignal(WTERMSIG(status)));
    return -1;
  }
  int code = WEXITSTATUS(status);
  if (code == 0) {
    const size_t head = strlen(plat_chooser_chosen);
    if (said.compare(0, head, plat_chooser_chosen) == 0) {
      if (size > 0) snprintf(name, (size_t)size, "%s", said.c_str() + head);
      return 0;
    }
    if (said == plat_chooser_cancelled) return 1;
    fprintf(stderr, "file chooser: ended without an answer\n");
  } else if (code == 127) {
    fprintf(stderr, "file chooser: cannot start %s\n", program.c_str());
  } else {
    fprintf(stderr, "file chooser: failed (status %d)\n", code);
  }
  return -1;
}

}  // namespace

int plat_run_chooser_process(const char* mode, const char* title, const char* filter,
                             const char* suggested, char* name, int size) {
  std::string program = chooser_program();
  char window[32] = "";
  if (unsigned long id = tie_window()) snprintf(window, sizeof window, "%lu", id);
  const char* argv[] = {program.c_str(), mode, title ? title : "", filter ? filter : "",
                        suggested ? suggested : "", window, nullptr};
  ChildStatusKept keep_status;
  Chooser c;
  c.room = strlen(plat_chooser_chosen) + strlen(plat_chooser_cancelled) + (size > 0 ? size : 0);
  c.pid = start(program, argv, &c.out);
  if (c.pid < 0) {
    fprintf(stderr, "file chooser: cannot start %s: %s\n", program.c_str(), strerror(errno));
    return -1;
  }
  fcntl(c.out, F_SETFL, O_NONBLOCK);
  Fl::add_fd(c.out, FL_READ, read_answer, &c);
  Chooser* outer = chooser_up;
  chooser_up = &c;
  Fl_Event_Dispatch before = Fl::event_dispatch();
  Fl::event_dispatch(only_repaints);
  int status = 0;
  bool lost = false, ended = false;
  for (;;) {
    pid_t w = waitpid(c.pid, &status, WNOHANG);
    if (w == c.pid) break;
    if (w < 0 && errno != EINTR) {
      lost = true;
      break;
    }
    if (c.closing && !ended) {
      // The chooser holds nothing to keep; a stopped or hung one must go all the same.
      kill(c.pid, SIGKILL);
      ended = true;
      continue;
    }
    Fl::wait(0.05);
  }
  Fl::event_dispatch(before);
  chooser_up = outer;
  read_answer(c.out, &c);
  if (!c.out_ended) Fl::remove_fd(c.out);
  close(c.out);

  if (c.closing) {
    if (Fl_Widget* w = c.closing->widget()) Fl::handle(FL_CLOSE, w->as_window());
    return 1;
  }
  if (lost) {
    fprintf(stderr, "file chooser: lost track of its process\n");
    return -1;
  }
  return verdict(program, status, c.said, name, size);
}
