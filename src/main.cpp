/*
 * Passes the arguments and the GTK shell's entry point to the shared startup routine.
 */
#include "app/startup.h"
#include "shell/gtk/application.h"

int main(int argc, char** argv) { return norvane::run(argc, argv, norvane::shell::gtk::run_application); }
