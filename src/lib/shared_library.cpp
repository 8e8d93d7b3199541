/*
 * Loads libraries with dlopen and looks up their functions with dlsym, recording the first name
 * that is missing.
 */
#include "lib/shared_library.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace norvane::shared_library {

void* SymbolBinder::find(const char* name) {
  void* function = dlsym(handle_, name);
  // Only the first missing name is kept, and it names the failure.
  if (!function && !missing_) missing_ = name;
  return function;
}

Result<void*, std::string> open_library(const char* soname, const char* what) {
  // RTLD_NOW resolves every symbol at once, so an incomplete library fails here and not at a later
  // call.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return fail(fmt::format("could not load {} {}: {}", what, soname, dlerror()));
  return handle;
}

std::string missing_function(void* handle, const char* soname, const char* what, const char* name) {
  dlclose(handle);
  return fmt::format("could not load {}: {} has no function {}", what, soname, name);
}

}  // namespace norvane::shared_library
