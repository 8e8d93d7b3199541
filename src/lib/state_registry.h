#pragma once
// Shared states that outlive a command call, registered once by type before
// the event loop starts and handed to command bodies by type afterwards.

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace norvane {

class StateRegistry {
 public:
  // Registers a state of type T built from `args`; false when T is already
  // registered (the first one stays).
  template <typename T, typename... Args>
  bool manage(Args&&... args) {
    auto [_, inserted] = states_.try_emplace(typeid(T), nullptr);
    if (inserted) states_[typeid(T)] = std::make_shared<T>(std::forward<Args>(args)...);
    return inserted;
  }

  // Registration precedes every call, so a missing state is a programming error.
  template <typename T>
  T& get() const {
    const auto found = states_.find(typeid(T));
    if (found == states_.end()) throw std::logic_error("state not registered");
    return *static_cast<T*>(found->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace norvane
