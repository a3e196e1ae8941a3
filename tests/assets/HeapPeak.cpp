// Counting replacements of the global operator new and delete (see HeapPeak.h).
#include "HeapPeak.h"

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// held is the usable bytes now allocated through operator new. base is held at the last reset, and
// peak is the highest held since then. They are atomic because any thread may allocate.
std::atomic<int64_t> held{0}, base{0}, peak{0};

void* Allocate(size_t size) {
    // A zero-byte request becomes one byte, so each call still returns a distinct non-null block.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    // The usable size may exceed the request; Release subtracts the same measure, so held returns
    // to its level.
    int64_t now = held += int64_t(malloc_usable_size(block));
    int64_t highest = peak.load();
    // Raises peak only while now is higher. A failed exchange reloads highest, and the loop stops
    // once another thread has stored a value at least as high.
    while (now > highest && !peak.compare_exchange_weak(highest, now)) {
    }
    return block;
}

void Release(void* block) {
    if (block == nullptr) return;
    held -= int64_t(malloc_usable_size(block));
    std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }

namespace calidor::test {

void ResetHeapPeak() {
    base = held.load();
    peak = base.load();
}

size_t HeapPeak() { return size_t(peak.load() - base.load()); }

}  // namespace calidor::test
