// SPDX-License-Identifier: MIT
#pragma once
// The system's "ANSI code page": the encoding of files without a byte-order mark and of the output.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace plattform {

/// True when every byte decodes to one character that encodes back to the same byte, so that
/// text in this code page can be processed as bytes and written out unchanged.
bool AnsiIstByteTransparent();
/// True when the code page is UTF-8; a file saved in it then starts with a byte-order mark.
bool AnsiIstUtf8();

/// Decodes bytes of the code page; never fails.
std::u16string AnsiDekodiere(std::string_view Bytes);
/// Appends the code page's bytes for Text to Ziel. Gives false when a character has no
/// byte of its own in the code page (it is then written as the code page's replacement).
bool AnsiKodiere(std::u16string_view Text, std::string& Ziel);
/// The most bytes the code page writes for one 16-bit character: 1, 2 for the code pages of two
/// bytes per character, 4 for UTF-8.
std::size_t AnsiHoechstensBytes();
/// Writes the code page's bytes for Text at Ziel, as AnsiKodiere appends them, where Ziel has
/// room for AnsiHoechstensBytes() bytes a unit of Text; gives the end of what it wrote. Bytes
/// for one text written in parts are the bytes for the whole where no part ends between the
/// two units of a pair.
char* AnsiSchreibe(std::u16string_view Text, char* Ziel);
/// True when every character of Text has a byte of its own in the code page.
bool AnsiDarstellbar(std::u16string_view Text);
/// Where the code page is the tool's own, one byte a character, the table from character to
/// byte: for a 16-bit character c beyond ASCII below its size, c's byte, or 0 where the code
/// page has none of its own for c. Empty where the system converts: then AnsiSchreibe and
/// AnsiDarstellbar ask it.
std::span<const unsigned char> AnsiTabelle();

}  // namespace plattform
