// SPDX-License-Identifier: MIT
#pragma once
// Helpers shared by the unit tests: temporary folders and files, captured standard output,
// line lists loaded from bytes, and output written to memory.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/Pruefungen.h"
#include "text/stringlist.h"

namespace testhilfen {

/// A fresh folder that is removed with the object.
class TTempOrdner {
 public:
  TTempOrdner();
  ~TTempOrdner();
  const std::filesystem::path& Pfad() const { return pfad_; }
  /// The full name of a file in the folder, as the tool takes names.
  std::u16string Name(std::string_view datei) const;
  /// Writes bytes to a file in the folder and gives its name.
  std::u16string Schreibe(std::string_view datei, std::string_view bytes) const;
  std::string Lies(std::string_view datei) const;

 private:
  std::filesystem::path pfad_;
};

/// Standard output redirected into a file while the object lives.
class TAusgabeMitschnitt {
 public:
  TAusgabeMitschnitt();
  ~TAusgabeMitschnitt();
  /// The bytes written so far.
  std::string Text() const;

 private:
  TTempOrdner ordner_;
  int alt_ = -1;
};

/// The bytes that console output of Text arrives as when standard output is a file: in the
/// console's encoding, each CR LF of Text as the console's line end (LF on POSIX).
std::string KonsolenBytes(std::u16string_view Text);

/// The system's error code for a file that is missing from an existing folder.
int NichtGefunden();

/// The bytes of a file that holds Text as UTF-16 after its byte-order mark, little-endian
/// unless BigEndian.
std::string Utf16Datei(std::u16string_view Text, bool BigEndian = false);
/// A line list loaded from Bytes, as from a file that holds them. Raises what the load raises.
std::unique_ptr<texte::TStringList> Geladen(std::string_view Bytes);

using pruefungen::TSpeicherziel;

}  // namespace testhilfen
