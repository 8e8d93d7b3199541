#pragma once

#include "shell/core/shell.h"

namespace norvane::shell::gtk {

// Runs the program in one GTK window with a WebKitGTK web view.
int run_application(ShellSetup& setup);

}  // namespace norvane::shell::gtk
