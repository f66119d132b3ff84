#pragma once
// A callback that can be compared, so it can be unsubscribed again.
#include <any>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

namespace ZOLT {

/// Wraps a callable taking one dynamic value. Two Callbacks are equal when they bind the same
/// member function to the same object (Callback::Bind), or when one is a copy of the other.
/// An empty Callback is skipped by whoever calls it.
class Callback {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}
    /// A plain callable; equal only to its own copies.
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, const std::any&> &&
                                                !std::is_same_v<std::decay_t<F>, Callback>>>
    Callback(F f) : fn_(std::move(f)), target_(nullptr), id_(NextId()) {}

    /// obj->method(value); equal for the same object and method.
    template <class C>
    static Callback Bind(C* obj, void (C::*method)(const std::any&)) {
        Callback c;
        c.fn_ = [obj, method](const std::any& v) { (obj->*method)(v); };
        c.target_ = obj;
        static_assert(sizeof(method) <= sizeof(c.method_));
        std::memcpy(c.method_, &method, sizeof(method));
        c.methodSize_ = sizeof(method);
        return c;
    }

    void operator()(const std::any& value) const { fn_(value); }
    explicit operator bool() const { return static_cast<bool>(fn_); }

    friend bool operator==(const Callback& a, const Callback& b) {
        if (!a.fn_ || !b.fn_) return !a.fn_ && !b.fn_;
        if (a.target_ || b.target_)
            return a.target_ == b.target_ && a.methodSize_ == b.methodSize_ &&
                   std::memcmp(a.method_, b.method_, a.methodSize_) == 0;
        return a.id_ == b.id_;
    }

private:
    static long long NextId() {
        static std::atomic<long long> next{1};
        return next.fetch_add(1);
    }
    std::function<void(const std::any&)> fn_;
    const void* target_ = nullptr;
    unsigned char method_[2 * sizeof(void*)]{};
    size_t methodSize_ = 0;
    long long id_ = 0;
};

} // namespace ZOLT
