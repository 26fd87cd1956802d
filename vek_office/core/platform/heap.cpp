#include "vek_office/core/platform/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vek {

void returnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace vek
