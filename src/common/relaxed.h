// The form of what threads share without a lock: a value that another thread writes or reads while a
// search runs (a request to end a search, a thread's status, an option, a node count, whether
// tables are registered). Relaxed loads and stores are enough, since every such value is read again
// soon and a stale one only delays its effect; they are the same loads and stores as plain ones, but
// defined behaviour. Copying the value copies the current value, so records that hold one copy as
// before. A request that must not replace a stronger one already standing (a stop against the front
// end's "quit") is set with raiseTo, a relaxed compare-and-store.
//
// The exceptions, each with its reason beside it: the count of clock tests that every thread adds
// to needs an atomic read-modify-write and is std::atomic (search/timecontrol.h); and the
// transposition table's entries are plain words of one array, read and written through relaxed
// std::atomic_ref, so that an entry is the same plain pair of words as the copy of it that the
// search loads once and then tests (search/hashtable.h).
#pragma once

#include <atomic>
#include <cstddef>

namespace velmorant {

// What one processor core loads and owns at a time. A value written often by one thread keeps off
// the line of values that others read at every node: each write would take the line from them.
constexpr std::size_t CACHE_LINE_BYTES = 64;

template <typename T>
struct Relaxed {
    std::atomic<T> value{};

    constexpr Relaxed() = default;
    // Implicit, so that the value is set like a plain T.
    constexpr Relaxed(T initial) : value(initial) {}
    Relaxed(const Relaxed& other) : value(other.load()) {}
    Relaxed& operator=(const Relaxed& other) {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T newValue) {
        store(newValue);
        return *this;
    }
    T load() const { return value.load(std::memory_order_relaxed); }
    void store(T newValue) { value.store(newValue, std::memory_order_relaxed); }
    // Stores the value only over a lower one, in one step.
    void raiseTo(T newValue) {
        T current = load();
        while (current < newValue &&
               !value.compare_exchange_weak(current, newValue, std::memory_order_relaxed)) {
        }
    }
    operator T() const { return load(); }
};

}  // namespace velmorant
