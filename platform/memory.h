#pragma once
// How the process keeps its memory. Call first thing in main, before the toolkit starts.
namespace plat {
// Big blocks (the pictures, the window's image) go into a reserve of the heap that the kernel
// may back with huge pages, so the memory goes back at the end in a few pieces instead of
// thousands of small pages (about 1.5 ms of an exit). Harmless where the kernel has no huge
// pages. Returns whether the reserve was made.
bool PrepareMemory();
}
