#pragma once

// Makes the allocator map every large buffer on its own instead of carving it from the heap.
// The document's text and block tables grow by doubling; a heap buffer is copied at every
// doubling (tens of megabytes at once, a stall while a large file loads), a mapped one is
// grown in place by remapping its pages. Call once, first thing in main.
void mapLargeBuffers();
