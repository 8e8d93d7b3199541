// Linked into the checked program only. A GTK program leaves its toolkit's
// and WebKit's allocations to the end of the process by design, so a leak
// report at exit would be noise: leak detection is off here (the native
// tests keep it). Address and undefined-behaviour checks stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
