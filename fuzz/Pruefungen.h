// SPDX-License-Identifier: MIT
#pragma once
// The properties the fuzz targets check, one function per target. Each takes the fuzzer's
// bytes and gives an empty text when every property holds, else what was broken. The unit
// tests run the same checks over the seed corpus and every finding kept in the tree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pruefungen {

/// The Windows command-line splitter and TParamClass on the bytes as 16-bit text.
std::string Befehlszeile(const std::uint8_t* Daten, std::size_t Groesse);
/// Loading the bytes into a line list with no byte-order mark and with each one (after the
/// UTF-16 LE mark, the bytes are any 16-bit text), and the lines the engine reads from it.
std::string Zeilenliste(const std::uint8_t* Daten, std::size_t Groesse);
/// The engine's loading, format count and doubling of the bytes, read as a file and from a
/// line list, against a literal reference written from the rules in fuzz/Pruefungen.cpp
/// (ARCHITECTURE.md describes the rules), for every blank-line count from -1 to 5.
std::string Verdopplung(const std::uint8_t* Daten, std::size_t Groesse);

/// Strict UTF-8 decoding, written apart from the tool's own check, as the reference the tests
/// hold it against: false on any invalid, overlong or surrogate sequence, on a code point
/// above U+10FFFF and on a sequence cut short.
bool VonUtf8(std::string_view Bytes, std::u16string& Text);

/// Bytes written to memory, as the output file would get them: the target of the sink in the
/// checks and the unit tests.
struct TSpeicherziel {
  std::string bytes;
  void Schreibe(std::string_view b) { bytes += b; }
  void SchreibeStuecke(const std::string_view* stuecke, std::size_t anzahl) {
    for (std::size_t i = 0; i < anzahl; ++i) bytes += stuecke[i];
  }
};

/// The largest input Verdopplung takes: the literal doubling takes time in its square.
inline constexpr std::size_t kVerdopplungHoechstens = 4096;

}  // namespace pruefungen
