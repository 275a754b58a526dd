#pragma once

#include <cstddef>
#include <cstring>
#include <exception>

#include "audio/backend/AudioStatus.h"

namespace tonvale {

// A failed session or unit call: what was being done and the status it
// answered. Thrown and caught inside the operation that made the call, which
// then ends quietly.
class CAXException : public std::exception {
 public:
  static constexpr std::size_t kMaximumOperationLength = 255;

  CAXException(const char* operation, OSStatus error) noexcept : error_(error) {
    if (operation == nullptr) return;
    std::size_t length = std::strlen(operation);
    if (length > kMaximumOperationLength) length = kMaximumOperationLength;
    std::memcpy(operation_, operation, length);
    operation_[length] = '\0';
  }

  const char* what() const noexcept override { return operation_; }
  const char* operation() const noexcept { return operation_; }
  OSStatus error() const noexcept { return error_; }

 private:
  char operation_[kMaximumOperationLength + 1] = {};
  OSStatus error_;
};

inline void throwIfError(OSStatus status, const char* operation) {
  if (status != kNoErr) throw CAXException(operation, status);
}

}  // namespace tonvale
