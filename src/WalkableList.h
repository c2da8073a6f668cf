#pragma once
// A vector of pointers that may change while it is being walked.
//
// Scene lists are walked by the frame loop while the callbacks it runs add and remove entries.
// Appends go to the back and are reached by the walk in progress; removals during a walk leave a
// null hole (so no entry is skipped or visited twice) and the holes are closed when the outermost
// walk ends. Outside walks, removal erases at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

// How a list changed, for walkers that keep a copy of it up to date instead of copying it again.
enum class ListChange : std::uint8_t {
    kAppended,  // the entry goes to the back
    kErased,    // the entry goes and the ones after it move up by one (no walk in progress)
    kHoled,     // the entry goes and leaves a hole (a walk is in progress)
    kMoved,     // entries moved: holes were closed, or the list was cleared
};

// Counts the changes of the lists that share it; a walker that keeps positions can tell they are
// still valid, and may ask to hear of a change just before it happens, and of which list changed
// (its owner and kind, as the list was told), which entry came or went (null for a compaction)
// and how.
struct ChangeCounter {
    std::uint64_t count = 0;
    void (*beforeChange)(void* context) = nullptr;
    void* context = nullptr;
    void (*listChanged)(void* context, void* owner, int list, void* item, ListChange change) = nullptr;
    void* listContext = nullptr;
    void note(void* owner, int list, void* item, ListChange change) {
        if (beforeChange != nullptr) beforeChange(context);
        ++count;
        if (listChanged != nullptr) listChanged(listContext, owner, list, item, change);
    }
};

template <typename T>
class WalkableList {
public:
    // Every later change of the entries or of their positions (appends, removals, compaction)
    // is noted in the counter, naming the list by its owner.
    void countChangesIn(ChangeCounter* counter, void* owner, int list = 0) {
        _counter = counter;
        _owner = owner;
        _list = static_cast<std::uint8_t>(list);
    }

    void push_back(T* item) {
        changed(item, ListChange::kAppended);
        _items.push_back(item);
        ++_count;
    }

    // Removes every occurrence; returns whether there was one.
    bool removeAll(T* item) {
        if (item == nullptr) return false;
        auto first = std::find(_items.begin(), _items.end(), item);
        if (first == _items.end()) return false;
        changed(item, _walking > 0 ? ListChange::kHoled : ListChange::kErased);
        for (auto it = first; it != _items.end(); ++it) {
            if (*it == item) {
                *it = nullptr;
                --_count;
            }
        }
        _holes = true;
        if (_walking > 0) _holesFromWalk = true;
        compactIfIdle();
        return true;
    }

    // Removes the entry at `position`, where the caller keeps track of it, or every occurrence when
    // it is not there (the list was compacted since); returns whether there was one. Without a
    // walk in progress the hole is closed at once, so a caller removing many entries holds a walk
    // open meanwhile (beginWalk / endWalk) to keep its positions valid and close them all in one go.
    bool removeAt(std::size_t position, T* item) {
        if (position >= _items.size() || _items[position] != item || item == nullptr) return removeAll(item);
        changed(item, _walking > 0 ? ListChange::kHoled : ListChange::kErased);
        _items[position] = nullptr;
        --_count;
        _holes = true;
        if (_walking > 0) _holesFromWalk = true;
        compactIfIdle();
        return true;
    }

    // Removes the first occurrence only; returns whether there was one.
    bool removeFirst(T* item) {
        auto it = std::find(_items.begin(), _items.end(), item);
        if (it == _items.end() || item == nullptr) return false;
        changed(item, _walking > 0 ? ListChange::kHoled : ListChange::kErased);
        *it = nullptr;
        --_count;
        _holes = true;
        if (_walking > 0) _holesFromWalk = true;
        compactIfIdle();
        return true;
    }

    bool contains(const T* item) const {
        return item != nullptr && std::find(_items.begin(), _items.end(), item) != _items.end();
    }

    // Calls fn on every live entry in order, including entries appended during the walk.
    template <typename Fn>
    void walk(Fn&& fn) {
        beginWalk();
        finishWalk(0, fn);
    }

    // A walk in pieces, for walkers that follow a copy of the list while nothing changes and go
    // on with the live list from a position once something did: beginWalk, then finishWalk from
    // the position after the last entry handled (it ends the walk), or endWalk.
    void beginWalk() { ++_walking; }
    template <typename Fn>
    void finishWalk(std::size_t from, Fn&& fn) {
        for (std::size_t i = from; i < _items.size(); ++i) {
            T* item = _items[i];
            if (item != nullptr) fn(item);
        }
        endWalk();
    }
    void endWalk() {
        --_walking;
        compactIfIdle();
    }
    // Positions including holes, for walkers that keep them.
    std::size_t slotCount() const { return _items.size(); }
    T* slot(std::size_t i) const { return _items[i]; }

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
        // Each entry that goes is named, as a removal names it.
        if (_counter != nullptr && !_items.empty()) {
            bool named = false;
            for (T* item : _items)
                if (item != nullptr) {
                    changed(item, ListChange::kMoved);
                    named = true;
                }
            if (!named) changed(nullptr, ListChange::kMoved);
        }
        if (_walking > 0) {
            for (auto& slot : _items) slot = nullptr;
            _holes = true;
            _holesFromWalk = true;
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
    void changed(T* item, ListChange change) {
        if (_counter != nullptr) _counter->note(_owner, _list, item, change);
    }
    void compactIfIdle() {
        if (_walking > 0 || !_holes) return;
        // A removal outside walks was told as an erasure: closing its own hole is no further news.
        if (_holesFromWalk) changed(nullptr, ListChange::kMoved);
        _items.erase(std::remove(_items.begin(), _items.end(), nullptr), _items.end());
        _holes = false;
        _holesFromWalk = false;
    }

    // The walk counter and the hole flag first: walkers touch them on every list they pass.
    int _walking = 0;
    bool _holes = false;
    bool _holesFromWalk = false;  // some hole was left by a removal during a walk
    std::uint8_t _list = 0;       // which of its owner's lists this is, for the change notes
    std::size_t _count = 0;
    std::vector<T*> _items;
    ChangeCounter* _counter = nullptr;
    void* _owner = nullptr;
};

}  // namespace orv
