#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace util {

// What a failure is, as far as callers up the stack need to tell failures apart.
// The database kinds come from the statement's SQLSTATE, never from its text.
enum class ErrorKind {
  kInternal,
  kNotFound,              // a single-row read matched nothing
  kUniqueViolation,       // 23505: the database refused a duplicate key
  kForeignKeyViolation,   // 23503: a row names a parent that is not there (or still has children)
  kDeadlock,              // 40P01: the database broke a lock cycle by failing this transaction
  kSerializationFailure,  // 40001: a serializable transaction lost to a concurrent one
  kUnavailable,           // the database could not be reached or did not answer in time
  kRefused,               // a rule refused the request; nothing failed, the client can fix it
};

// An error value. Its message is the text that reaches clients, built by
// wrapping: Wrap("user not found") on "record not found" gives
// "user not found: record not found". The kind and the SQLSTATE survive wrapping.
struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::kInternal;
  std::string sqlstate;  // the database's five-character code; empty for other failures
  // What operators need and clients must not see (a database's host and
  // port): logged with the error, never part of an answer.
  std::string detail;

  Error() = default;
  explicit Error(std::string msg, ErrorKind k = ErrorKind::kInternal)
      : message(std::move(msg)), kind(k) {}

  [[nodiscard]] Error Wrap(std::string_view prefix) const {
    Error wrapped = *this;
    wrapped.message = std::string(prefix) + ": " + message;
    return wrapped;
  }
  bool IsNotFound() const { return kind == ErrorKind::kNotFound; }
  bool IsUniqueViolation() const { return kind == ErrorKind::kUniqueViolation; }
  bool IsForeignKeyViolation() const { return kind == ErrorKind::kForeignKeyViolation; }
  // The service, not the request, failed: the request may succeed later.
  bool IsUnavailable() const { return kind == ErrorKind::kUnavailable; }
  bool IsRefused() const { return kind == ErrorKind::kRefused; }
  // A deadlock or serialization failure: the whole transaction may be run again.
  bool IsRetryable() const {
    return kind == ErrorKind::kDeadlock || kind == ErrorKind::kSerializationFailure;
  }
};

inline constexpr std::string_view kRecordNotFound = "record not found";

inline Error NotFoundError() { return Error(std::string(kRecordNotFound), ErrorKind::kNotFound); }

// A value or an error; callers must look before they take the value.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT: implicit on purpose
  Result(Error error) : state_(std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}  // NOLINT

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return error_; }

 private:
  Error error_;
  bool failed_ = false;
};

using Status = Result<void>;

inline Status Ok() { return {}; }

}  // namespace util
