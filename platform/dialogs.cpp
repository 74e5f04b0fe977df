/*
 * Each dialog first checks its script hook and, when one is set, returns whatever the hook returns
 * without showing anything; otherwise it shows the toolkit's box or runs the chooser in a child
 * process. Tests set the hooks to answer without a display.
 */
#include "platform/dialogs.h"

#include <FL/Fl_Color_Chooser.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <cstring>

#include "platform/chooser_process.h"

void (*plat_message_sink)(const char* text) = nullptr;
int (*plat_chooser_script)(const char* title, const char* filter, char* name, int size) = nullptr;
int (*plat_save_chooser_script)(const char* title, const char* filter, const char* suggested,
                                char* name, int size) = nullptr;
int (*plat_choice_script)(const char* question, const char* first, const char* second) = nullptr;
int (*plat_color_script)(const char* title, double* r, double* g, double* b, int mode) = nullptr;

void plat_message(const char* text) {
  if (plat_message_sink) {
    plat_message_sink(text);
    return;
  }
  fl_message("%s", text);
}

int plat_choose_file(const char* title, const char* filter, char* name, int size) {
  if (plat_chooser_script) return plat_chooser_script(title, filter, name, size);
  // An open chooser has no suggested name; the null becomes an empty argument for the child.
  return plat_run_chooser_process("open", title, filter, nullptr, name, size);
}

int plat_choose_save_file(const char* title, const char* filter, const char* suggested, char* name,
                          int size) {
  if (plat_save_chooser_script) return plat_save_chooser_script(title, filter, suggested, name, size);
  return plat_run_chooser_process("save", title, filter, suggested, name, size);
}

int plat_choice(const char* question, const char* first, const char* second) {
  if (plat_choice_script) return plat_choice_script(question, first, second);
  // fl_choice returns the index of the pressed button, so only the second button gives 1; any
  // other result counts as the first answer.
  return fl_choice("%s", first, second, nullptr, question) == 1 ? 1 : 0;
}

int plat_color_chooser(const char* title, double* r, double* g, double* b, int mode) {
  if (plat_color_script) return plat_color_script(title, r, g, b, mode);
  // The dereferenced values bind to the toolkit's reference parameters, so the caller's r, g and b
  // are edited in place.
  return fl_color_chooser(title, *r, *g, *b, mode);
}
