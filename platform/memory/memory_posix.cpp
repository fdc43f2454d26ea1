// Work memory: the first blocks of a run are carved from one region the
// size of a huge page, which the kernel maps at the first touch, whole.
#include "platform/memory.h"
#include "platform/sanitized.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

// One huge page on x86-64 and on arm64 with 4 KB pages.
constexpr std::size_t kRegionSize = std::size_t{2} << 20;
constexpr std::size_t kAlignment = 64;

// The sanitizers watch the C library's blocks, not ours: their builds keep
// every block apart so that a write past a pool is caught.
constexpr bool kUseRegion = !ORVANTIS_SANITIZED;

struct Region {
    std::mutex lock;
    bool tried = false;
    char* base = nullptr;
    std::size_t used = 0;
};

Region& TheRegion()
{
    static Region region;
    return region;
}

// A region aligned to its size, so that one huge page can back it: twice
// the size is mapped, and what lies outside the aligned part goes back.
char* MapRegion()
{
    void* p = mmap(nullptr, 2 * kRegionSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kRegionSize - 1) & ~(kRegionSize - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (start + kRegionSize > aligned)
        munmap(reinterpret_cast<void*>(aligned + kRegionSize), start + kRegionSize - aligned);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), kRegionSize, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<char*>(aligned);
}

void* FromRegion(std::size_t size)
{
    Region& region = TheRegion();
    std::lock_guard<std::mutex> hold(region.lock);
    if (!region.tried) {
        region.tried = true;
        region.base = MapRegion();
    }
    if (region.base == nullptr || size > kRegionSize - region.used)
        return nullptr;
    char* p = region.base + region.used;
    const std::size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
    region.used = rounded < kRegionSize - region.used ? region.used + rounded : kRegionSize;
    return p;
}

bool InRegion(const void* p)
{
    Region& region = TheRegion();
    std::lock_guard<std::mutex> hold(region.lock);
    const char* at = static_cast<const char*>(p);
    return region.base != nullptr && at >= region.base && at < region.base + kRegionSize;
}

}  // namespace

extern "C" void* AllocateWorkMemory(std::size_t size)
{
    void* p = kUseRegion ? FromRegion(size) : nullptr;
    return p != nullptr ? p : std::calloc(size > 0 ? size : 1, 1);
}

extern "C" void FreeWorkMemory(void* p)
{
    // The region's blocks last as long as the process.
    if (p != nullptr && !InRegion(p))
        std::free(p);
}
