#pragma once
// A list of plain values whose first N live inside it: while it stays that short, reading
// it follows no pointer and growing it allocates nothing. Past N it moves to the heap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine {

template <class T, uint32_t N>
class InlineList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

 public:
  InlineList() {}
  InlineList(const InlineList&) = delete;
  InlineList& operator=(const InlineList&) = delete;
  InlineList(InlineList&& other) noexcept { take(other); }
  InlineList& operator=(InlineList&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~InlineList() { release(); }

  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& back() { return data()[size_ - 1]; }

  void push_back(const T& value) {
    if (size_ == capacity_) grow();
    data()[size_++] = value;
  }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }

 private:
  bool onHeap() const { return capacity_ > N; }
  T* data() { return onHeap() ? heap_ : local_; }
  const T* data() const { return onHeap() ? heap_ : local_; }

  void grow() {
    const uint32_t capacity = 2 * capacity_;
    T* bigger = new T[capacity];
    std::memcpy(bigger, data(), size_ * sizeof(T));
    release();
    heap_ = bigger;
    capacity_ = capacity;
  }
  // Frees the heap part, if any; the values are left to the caller.
  void release() {
    if (onHeap()) delete[] heap_;
    capacity_ = N;
  }
  void take(InlineList& other) {
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (other.onHeap())
      heap_ = other.heap_;
    else
      std::memcpy(local_, other.local_, size_ * sizeof(T));
    other.size_ = 0;
    other.capacity_ = N;
  }

  uint32_t size_ = 0;
  uint32_t capacity_ = N;
  union {
    T local_[N];
    T* heap_;
  };
};

}  // namespace engine
