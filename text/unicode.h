// SPDX-License-Identifier: MIT
#pragma once
// Conversions between UTF-16 and the Unicode byte encodings.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/kern.h"
#include "text/puffer.h"

namespace texte {

/// UTF-8 of the text; a lone surrogate becomes U+FFFD, so that the bytes are always valid.
std::string NachUtf8(std::u16string_view Text);
/// Writes the UTF-8 of Text at Ziel, with the rules of NachUtf8, where Ziel has room for three
/// bytes a unit of Text; gives the end of what it wrote.
char* SchreibeUtf8(std::u16string_view Text, char* Ziel);

/// Writes UTF-8 bytes that PruefeUtf8 has found valid in the ANSI code page at Ziel, where Ziel
/// has room for plattform::AnsiHoechstensBytes() bytes a byte of Bytes; gives the end of what
/// it wrote. ASCII is copied as it is, every other character written as plattform::AnsiSchreibe
/// writes it; should an invalid byte come all the same, it is taken for U+FFFD. Bytes for one
/// text written in parts are the bytes for the whole where no part ends inside a sequence
/// (texte::OhneTeilzeichen). K: the kernel, whose encoder into Latin-1 (TKern::KopiereLatin1)
/// writes where it can.
char* SchreibeAnsi(std::string_view Bytes, char* Ziel, const TKern& K = Kern());
/// The same for UTF-16, where Ziel has room for plattform::AnsiHoechstensBytes() bytes a unit;
/// no part may end between the two units of a pair.
char* SchreibeAnsi(std::u16string_view Text, char* Ziel);

/// True when the ANSI code page holds every character of Text, as plattform::AnsiDarstellbar
/// asks it, which is asked only for what is not ASCII. K: the kernel that passes over what needs
/// no question.
bool AnsiDarstellbar(std::u16string_view Text, const TKern& K = Kern());

/// What a strict check of UTF-8 bytes found.
struct TUtf8Pruefung {
  bool gueltig = true;
  bool nurAscii = true;
  bool ansiDarstellbar = true;  // every character has a byte of its own in the ANSI code page
};
/// Checks UTF-8 bytes strictly, without decoding them: not gueltig on any invalid, overlong
/// or surrogate sequence, on a code point above U+10FFFF and on a sequence cut short. Without
/// AuchAnsi, whether the ANSI code page holds every character is not asked (ansiDarstellbar
/// false). K: the kernel that checks whole blocks, which a pass holds from its start.
TUtf8Pruefung PruefeUtf8(std::string_view Bytes, bool AuchAnsi = true, const TKern& K = Kern());

/// The offset of the first byte at which the strict check of PruefeUtf8 fails: the start of
/// the first sequence that is invalid, overlong, a surrogate, above U+10FFFF or cut short;
/// Bytes.size() where there is none.
std::size_t ErsteUngueltigeStelle(std::string_view Bytes);

/// True when every surrogate of the text is one of a pair.
bool PaareVollstaendig(std::u16string_view Text);
/// The offset of the first surrogate without its pair; Text.size() where there is none.
std::size_t ErsterUngepaarter(std::u16string_view Text);

/// Strict UTF-16 decoding; false on an odd number of bytes or an unpaired surrogate.
bool VonUtf16(std::string_view Bytes, bool BigEndian, TGrossUtf16& Text);

}  // namespace texte
