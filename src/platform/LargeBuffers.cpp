#include "platform/LargeBuffers.h"

#include <atomic>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr int kLargeBuffer = 8 << 20;
// Above the pieces a loading file comes in, so those stay on the heap.
constexpr int kGrowingBuffer = 1 << 20;
std::atomic_bool g_mapping = false;
} // namespace

void mapLargeBuffers()
{
    // A fixed threshold also stops glibc from raising it after large frees. Not lower: the
    // buffers Qt makes on every key in a very long line would then be fresh pages each time.
    g_mapping = true;
    mallopt(M_MMAP_THRESHOLD, kLargeBuffer);
    // A fixed threshold also keeps the trim threshold at its 128 KB default: the megabytes Qt
    // frees after each key in a 100,000-character line went back to the system and came back
    // as fresh pages on the next key (121 ms a key instead of 78). Twice the threshold is
    // what glibc itself would choose; releasing line layouts still trims everything.
    mallopt(M_TRIM_THRESHOLD, 2 * kLargeBuffer);
}

void mapGrowingBuffers(bool on)
{
    if (g_mapping)
        mallopt(M_MMAP_THRESHOLD, on ? kGrowingBuffer : kLargeBuffer);
}

void prefaultBuffer(char* data, qsizetype size)
{
#ifdef MADV_POPULATE_WRITE
    // Only the pages wholly inside the buffer: the advice is for memory this caller owns.
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}
