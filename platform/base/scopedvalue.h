#pragma once
// A variable set for one block and given its former value back on every way out of it, a throw included.

#include <type_traits>
#include <utility>

template <class T> class PvScopedValue {
public:
    PvScopedValue(T& var, std::type_identity_t<T> value) : m_var(var), m_old(var) { m_var = value; }
    ~PvScopedValue() { m_var = m_old; }
    PvScopedValue(const PvScopedValue&) = delete;
    PvScopedValue& operator=(const PvScopedValue&) = delete;

private:
    T& m_var;
    T m_old;
};

// Runs fn with var set to value for its length.
template <class T, class Fn> void PvWithValue(T& var, std::type_identity_t<T> value, Fn&& fn)
{
    PvScopedValue<T> scope(var, value);
    std::forward<Fn>(fn)();
}
