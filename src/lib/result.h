#pragma once
// A value or an error, for command bodies and the helpers they call.

#include <utility>
#include <variant>

namespace norvane {

template <typename E>
struct Failure {
  E error;
};

template <typename E>
Failure<E> fail(E error) { return {std::move(error)}; }

// Success without a value answers null.
struct Nothing {};

template <typename T, typename E>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <typename F>
  Result(Failure<F> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

}  // namespace norvane
