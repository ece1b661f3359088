#pragma once
// Conversions between UTF-16 and the Unicode byte encodings.

#include <string>
#include <string_view>

#include "platform/speicher.h"

namespace plattform {

/// UTF-8 of the text. A lone surrogate U+DC80..U+DCFF stands for the raw byte it escapes
/// (see VonUtf8MitEscape); any other lone surrogate becomes U+FFFD.
std::string NachUtf8(std::u16string_view Text);
/// Appends the UTF-8 of Text to Ziel, with the rules of NachUtf8.
void HaengeUtf8An(std::u16string_view Text, std::string& Ziel);

/// Strict UTF-8 decoding; false on any invalid, overlong or surrogate sequence.
bool VonUtf8(std::string_view Bytes, std::u16string& Text);
/// Lenient UTF-8 decoding for names from the system: each invalid byte b becomes U+DC00+b,
/// so that NachUtf8 gives the original bytes back.
std::u16string VonUtf8MitEscape(std::string_view Bytes);

/// What a strict check of UTF-8 bytes found.
struct TUtf8Pruefung {
  bool gueltig = true;
  bool nurAscii = true;
  bool ansiDarstellbar = true;  // every character has a byte of its own in the ANSI code page
};
/// Checks UTF-8 bytes with the rules of VonUtf8, without decoding them.
TUtf8Pruefung PruefeUtf8(std::string_view Bytes);

/// Strict UTF-16 decoding; false on an odd number of bytes or an unpaired surrogate.
bool VonUtf16(std::string_view Bytes, bool BigEndian, TGrossUtf16& Text);

}  // namespace plattform
