#pragma once
// A two-way binding: how a control reads a value it does not own and how it writes it back.

#include <functional>
#include <utility>

template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    // A binding onto a variable that outlives it.
    static Binding of(T& variable)
    {
        return {[&variable] { return variable; }, [&variable](T value) { variable = std::move(value); }};
    }
};
