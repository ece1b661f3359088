// SPDX-License-Identifier: MIT
#pragma once
// The error classes of the tool: every error the program body reports derives from Exception.

#include <exception>
#include <string>

namespace plattform {

/// Base error: a class name for the report and a message text (both UTF-16).
class Exception : public std::exception {
 public:
  explicit Exception(std::u16string Message) : message_(std::move(Message)) {}
  /// The name printed before ": " in the program body's report.
  virtual std::u16string KlassenName() const { return u"Exception"; }
  const std::u16string& Message() const { return message_; }
  const char* what() const noexcept override { return "brldoppel error"; }

 private:
  std::u16string message_;
};

/// An input/output error; ErrorCode is the system's error number (0 when there is none).
class EInOutError : public Exception {
 public:
  explicit EInOutError(std::u16string Message, int ErrorCode = 0)
      : Exception(std::move(Message)), errorCode_(ErrorCode) {}
  std::u16string KlassenName() const override { return u"EInOutError"; }
  int ErrorCode() const { return errorCode_; }

 private:
  int errorCode_;
};

/// Raised in place of std::bad_alloc, so that running out of memory is reported like any error.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception(u"Zu wenig Arbeitsspeicher") {}
  std::u16string KlassenName() const override { return u"EOutOfMemory"; }
};

/// A text that cannot be decoded in the encoding that its byte-order mark names.
class EEncodingError : public Exception {
 public:
  explicit EEncodingError(std::u16string Message) : Exception(std::move(Message)) {}
  std::u16string KlassenName() const override { return u"EEncodingError"; }
};

}  // namespace plattform
