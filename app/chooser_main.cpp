// The file chooser's own program: the viewer runs it for "Open SRTM..." and the export, so that a
// fault of the desktop's chooser ends only this process.
#include "platform/chooser_process.h"

int main(int argc, char** argv) { return plat_chooser_main(argc, argv); }
