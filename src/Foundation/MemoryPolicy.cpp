#include "Foundation/MemoryPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vintrel {

void memoryPolicy::keepLargeBuffersApart()
{
#if defined(__GLIBC__)
    // A fixed threshold also stops the library from moving it later.
    static_cast<void>(mallopt(M_MMAP_THRESHOLD, 1024 * 1024));
#endif
}

void memoryPolicy::giveBackFreeMemory()
{
#if defined(__GLIBC__)
    static_cast<void>(malloc_trim(0));
#endif
}

} // namespace vintrel
