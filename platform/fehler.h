// SPDX-License-Identifier: MIT
#pragma once
// The error classes of the tool: every error the program body reports derives from Exception.

#include <exception>
#include <string>
#include <string_view>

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

/// An input/output error. ErrorCode is the system's error number (errno, or the Win32 error
/// on Windows), 0 where the system reported none; Zusammenhang says what was being done and
/// on which name, for whoever looks at the error: the report shows only the message.
class EInOutError : public Exception {
 public:
  explicit EInOutError(std::u16string Message, int ErrorCode = 0, std::u16string Zusammenhang = {})
      : Exception(std::move(Message)), errorCode_(ErrorCode), zusammenhang_(std::move(Zusammenhang)) {}

  /// A step that the system refused with ErrorCode: the message "Ein-/Ausgabefehler <code>",
  /// the context Tat followed by the name in double quotes, where there is one
  /// ("Lesen von \"buch.brl\""). The system's text for the code says why.
  static EInOutError System(int ErrorCode, std::u16string_view Tat, std::u16string_view Name = {}) {
    EInOutError e(u"Ein-/Ausgabefehler " + Dezimal(ErrorCode), ErrorCode, Kontext(Tat, Name));
    e.vomSystem_ = true;
    e.name_ = Name;
    return e;
  }
  /// A step that the tool's own rule refused: Grund, in German, is the message and says why;
  /// ErrorCode is the system's code that stands nearest to it; the context as for System.
  static EInOutError Regel(std::u16string Grund, int ErrorCode, std::u16string_view Tat,
                           std::u16string_view Name = {}) {
    EInOutError e(std::move(Grund), ErrorCode, Kontext(Tat, Name));
    e.name_ = Name;
    return e;
  }
  /// A file that ended before the size it was measured with: it changed while it was read.
  /// ErrorCode 0, as the system reported nothing; the context as for System.
  static EInOutError Veraendert(std::u16string_view Tat, std::u16string_view Name = {}) {
    return Regel(u"Die Datei hat sich beim Lesen verändert", 0, Tat, Name);
  }

  std::u16string KlassenName() const override { return u"EInOutError"; }
  int ErrorCode() const { return errorCode_; }
  const std::u16string& Zusammenhang() const { return zusammenhang_; }
  /// True when the system refused the step: the system's text for ErrorCode says why; else
  /// the message does.
  bool VomSystem() const { return vomSystem_; }
  /// The name the refused step was on: a file, or one component of a path that was walked.
  const std::u16string& Name() const { return name_; }

 private:
  static std::u16string Kontext(std::u16string_view tat, std::u16string_view name) {
    std::u16string kontext(tat);
    if (!name.empty()) kontext.append(u" \"").append(name).append(u"\"");
    return kontext;
  }
  static std::u16string Dezimal(int zahl) {
    const std::string ziffern = std::to_string(zahl);
    return std::u16string(ziffern.begin(), ziffern.end());
  }

  int errorCode_;
  std::u16string zusammenhang_;
  bool vomSystem_ = false;
  std::u16string name_;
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
