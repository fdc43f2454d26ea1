// Handles of the layer's objects: a slot index, the kind of object and a
// generation in one pointer-sized value, so a stale or foreign handle is
// recognised without touching freed memory, and a lookup is an index.
#ifndef ORVANTIS_PLATFORM_CORE_HANDLES_H
#define ORVANTIS_PLATFORM_CORE_HANDLES_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orvantis::platform::core {

enum class Kind : std::uint32_t { Window = 1, Menu, Dc, Bitmap, Pen, Brush, Cursor };

static_assert(sizeof(void*) == 8, "handles pack a generation, a kind and a slot into 64 bits");

inline Kind kind_of(const void* handle) {
    return static_cast<Kind>((reinterpret_cast<std::uintptr_t>(handle) >> 24) & 0xff);
}

// Objects of one kind. Each lives in its own allocation, so pointers to it
// stay valid while others are added.
template <class T, Kind K>
class HandleTable {
public:
    // Stores `value` and returns its handle with a pointer to the stored object.
    std::pair<void*, T*> add(T value) {
        std::uint32_t index;
        if (free_.empty()) {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        } else {
            index = free_.back();
            free_.pop_back();
        }
        Slot& slot = slots_[index];
        slot.object = std::make_unique<T>(std::move(value));
        return {encode(index, slot.generation), slot.object.get()};
    }

    T* find(const void* handle) const {
        const auto bits = reinterpret_cast<std::uintptr_t>(handle);
        const auto index = static_cast<std::uint32_t>(bits & 0xffffff);
        if (kind_of(handle) != K || index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[index];
        if (slot.generation != static_cast<std::uint32_t>(bits >> 32)) return nullptr;
        return slot.object.get();
    }

    bool remove(const void* handle) {
        if (find(handle) == nullptr) return false;
        const auto index = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle) & 0xffffff);
        Slot& slot = slots_[index];
        slot.object.reset();
        ++slot.generation;
        free_.push_back(index);
        return true;
    }

    template <class F>
    void for_each(F&& f) {
        for (std::uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].object) f(encode(i, slots_[i].generation), *slots_[i].object);
        }
    }

private:
    struct Slot {
        std::uint32_t generation = 1;
        std::unique_ptr<T> object;
    };

    static void* encode(std::uint32_t index, std::uint32_t generation) {
        const std::uintptr_t bits = (static_cast<std::uintptr_t>(generation) << 32) |
                                    (static_cast<std::uintptr_t>(K) << 24) | index;
        return reinterpret_cast<void*>(bits);
    }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace orvantis::platform::core

#endif
