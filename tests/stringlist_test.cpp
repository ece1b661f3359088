// SPDX-License-Identifier: MIT
#include "text/stringlist.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fehler.h"
#include "tests/Hilfen.h"

using texte::TStringList;
using namespace std::string_literals;

namespace {

std::vector<std::u16string> Zeilen(const TStringList& liste) {
  std::vector<std::u16string> z;
  for (std::size_t i = 0; i < liste.Count(); ++i) z.push_back(liste.Get(i));
  return z;
}

using Z = std::vector<std::u16string>;

// Loads the list from a file that holds bytes, as the run does.
void LadeDatei(TStringList& liste, const testhilfen::TTempOrdner& ordner, std::string_view bytes) {
  plattform::TEingabedatei datei;
  datei.Oeffne(ordner.Schreibe("ein.brl", bytes));
  liste.LoadFromStream(datei);
}

TEST(StringList, TextIsSplitAtEveryKindOfLineEnd) {
  const struct {
    std::u16string text;
    Z zeilen;
  } faelle[] = {
      {u"", {}},
      {u"\r\n", {u""}},
      {u"A\r\nB\r\nC\r\n", {u"A", u"B", u"C"}},
      {u"A\r\nB", {u"A", u"B"}},
      {u"A\r\n\r\n", {u"A", u""}},
      {u"A\n\rB", {u"A", u"", u"B"}},
      {u"A\r\r\nB", {u"A", u"", u"B"}},
      {u"A\rB\nC", {u"A", u"B", u"C"}},
      {u"A\r\nB\fC\r\nD\r\n", {u"A", u"B\fC", u"D"}},
      // NUL is an ordinary character: nothing after it is lost.
      {std::u16string(u"A\0B\r\nC", 6), {std::u16string(u"A\0B", 3), u"C"}},
  };
  for (const auto& f : faelle) EXPECT_EQ(Zeilen(*testhilfen::Geladen(testhilfen::Utf16Datei(f.text))), f.zeilen);
}

TEST(StringList, LoadsByByteOrderMark) {
  testhilfen::TTempOrdner ordner;
  const struct {
    std::string bytes;
    Z zeilen;
  } faelle[] = {
      {"", {}},
      {"A\r\nB\r\n", {u"A", u"B"}},
      {"\xEF\xBB\xBF" "A\r\nB", {u"A", u"B"}},
      {"\xFF\xFE" "A\0\r\0\n\0"s, {u"A"}},
      {"\xFE\xFF" "\0A\0\r\0\n\0B"s, {u"A", u"B"}},
      {"\xEF\xBB\xBF" "\xE2\xA0\x81\xE2\xA0\x83", {u"\u2801\u2803"}},
      {"\xEF\xBB\xBF", {}},
      // Without a mark the bytes are Windows-1252, every one of them a character.
      {"\x80\x81\xE4\x9F", {u"\u20AC\u0081\u00E4\u0178"}},
      {std::string("A\0B\r\nC", 6), {std::u16string(u"A\0B", 3), u"C"}},
  };
  for (const auto& f : faelle) {
    TStringList liste;
    LadeDatei(liste, ordner, f.bytes);
    EXPECT_EQ(Zeilen(liste), f.zeilen) << f.bytes;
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
    TStringList liste;
    LadeDatei(liste, ordner, "alt");
    const auto vorher = liste.Puffer();
    EXPECT_THROW(LadeDatei(liste, ordner, bytes), plattform::EEncodingError);
    EXPECT_EQ(liste.Puffer(), vorher);
    EXPECT_EQ(Zeilen(liste), Z{u"alt"});
  }
}

}  // namespace
