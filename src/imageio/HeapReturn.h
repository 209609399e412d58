#pragma once
// How the program's memory allocator gives freed memory back to the system. By default the C library raises
// its threshold for giving a block its own mapping each time such a block is freed (up to 32 MiB): after the
// first large free, the temporaries of loading and of the first renders (compressed bytes, frame buffers,
// textures) come from the heap and stay resident there after they are freed.

namespace norvid {

// From now on every block of 128 KiB or more gets its own mapping, returned to the system when it is freed.
// Call once at the start of a program, before any thread starts.
void keepLargeBlocksOutOfHeap();

}  // namespace norvid
