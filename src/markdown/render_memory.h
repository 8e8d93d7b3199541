#pragma once
// The memory of one rendering, served to the Markdown library through its
// allocator hooks: every block is counted against a limit and listed, so a
// document whose tree or output would grow past the limit is abandoned
// where it stands, and all it held is handed back at once.
//
// The library cannot be told to stop: its allocator must answer or the
// process ends. So each call into it runs under `run`, which jumps back out
// of the library when an allocation would pass the limit. Nothing the
// library does needs undoing (it holds no locks and no global state while
// it parses or renders), and the blocks it leaves behind are freed here.

#include <csetjmp>
#include <cstddef>

#include <cmark-gfm.h>

namespace norvane::markdown {

class RenderMemory {
 public:
  // Serves the library on this thread until destroyed.
  explicit RenderMemory(size_t limit);
  ~RenderMemory();
  RenderMemory(const RenderMemory&) = delete;
  RenderMemory& operator=(const RenderMemory&) = delete;

  // What to hand the library for every parser, node and render of this
  // rendering.
  cmark_mem* allocator() { return &allocator_; }

  // Makes one call into the library; false when the limit was reached
  // during it (the call is left unfinished) or before it. `call` must do no
  // more than call the library: the jump out skips its frame, so it may hold
  // nothing that needs destroying.
  template <class Call>
  bool run(Call&& call) {
    if (exhausted_) return false;
    if (setjmp(jump_) != 0) return false;
    armed_ = true;
    call();
    armed_ = false;
    return true;
  }

  // True once an allocation was refused, or made outside `run` past the limit.
  bool exhausted() const { return exhausted_; }
  size_t limit() const { return limit_; }
  // The most held at once, block headers included.
  size_t peak() const { return peak_; }

  // The blocks' bookkeeping, for the allocator functions.
  struct Block;
  void* take(size_t size, bool zeroed);
  void* resize(void* pointer, size_t size);
  void give_back(void* pointer);

 private:
  void admit(size_t more);
  [[noreturn]] void refuse();
  [[noreturn]] void out_of_memory();
  void link(Block* block);
  void unlink(Block* block);

  size_t limit_;
  size_t held_ = 0;
  size_t peak_ = 0;
  bool armed_ = false;
  bool exhausted_ = false;
  Block* blocks_ = nullptr;
  std::jmp_buf jump_;
  cmark_mem allocator_;
  RenderMemory* outer_;
};

}  // namespace norvane::markdown
