#pragma once
// A library that only one rarely used command needs is loaded by its ABI
// name on first use instead of at start: the dynamic loader would otherwise
// map and relocate it, and every library it needs in turn, on each start.

#include <string>

#include "lib/result.h"

namespace norvane::shared_library {

// Fills in function pointers from one loaded library by the functions'
// names, and keeps the first name it could not find.
class SymbolBinder {
 public:
  explicit SymbolBinder(void* handle) : handle_(handle) {}

  template <typename Function>
  void operator()(Function& function, const char* name) {
    function = reinterpret_cast<Function>(find(name));
  }

  const char* missing() const { return missing_; }

 private:
  void* find(const char* name);

  void* handle_;
  const char* missing_ = nullptr;
};

// Loads `soname`, opened once and never closed, or fails with a text that
// names it as `what` and gives the loader's reason.
Result<void*, std::string> open_library(const char* soname, const char* what);

// Closes a library that lacks the function `name`, and says so.
std::string missing_function(void* handle, const char* soname, const char* what, const char* name);

// Loads `soname` and has `bind(binder, functions)` fill `Functions` through
// a SymbolBinder; fails unless every function is found.
template <typename Functions, typename Bind>
Result<Functions, std::string> load(const char* soname, const char* what, Bind bind) {
  auto handle = open_library(soname, what);
  if (!handle) return fail(handle.error());
  Functions functions{};
  SymbolBinder binder(handle.value());
  bind(binder, functions);
  if (binder.missing()) return fail(missing_function(handle.value(), soname, what, binder.missing()));
  return functions;
}

}  // namespace norvane::shared_library
