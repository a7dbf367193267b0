#include "platform/LargeBuffers.h"

#include <malloc.h>

void mapLargeBuffers()
{
    // A fixed threshold also stops glibc from raising it after large frees.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}
