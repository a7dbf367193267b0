#pragma once

#include <QtGlobal>

// Makes the allocator map every large buffer on its own instead of carving it from the heap.
// The document's text and block tables grow by doubling; a heap buffer is copied at every
// doubling (tens of megabytes at once, a stall while a large file loads), a mapped one is
// grown in place by remapping its pages. Call once, first thing in main.
void mapLargeBuffers();
// While a large document loads (no typing then), maps buffers from 1 MB on too: a table that
// reached 8 MB on the heap is copied at its next doubling, tens of milliseconds in one go.
// Does nothing unless mapLargeBuffers was called.
void mapGrowingBuffers(bool on);

// Faults in the pages of a fresh buffer in one call, before it is filled: taking the faults one
// page at a time while writing costs about a third more. Does nothing where unsupported.
void prefaultBuffer(char* data, qsizetype size);
