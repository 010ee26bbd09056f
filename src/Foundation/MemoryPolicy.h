#pragma once

namespace vintrel {

// How the process's allocator treats the large buffers of captures.
namespace memoryPolicy {

// Makes every allocation of a megabyte or more a mapping of its own, returned to the system
// when freed. Without it the C library raises that bound after the first large buffer is freed,
// so later capture bitmaps and encoded files come from the heaps of the threads that made them,
// and those heaps keep their peak size for the rest of the run: a tray program that took a
// burst of captures would hold twice its working set all day. Call once, first thing in main.
void keepLargeBuffersApart();

// Hands the free memory of every heap back to the system: after a burst of captures the heaps
// of the threads that encoded them keep their freed pages otherwise. Takes a few milliseconds
// for large heaps, so call it from a worker when the program has gone quiet. Any thread.
void giveBackFreeMemory();

} // namespace memoryPolicy

} // namespace vintrel
