// Work memory on Windows: the C library's blocks. Large pages there need
// a privilege that users do not hold.
#include "platform/memory.h"

#include <cstdlib>

extern "C" void* AllocateWorkMemory(std::size_t size)
{
    return std::calloc(size > 0 ? size : 1, 1);
}

extern "C" void FreeWorkMemory(void* p)
{
    std::free(p);
}
