#include "platform/LargeBuffers.h"

#include <malloc.h>

void mapLargeBuffers()
{
    // A fixed threshold also stops glibc from raising it after large frees. Not lower: the
    // buffers Qt makes on every key in a very long line would then be fresh pages each time.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
}
