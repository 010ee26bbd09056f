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

} // namespace memoryPolicy

} // namespace vintrel
