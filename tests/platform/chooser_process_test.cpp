// The file chooser's process: what the viewer makes of the chooser program's answer, its failure
// and its end by a fault, with stand-in chooser programs (small shell scripts); and what the
// program's windows do while it is up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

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

}  // namespace

TEST_F(ChooserProcess, AnswersOfTheChooser) {
  struct {
    const char* what;
    const char* body;
    int size;
    int result;
    const char* name;
  } cases[] = {
      {"a name", "printf '%s' '/data/N47E008.hgt'", 256, 0, "/data/N47E008.hgt"},
      {"a name with blanks and a line feed", "printf '/a b/c\\nd.gif'", 256, 0, "/a b/c\nd.gif"},
      {"a name longer than the room", "printf '%s' '/data/N47E008.hgt'", 8, 0, "/data/N"},
      {"cancelled", "exit 1", 256, 1, ""},
      {"the chooser says it failed", "echo 'no display' >&2; exit 2", 256, -1, ""},
      {"an end by a fault", "kill -SEGV $$", 256, -1, ""},
      {"an end by a fault after a name", "printf '/x.gif'; kill -SEGV $$", 256, -1, ""},
      {"an answer without status 0", "printf '/x.gif'; exit 5", 256, -1, ""},
  };
  for (auto& c : cases) {
    chooser(c.body);
    char name[256] = "";
    EXPECT_EQ(plat_run_chooser_process("open", "Choose file", "", nullptr, name, c.size), c.result)
        << c.what;
    EXPECT_STREQ(name, c.name) << c.what;
  }
}

TEST_F(ChooserProcess, AChooserThatCannotStartIsAFailure) {
  std::string missing = tmp_.path + "/no-such-chooser";
  plat_chooser_program = missing.c_str();
  char name[64] = "";
  EXPECT_EQ(plat_choose_file("Choose file", "", name, sizeof name), -1);
  chooser("exit 0");
  chmod(program_.c_str(), 0644);  // not executable
  EXPECT_EQ(plat_choose_file("Choose file", "", name, sizeof name), -1);
}

// The open and save choosers hand the chooser its mode, title, filter and suggested name as they
// are, tabs and line feeds of the filter included.
TEST_F(ChooserProcess, TheChooserGetsModeTitleFilterAndSuggestedName) {
  std::string args = tmp_.path + "/args";
  chooser("for a in \"$@\"; do printf '%s|' \"$a\"; done > '" + args + "'; exit 1");
  const char* filter = "Srtm3/1\t*.{hgt,hgt.zip}\nSrtm30\t*.{dem,dem.zip}";
  char name[64];
  EXPECT_EQ(plat_choose_file("Choose file", filter, name, sizeof name), 1);
  EXPECT_EQ(read_file(args), std::string("open|Choose file|") + filter + "||");
  EXPECT_EQ(plat_choose_save_file("Choose file", " \t*.jpg", "picture.jpg", name, sizeof name), 1);
  EXPECT_EQ(read_file(args), "save|Choose file| \t*.jpg|picture.jpg|");
}

namespace {

// A window that counts what reaches it.
struct Counting : Fl_Window {
  Counting() : Fl_Window(40, 40, "counting") {}
  int handle(int e) override {
    if (e == FL_PUSH || e == FL_KEYDOWN || e == FL_SHORTCUT || e == FL_DND_ENTER) input++;
    return Fl_Window::handle(e);
  }
  void draw() override {
    draws++;
    Fl_Window::draw();
  }
  int input = 0, draws = 0;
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

}  // namespace

// While the chooser is up the program's windows are drawn but take no input, as under a modal
// dialog; afterwards they take it again.
TEST_F(ChooserProcess, WindowsAreDrawnButTakeNoInputWhileTheChooserIsUp) {
  Counting w;
  counting = &w;
  w.show();
  while (!w.visible() || w.draws == 0) Fl::wait(0.05);
  chooser("sleep 1; exit 1");
  Fl::add_timeout(0.3, act_on_the_window);
  char name[64];
  EXPECT_EQ(plat_choose_file("Choose file", "", name, sizeof name), 1);
  EXPECT_EQ(w.input, 0) << "input reached the window while the chooser was up";
  EXPECT_GT(w.draws, draws_asked_at) << "the window was not drawn while the chooser was up";
  Fl::handle(FL_PUSH, &w);
  EXPECT_EQ(w.input, 1) << "input does not reach the window after the chooser";
  w.hide();
  counting = nullptr;
}

// The chooser program itself, without a display: arguments it does not understand.
TEST(ChooserProgram, RefusesArgumentsItDoesNotUnderstand) {
  char prog[] = "sun-calculator-chooser", open[] = "open", odd[] = "print", t[] = "t", f[] = "",
       s[] = "";
  char* too_few[] = {prog, open, t, nullptr};
  EXPECT_EQ(plat_chooser_main(3, too_few), 3);
  char* unknown_mode[] = {prog, odd, t, f, s, nullptr};
  EXPECT_EQ(plat_chooser_main(5, unknown_mode), 3);
}
