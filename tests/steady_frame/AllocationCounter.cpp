/*
 * Replaces the program's global allocation operators so that calls of operator new can be counted
 * over a stretch of code. Each form of new goes through Allocate or AllocateAligned, which call
 * Note before taking a block from the C heap. Note counts only on a thread that is between Start
 * and Stop, since the counting state is per thread.
 */
#include "tests/steady_frame/AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

thread_local bool t_counting = false;
thread_local bool t_inHook = false;  // the stack printer may allocate itself
thread_local long t_count = 0;
thread_local int t_stacks = 0;

// Runs before the block is requested, so a request that then fails is counted too.
void Note() {
  if (!t_counting || t_inHook) return;
  ++t_count;
  // The count is already raised here: with 8 stacks asked for, allocations 1 to 8 print and the
  // 9th returns; with 0 none print.
  if (t_count > t_stacks) return;
  t_inHook = true;
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_print_stack_trace();
#endif
  t_inHook = false;
}

void* Allocate(std::size_t size) {
  Note();
  // malloc(0) may return null, which the next line would take for a failure, so an empty request
  // gets one byte.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  Note();
  const auto alignment = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  // Size 20 at alignment 16 rounds to 32; size 0 rounds to 0 and takes one full alignment instead.
  void* block = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

namespace nAllocCount {

void Start(int stacks) {
  t_count = 0;
  t_stacks = stacks;
  t_counting = true;
}

// The count stays until the next Start, so a second Stop returns the same number.
long Stop() {
  t_counting = false;
  return t_count;
}

}  // namespace nAllocCount

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// An exception leaving a noexcept function would end the program, so the failure becomes null
// here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, align);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, align);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
// Blocks from aligned_alloc are released by plain free, so the alignment is not needed.
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
