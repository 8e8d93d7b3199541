#include "markdown/render_memory.h"

#include <cstdlib>
#include <limits>

namespace norvane::markdown {

// Each block starts with its place in the list and its size; the library
// gets the bytes after it, aligned as malloc's are.
struct alignas(std::max_align_t) RenderMemory::Block {
  Block* previous;
  Block* next;
  size_t size;
};

namespace {

// The allocator hooks carry no context, so the rendering they serve is the
// one running on their thread.
thread_local RenderMemory* serving = nullptr;

RenderMemory::Block* block_of(void* pointer) { return static_cast<RenderMemory::Block*>(pointer) - 1; }

void* hook_calloc(size_t count, size_t size) {
  if (size != 0 && count > std::numeric_limits<size_t>::max() / size) return serving->take(std::numeric_limits<size_t>::max(), true);
  return serving->take(count * size, true);
}
void* hook_realloc(void* pointer, size_t size) { return serving->resize(pointer, size); }
void hook_free(void* pointer) { serving->give_back(pointer); }

}  // namespace

RenderMemory::RenderMemory(size_t limit) : limit_(limit), allocator_{hook_calloc, hook_realloc, hook_free}, outer_(serving) {
  serving = this;
}

RenderMemory::~RenderMemory() {
  while (blocks_) {
    Block* next = blocks_->next;
    std::free(blocks_);
    blocks_ = next;
  }
  serving = outer_;
}

void RenderMemory::admit(size_t more) {
  if (more <= limit_ && held_ <= limit_ - more) return;
  if (armed_) refuse();
  // Past the limit outside a call into the library: served, so the caller
  // keeps going, and marked, so the rendering fails once it looks.
  exhausted_ = true;
}

// The library's own allocator ends the process when the system has no
// memory left; inside a call this one abandons the call instead.
void RenderMemory::out_of_memory() {
  if (armed_) refuse();
  std::abort();
}

void RenderMemory::refuse() {
  exhausted_ = true;
  armed_ = false;
  std::longjmp(jump_, 1);
}

void RenderMemory::link(Block* block) {
  block->previous = nullptr;
  block->next = blocks_;
  if (blocks_) blocks_->previous = block;
  blocks_ = block;
  held_ += sizeof(Block) + block->size;
  if (held_ > peak_) peak_ = held_;
}

void RenderMemory::unlink(Block* block) {
  if (block->previous) block->previous->next = block->next;
  else blocks_ = block->next;
  if (block->next) block->next->previous = block->previous;
  held_ -= sizeof(Block) + block->size;
}

void* RenderMemory::take(size_t size, bool zeroed) {
  admit(size);
  if (size > std::numeric_limits<size_t>::max() - sizeof(Block)) out_of_memory();
  auto* block = static_cast<Block*>(zeroed ? std::calloc(1, sizeof(Block) + size) : std::malloc(sizeof(Block) + size));
  if (!block) out_of_memory();
  block->size = size;
  link(block);
  return block + 1;
}

void* RenderMemory::resize(void* pointer, size_t size) {
  if (!pointer) return take(size, false);
  Block* block = block_of(pointer);
  if (size > block->size) admit(size - block->size);
  if (size > std::numeric_limits<size_t>::max() - sizeof(Block)) out_of_memory();
  unlink(block);
  auto* moved = static_cast<Block*>(std::realloc(block, sizeof(Block) + size));
  if (!moved) {
    link(block);
    out_of_memory();
  }
  moved->size = size;
  link(moved);
  return moved + 1;
}

void RenderMemory::give_back(void* pointer) {
  if (!pointer) return;
  Block* block = block_of(pointer);
  unlink(block);
  std::free(block);
}

}  // namespace norvane::markdown
