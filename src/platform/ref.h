#pragma once
// Handles that read null from the moment their target is destroyed.
#include <memory>

namespace engine {

class Handled;

// Shared between a target and every handle to it; the target clears it when it dies.
struct Lifeline {
  Handled* target = nullptr;
};

// Base of everything a Ref can point at (objects and components).
class Handled {
 public:
  Handled() : life_(std::make_shared<Lifeline>(Lifeline{this})) {}
  Handled(const Handled&) : Handled() {}  // a copy is a new thing with its own handles
  Handled& operator=(const Handled&) { return *this; }
  virtual ~Handled() { life_->target = nullptr; }

  const std::shared_ptr<Lifeline>& lifeline() const { return life_; }
  bool alive() const { return !killed_; }  // the lifeline's answer, without reaching it

 protected:
  void kill() {
    life_->target = nullptr;
    killed_ = true;
  }

 private:
  std::shared_ptr<Lifeline> life_;
  bool killed_ = false;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : life_(target ? target->lifeline() : nullptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return life_ && life_->target ? static_cast<T*>(life_->target) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { life_.reset(); }

  // Used when copying a subtree: point this handle at another target.
  const std::shared_ptr<Lifeline>& lifeline() const { return life_; }
  void rebind(const std::shared_ptr<Lifeline>& life) { life_ = life; }

 private:
  std::shared_ptr<Lifeline> life_;
};

}  // namespace engine
