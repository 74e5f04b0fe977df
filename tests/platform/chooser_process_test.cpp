// The file chooser's process: what the viewer makes of the chooser program's answer, its failure
// and its end by a fault, with stand-in chooser programs (small shell scripts); what the
// program's windows do while it is up, a close request among them; and the wait in a program
// started with SIGCHLD ignored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/chooser_process.h"
#include "platform/dialogs.h"
#include "support/temp_dir.h"

namespace {

class ChooserProcess : public ::testing::Test {
 protected:
  void expect_answers();
  void TearDown() override { plat_chooser_program = nullptr; }

  // A stand-in chooser program running `body` under /bin/sh; it becomes the chooser.
  void chooser(const std::string& body) {
    program_ = tmp_.path + "/chooser.sh";
    std::ofstream f(program_);
    f << "#!/bin/sh\n" << body << "\n";
    f.close();
    chmod(program_.c_str(), 0755);
    plat_chooser_program = program_.c_str();
  }

  TempDir tmp_{"chooser_process"};
  std::string program_;
};

std::string read_file(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// What the chooser program writes for a name chosen, in a stand-in's shell.
std::string says_chosen(const std::string& name) { return "printf 'chosen\\n%s' '" + name + "'"; }
const char* const says_cancelled = "printf 'cancelled\\n'";

// The answers, the toolkit's and a sanitizer's statuses and the chooser's faults, each with what
// the viewer makes of it.
struct Answer {
  const char* what;
  std::string body;
  int size;
  int result;
  const char* name;
};

std::vector<Answer> answers() {
  return {
      {"a name", says_chosen("/data/N47E008.hgt"), 256, 0, "/data/N47E008.hgt"},
      {"a name with blanks and a line feed", "printf 'chosen\\n/a b/c\\nd.gif'", 256, 0,
       "/a b/c\nd.gif"},
      {"a name longer than the room", says_chosen("/data/N47E008.hgt"), 8, 0, "/data/N"},
      {"cancelled", says_cancelled, 256, 1, ""},
      {"status 1 without an answer (the toolkit cannot reach the display)",
       "echo \"Can't open display\" >&2; exit 1", 256, -1, ""},
      {"status 0 without an answer", "exit 0", 256, -1, ""},
      {"an answer it does not know", "printf '/x.gif'", 256, -1, ""},
      {"the chooser says it failed", "echo 'no display' >&2; exit 2", 256, -1, ""},
      {"cancelled, then status 1 (a sanitizer's report at the end)",
       std::string(says_cancelled) + "; exit 1", 256, -1, ""},
      {"an end by a fault", "kill -SEGV $$", 256, -1, ""},
      {"an end by a fault after a name", says_chosen("/x.gif") + "; kill -SEGV $$", 256, -1, ""},
      {"a name without status 0", says_chosen("/x.gif") + "; exit 5", 256, -1, ""},
  };
}

}  // namespace

// Every stand-in of the table gives its own result and name.
void ChooserProcess::expect_answers() {
  for (auto& c : answers()) {
    chooser(c.body);
    char name[256] = "";
    EXPECT_EQ(plat_run_chooser_process("open", "Choose file", "", nullptr, name, c.size), c.result)
        << c.what;
    EXPECT_STREQ(name, c.name) << c.what;
  }
}

TEST_F(ChooserProcess, AnswersOfTheChooser) {
  expect_answers();
}

// A launcher may leave SIGCHLD ignored, and that is inherited across exec: the system would then
// reap the chooser and take its exit status with it. The answers stay what they are, and the
// program's own setting is left as it was.
TEST_F(ChooserProcess, AnswersAreTheSameWithSigchldIgnored) {
  struct sigaction ignore = {}, before = {}, after = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &before), 0);
  expect_answers();
  sigaction(SIGCHLD, &before, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN) << "the program's own SIGCHLD setting was not given back";
}

// An answer past the pipe's capacity (64 KiB) is read while the chooser writes it: neither waits
// on the other. The stand-in gives up after a while, so that a wait that reads only at the end
// fails rather than hangs.
TEST_F(ChooserProcess, AnAnswerPastThePipesCapacityDoesNotBlock) {
  chooser("printf 'chosen\\n'; timeout 20 sh -c \"head -c 200000 /dev/zero | tr '\\\\0' a\"");
  char name[256] = "";
  EXPECT_EQ(plat_run_chooser_process("open", "Choose file", "", nullptr, name, sizeof name), 0);
  EXPECT_EQ(std::string(name), std::string(255, 'a'));
}

