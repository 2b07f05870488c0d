#pragma once
// The C heap of the player's process (the engine's own allocators, Mesa, the managed runtime and
// the libraries all draw on it).

// Keeps memory that is freed at the top of the heap, and blocks of up to a few megabytes, in the
// process instead of handing it back to the kernel at once. By default every free that leaves
// more than 128 KB free at the heap's top shrinks the heap, and the next frame's allocation of
// the same size grows it again: fresh pages, each zeroed by the kernel on its first touch. A
// frame that streams vertices through the GL (a buffer re-specified each frame, or client arrays
// copied into the driver's upload storage) paid that every frame. The heap now shrinks only when
// more than 64 MB at its top are free. Call it once, first thing in main. Returns false when the
// C library refused a setting.
bool KeepFreedHeapMemory();
