#include "HeapReturn.h"

#include <malloc.h>

namespace norvid {

void keepLargeBlocksOutOfHeap() {
  // Once set, glibc moves neither this threshold nor the heap's trim threshold (128 KiB) again.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

}  // namespace norvid
