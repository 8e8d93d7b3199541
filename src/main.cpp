#include "lib/startup.h"

int main(int argc, char** argv) { return norvane::run(argc, argv); }
