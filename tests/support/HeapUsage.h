#pragma once

#include <malloc.h>

#include <cstddef>

// Present when a sanitizer's allocator replaces malloc, whose own statistics then read zero.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__ ((weak));

namespace test
{
    inline bool heapCountIsExact() { return __sanitizer_get_current_allocated_bytes != nullptr; }

    // Bytes the program holds on the heap now, on every thread's arena, not counting memory freed but
    // kept by the allocator. glibc counts its per-thread caches as in use, so its figure drifts by some
    // kilobytes; a sanitizer's count is exact.
    inline long long liveHeapBytes()
    {
        if (heapCountIsExact())
            return (long long) __sanitizer_get_current_allocated_bytes();

        const auto info = mallinfo2();
        return (long long) (info.uordblks + info.hblkhd);
    }
}
