// SPDX-License-Identifier: MIT
#include "text/stringlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fehler.h"
#include "program/Eingabe.h"
#include "tests/Hilfen.h"

using texte::TStringList;
using namespace std::string_literals;

namespace {

// The line list as the run uses it: a file loaded whole, its lines read from the list's buffer
// by the engine, in blocks of a few bytes so that lines fall across their edges.

// Loads the list from a file that holds bytes, as the run does.
void LadeDatei(TStringList& liste, const testhilfen::TTempOrdner& ordner, std::string_view bytes) {
  plattform::TEingabedatei datei;
  datei.Oeffne(ordner.Schreibe("ein.brl", bytes));
  liste.LoadFromStream(datei);
}

// The pages of a loaded list doubled, with no blank lines between the copies: every line
// ended by CR LF, each copy padded to the page length, the second with a form feed.
std::string Verdoppelt(std::unique_ptr<TStringList> liste) {
  brldoppel::TEingabe eingabe;
  eingabe.Halte(std::move(liste), 5);
  brldoppel::TStrom& strom = eingabe.Strom();
  strom.Pruefe();
  testhilfen::TSpeicherziel ziel;
  strom.Verdopple(ziel, static_cast<std::int32_t>(strom.Befund().Format.Zeilen), 0, true);
  return ziel.bytes;
}

// The text of every case is ASCII, so that with each byte-order mark, and with none, the
// lines are the same and go out as the same bytes.
TEST(StringList, LoadedTextIsSplitAtEveryKindOfLineEnd) {
  const struct {
    std::u16string text;
    std::string verdoppelt;
  } faelle[] = {
      {u"", ""},
      {u"\r\n", "\r\n\f\r\n"},
      {u"A\r\nB\r\nC\r\n", "A\r\nB\r\nC\r\nA\r\nB\r\nC\f\r\n"},
      {u"A\r\nB", "A\r\nB\r\nA\r\nB\f\r\n"},
      {u"A\r\n\r\n", "A\r\n\r\nA\r\n\f\r\n"},
      {u"A\n\rB", "A\r\n\r\nB\r\nA\r\n\r\nB\f\r\n"},
      {u"A\r\r\nB", "A\r\n\r\nB\r\nA\r\n\r\nB\f\r\n"},
      {u"A\rB\nC", "A\r\nB\r\nC\r\nA\r\nB\r\nC\f\r\n"},
      {u"A\r\nB\fC\r\nD\r\n", "A\r\nB\r\nA\r\nB\fC\r\nD\r\nC\r\nD\f\r\n"},
      // NUL is an ordinary character: nothing after it is lost.
      {u"A\0B\r\nC"s, "A\0B\r\nC\r\nA\0B\r\nC\f\r\n"s},
  };
  for (const auto& f : faelle) {
    const std::string bytes(f.text.begin(), f.text.end());
    for (const std::string& datei : {bytes, "\xEF\xBB\xBF" + bytes, testhilfen::Utf16Datei(f.text),
                                     testhilfen::Utf16Datei(f.text, true)}) {
      EXPECT_EQ(Verdoppelt(testhilfen::Geladen(datei)), f.verdoppelt) << datei;
    }
  }
}

TEST(StringList, LoadsByByteOrderMark) {
  testhilfen::TTempOrdner ordner;
  const struct {
    std::string bytes;
    std::string verdoppelt;
  } faelle[] = {
      {"\xEF\xBB\xBF", ""},
      {"\xFF\xFE" "A\0\r\0\n\0"s, "A\r\nA\f\r\n"},
      {"\xFE\xFF" "\0A\0\r\0\n\0B"s, "A\r\nB\r\nA\r\nB\f\r\n"},
      // Decoded, and written in the ANSI code page, which holds every character.
      {"\xFE\xFF" "\0\xC4"s, "\xC4\r\n\xC4\f\r\n"},
      {"\xEF\xBB\xBF" "\xC3\xA4\xE2\x82\xAC", "\xE4\x80\r\n\xE4\x80\f\r\n"},
      // Braille, which the ANSI code page lacks, goes out as UTF-8 after its mark.
      {"\xEF\xBB\xBF" "\xE2\xA0\x81\xE2\xA0\x83",
       "\xEF\xBB\xBF" "\xE2\xA0\x81\xE2\xA0\x83\r\n" "\xE2\xA0\x81\xE2\xA0\x83\f\r\n"},
      // Without a mark the bytes are in the ANSI code page, every one of them a character.
      {"\x80\x81\xE4\x9F", "\x80\x81\xE4\x9F\r\n\x80\x81\xE4\x9F\f\r\n"},
  };
  for (const auto& f : faelle) {
    auto liste = std::make_unique<TStringList>();
    LadeDatei(*liste, ordner, f.bytes);
    EXPECT_EQ(Verdoppelt(std::move(liste)), f.verdoppelt) << f.bytes;
  }
}

TEST(StringList, RefusesInvalidEncodingsAndKeepsItsText) {
  testhilfen::TTempOrdner ordner;
  const std::string faelle[] = {
      "\xEF\xBB\xBF\xFF",            // not UTF-8
      "\xEF\xBB\xBF\xC0\x80",        // overlong
      "\xEF\xBB\xBF\xED\xA0\x80",    // encoded surrogate
      "\xFF\xFE" "A",                // odd number of bytes
      "\xFF\xFE\x00\xD8" "A\0"s,      // high surrogate without its pair
      "\xFE\xFF\xDC\x00"s,            // low surrogate alone
  };
  for (const std::string& bytes : faelle) {
    auto liste = std::make_unique<TStringList>();
    LadeDatei(*liste, ordner, "alt");
    const auto vorher = liste->Puffer();
    EXPECT_THROW(LadeDatei(*liste, ordner, bytes), plattform::EEncodingError);
    EXPECT_EQ(liste->Puffer(), vorher);
    EXPECT_EQ(Verdoppelt(std::move(liste)), "alt\r\nalt\f\r\n");
  }
}

}  // namespace
