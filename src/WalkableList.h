#pragma once
// A vector of pointers that may change while it is being walked.
//
// Scene lists are walked by the frame loop while the callbacks it runs add and remove entries.
// Appends go to the back and are reached by the walk in progress; removals during a walk leave a
// null hole (so no entry is skipped or visited twice) and the holes are closed when the outermost
// walk ends. Outside walks, removal erases at once.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace orv {

template <typename T>
class WalkableList {
public:
    void push_back(T* item) {
        _items.push_back(item);
        ++_count;
    }

    // Removes every occurrence; returns whether there was one.
    bool removeAll(T* item) {
        bool found = false;
        for (auto& slot : _items) {
            if (slot == item && item != nullptr) {
                slot = nullptr;
                --_count;
                found = true;
            }
        }
        if (found) {
            _holes = true;
            compactIfIdle();
        }
        return found;
    }

    // Removes the first occurrence only; returns whether there was one.
    bool removeFirst(T* item) {
        auto it = std::find(_items.begin(), _items.end(), item);
        if (it == _items.end() || item == nullptr) return false;
        *it = nullptr;
        --_count;
        _holes = true;
        compactIfIdle();
        return true;
    }

    bool contains(const T* item) const {
        return item != nullptr && std::find(_items.begin(), _items.end(), item) != _items.end();
    }

    // Calls fn on every live entry in order, including entries appended during the walk.
    template <typename Fn>
    void walk(Fn&& fn) {
        ++_walking;
        for (std::size_t i = 0; i < _items.size(); ++i) {
            T* item = _items[i];
            if (item != nullptr) fn(item);
        }
        --_walking;
        compactIfIdle();
    }

    // First live entry for which pred holds, or null.
    template <typename Pred>
    T* findIf(Pred&& pred) const {
        for (T* item : _items)
            if (item != nullptr && pred(item)) return item;
        return nullptr;
    }

    // The live entries, in order.
    std::vector<T*> snapshot() const {
        std::vector<T*> out;
        out.reserve(_count);
        for (T* item : _items)
            if (item != nullptr) out.push_back(item);
        return out;
    }

    void clear() {
        if (_walking > 0) {
            for (auto& slot : _items) slot = nullptr;
            _holes = true;
        } else {
            _items.clear();
            _holes = false;
        }
        _count = 0;
    }

    std::size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    bool walking() const { return _walking > 0; }

private:
    void compactIfIdle() {
        if (_walking > 0 || !_holes) return;
        _items.erase(std::remove(_items.begin(), _items.end(), nullptr), _items.end());
        _holes = false;
    }

    std::vector<T*> _items;
    std::size_t _count = 0;
    int _walking = 0;
    bool _holes = false;
};

}  // namespace orv
