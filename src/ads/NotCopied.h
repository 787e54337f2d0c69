#pragma once
// A member that a copy of its component starts without: subscriptions and listeners
// belong to the component that made them, not to a copy of its object.
#include <utility>

namespace salon {

template <class T>
struct NotCopied {
  T value{};
  NotCopied() = default;
  NotCopied(const NotCopied&) {}
  NotCopied& operator=(const NotCopied&) { return *this; }
  T& operator*() { return value; }
  const T& operator*() const { return value; }
  T* operator->() { return &value; }
  const T* operator->() const { return &value; }
};

}  // namespace salon
