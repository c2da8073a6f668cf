#pragma once
// The transform-dirty flags of all objects, one byte each, side by side in one array; each
// object holds the slot it took for its lifetime. Kept apart from the objects so that the first
// walk after a level was built clears thousands of flags by writing a few cache lines, instead
// of bringing every object into the cache for one byte.
//
// Constant-initialised and never freed, like the registry: an object may be destroyed during
// static destruction at exit, and its slot must still be there to give back. Objects live on
// the main thread only, as the rest of the scene does.
#include <cstdint>
#include <cstdlib>
#include <new>

namespace orv {

class DirtyFlags {
public:
    // A slot of its own for a new object, flagged dirty.
    std::uint32_t acquire() {
        std::uint32_t slot;
        if (_freeCount != 0) {
            slot = _free[--_freeCount];
        } else {
            if (_count == _capacity) grow();
            slot = _count++;
        }
        _bytes[slot] = 1;
        return slot;
    }
    // Gives the slot of a destroyed object back.
    void release(std::uint32_t slot) { _free[_freeCount++] = slot; }

    bool get(std::uint32_t slot) const { return _bytes[slot] != 0; }
    void set(std::uint32_t slot, bool dirty) { _bytes[slot] = dirty ? 1 : 0; }

private:
    void grow() {
        // The free list never holds more slots than were handed out, so it grows with the flags
        // and giving a slot back never allocates.
        const std::uint32_t capacity = _capacity == 0 ? 1024 : 2 * _capacity;
        if (capacity <= _capacity) throw std::bad_alloc();  // past 2^32 objects
        void* bytes = std::realloc(_bytes, capacity);
        if (bytes == nullptr) throw std::bad_alloc();
        _bytes = static_cast<std::uint8_t*>(bytes);
        void* free = std::realloc(_free, std::size_t(capacity) * sizeof(std::uint32_t));
        if (free == nullptr) throw std::bad_alloc();
        _free = static_cast<std::uint32_t*>(free);
        _capacity = capacity;
    }

    std::uint8_t* _bytes = nullptr;
    std::uint32_t* _free = nullptr;
    std::uint32_t _count = 0;
    std::uint32_t _capacity = 0;
    std::uint32_t _freeCount = 0;
};

}  // namespace orv