// A viewer started with its standard input and output closed gets the answer's pipe as
// descriptors 0 and 1; the chooser must still get the pipe as its standard output.
TEST_F(ChooserProcess, AViewerStartedWithoutStandardOutputStillGetsTheAnswer) {
  chooser(says_chosen("/x.gif"));
  EXPECT_EXIT(
      {
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
        char name[64] = "";
        int r = plat_run_chooser_process("open", "Choose file", "", nullptr, name, sizeof name);
        _exit(r == 0 && std::string(name) == "/x.gif" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ChooserProcess, AChooserThatCannotStartIsAFailure) {
  std::string missing = tmp_.path + "/no-such-chooser";
  plat_chooser_program = missing.c_str();
  char name[64] = "";
  EXPECT_EQ(plat_choose_file("Choose file", "", name, sizeof name), -1);
  chooser(says_cancelled);
  chmod(program_.c_str(), 0644);  // not executable
  EXPECT_EQ(plat_choose_file("Choose file", "", name, sizeof name), -1);
}

// The open and save choosers hand the chooser its mode, title, filter and suggested name as they
// are, tabs and line feeds of the filter included, and the window to tie its own to: the
// program's window on the screen, none while no window is shown.
TEST_F(ChooserProcess, TheChooserGetsModeTitleFilterSuggestedNameAndWindow) {
  std::string args = tmp_.path + "/args";
  chooser("for a in \"$@\"; do printf '%s|' \"$a\"; done > '" + args + "'; " + says_cancelled);
  const char* filter = "Srtm3/1\t*.{hgt,hgt.zip}\nSrtm30\t*.{dem,dem.zip}";
  char name[64];
  EXPECT_EQ(plat_choose_file("Choose file", filter, name, sizeof name), 1);
  EXPECT_EQ(read_file(args), std::string("open|Choose file|") + filter + "|||");
  EXPECT_EQ(plat_choose_save_file("Choose file", " \t*.jpg", "picture.jpg", name, sizeof name), 1);
  EXPECT_EQ(read_file(args), "save|Choose file| \t*.jpg|picture.jpg||");

  Fl_Window w(40, 40, "viewer");
  w.show();
  while (!w.visible()) Fl::wait(0.05);
  EXPECT_EQ(plat_choose_file("Choose file", filter, name, sizeof name), 1);
  EXPECT_EQ(read_file(args),
            std::string("open|Choose file|") + filter + "||" + std::to_string(fl_xid(&w)) + "|");
  w.hide();
}

namespace {

// A window that counts what reaches it, and its closes.
struct Counting : Fl_Window {
  Counting() : Fl_Window(40, 40, "counting") { callback(close_it); }
  int handle(int e) override {
    if (e == FL_PUSH || e == FL_KEYDOWN || e == FL_SHORTCUT || e == FL_DND_ENTER) input++;
    return Fl_Window::handle(e);
  }
  void draw() override {
    draws++;
    Fl_Window::draw();
  }
  // What a close does to the viewer's window: the toolkit's default, the window hides.
  static void close_it(Fl_Widget* w, void*) {
    ((Counting*)w)->closes++;
    Fl_Window::default_callback((Fl_Window*)w, nullptr);
  }
  int input = 0, draws = 0, closes = 0;
};

Counting* counting = nullptr;
int draws_asked_at = -1;

void act_on_the_window(void*) {
  Fl::handle(FL_PUSH, counting);
  Fl::handle(FL_KEYDOWN, counting);
  Fl::handle(FL_DND_ENTER, counting);
  draws_asked_at = counting->draws;
  counting->redraw();
}

void ask_to_close(void*) { Fl::handle(FL_CLOSE, counting); }

// Ends the stand-in whose id is in the file, so that a wait that would never end fails instead.
void end_the_stand_in(void* pid_file) {
  pid_t pid = atoi(read_file(*(std::string*)pid_file).c_str());
  if (pid > 0) kill(pid, SIGKILL);
}

}  // namespace

// While the chooser is up the program's windows are drawn but take no input, as under a modal
// dialog; afterwards they take it again.
TEST_F(ChooserProcess, WindowsAreDrawnButTakeNoInputWhileTheChooserIsUp) {
  Counting w;
  counting = &w;
  w.show();
  while (!w.visible() || w.draws == 0) Fl::wait(0.05);
  chooser(std::string("sleep 1; ") + says_cancelled);
  Fl::add_timeout(0.3, act_on_the_window);
  char name[64];
  EXPECT_EQ(plat_choose_file("Choose file", "", name, sizeof name), 1);
  EXPECT_EQ(w.input, 0) << "input reached the window while the chooser was up";
  EXPECT_GT(w.draws, draws_asked_at) << "the window was not drawn while the chooser was up";
  EXPECT_EQ(w.closes, 0);
  Fl::handle(FL_PUSH, &w);
  EXPECT_EQ(w.input, 1) << "input does not reach the window after the chooser";
  w.hide();
  counting = nullptr;
}

// A close request to the program's window while the chooser is up ends the chooser, whatever it
// is doing, as a cancel, and then closes the window as a close does at any other time.
TEST_F(ChooserProcess, ACloseRequestEndsTheChooserAndThenClosesTheWindow) {
  std::string pid_file = tmp_.path + "/pid";
  struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"a chooser that never ends", "while :; do sleep 1; done"},
      {"one that ignores the signals to end", "trap '' TERM INT HUP; while :; do sleep 1; done"},
      {"one that is stopped", "kill -STOP $$"},
      {"one that has written a name", says_chosen("/x.gif") + "; while :; do sleep 1; done"},
  };
  for (auto& c : cases) {
    Counting w;
    counting = &w;
    w.show();
    while (!w.visible()) Fl::wait(0.05);
    chooser("echo $$ > '" + pid_file + "'; " + c.body);
    Fl::add_timeout(0.5, ask_to_close);
    Fl::add_timeout(30, end_the_stand_in, &pid_file);
    char name[64] = "";
    EXPECT_EQ(plat_choose_file("Choose file", "", name, sizeof name), 1) << c.what;
    Fl::remove_timeout(end_the_stand_in, &pid_file);
    Fl::remove_timeout(ask_to_close);
    EXPECT_STREQ(name, "") << c.what;
    EXPECT_EQ(w.closes, 1) << c.what << ": the close was not carried out";
    EXPECT_FALSE(w.shown()) << c.what;
    pid_t pid = atoi(read_file(pid_file).c_str());
    EXPECT_TRUE(pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
        << c.what << ": the chooser is still there";
    counting = nullptr;
  }
}
