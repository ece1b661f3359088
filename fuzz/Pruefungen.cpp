// SPDX-License-Identifier: MIT
#include "fuzz/Pruefungen.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/LxConst/LxConst.h"
#include "lib/LxParameter/LxParameter.h"
#include "platform/fehler.h"
#include "platform/ansi.h"
#include "program/Eingabe.h"
#include "program/Strom.h"
#include "text/kern.h"
#include "text/quelle.h"
#include "text/stringlist.h"
#include "text/unicode.h"

namespace pruefungen {

bool VonUtf8(std::string_view b, std::u16string& text) {
  std::u16string ergebnis;
  for (std::size_t i = 0; i < b.size();) {
    const auto s = static_cast<unsigned char>(b[i]);
    // The length of the sequence, the bits of its lead byte, the least it may encode.
    const std::size_t laenge = s < 0x80 ? 1 : s >= 0xC0 && s < 0xE0 ? 2 : s >= 0xE0 && s < 0xF0 ? 3 : s >= 0xF0 && s < 0xF8 ? 4 : 0;
    if (laenge == 0 || b.size() - i < laenge) return false;
    char32_t c = laenge == 1 ? s : s & (0x7F >> laenge);
    for (std::size_t k = 1; k < laenge; ++k) {
      const auto f = static_cast<unsigned char>(b[i + k]);
      if ((f & 0xC0) != 0x80) return false;
      c = c << 6 | (f & 0x3F);
    }
    const char32_t mindestens[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < mindestens[laenge] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c >= 0x10000) {
      ergebnis += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      ergebnis += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      ergebnis += static_cast<char16_t>(c);
    }
    i += laenge;
  }
  text = std::move(ergebnis);
  return true;
}

namespace {

std::u16string AlsText(const std::uint8_t* daten, std::size_t groesse) {
  std::u16string text(groesse / 2, u'\0');
  std::memcpy(text.data(), daten, text.size() * 2);
  return text;
}

texte::TBytepuffer AlsBytes(std::string_view b) {
  texte::TBytepuffer puffer;
  puffer.Groesse(b.size());
  if (!b.empty()) std::memcpy(puffer.data(), b.data(), b.size());
  return puffer;
}

// What is left of a text when separators, blanks, quotes and bars are taken out: what a
// splitter must keep, though it may move it between arguments.
std::u16string Kern(std::u16string_view text) {
  std::u16string kern;
  for (const char16_t c : text) {
    if (c > 0x20 && c != u'"' && c != u'|') kern += c;
  }
  return kern;
}

std::u16string Verbunden(const LxParameter::TArgumente& teile) {
  std::u16string alles;
  for (const auto& t : teile) alles += t;
  return alles;
}

// The lines of a text as the line list must split it: at CR LF, a lone CR or a lone LF; a line
// end at the very end adds no line.
std::vector<std::u16string> ErwarteteZeilen(std::u16string_view t) {
  std::vector<std::u16string> zeilen;
  std::u16string zeile;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r' || t[i] == u'\n') {
      zeilen.push_back(std::move(zeile));
      zeile.clear();
      if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
    } else {
      zeile += t[i];
    }
  }
  if (!zeile.empty()) zeilen.push_back(std::move(zeile));
  return zeilen;
}

// Loads bytes; false when the load fails, which must leave the list as it was.
bool Lade(texte::TStringList& liste, std::string_view bytes, std::string& fehler) {
  const auto vorher = liste.Puffer();
  try {
    liste.LoadFromBytes(AlsBytes(bytes));
    return true;
  } catch (const plattform::EEncodingError&) {
    if (liste.Puffer() != vorher) fehler += "a failed load changed the list; ";
    return false;
  }
}

// The literal reference of the doubling: the rules written out step by step, on lines held as
// strings: the page text taken before the first form feed of the list's text, the lists
// turned into text and back for every page. It shares no splitting of lines or pages with
// the tool, only the conversions between encodings.
namespace literal {

using TZeilen = std::vector<std::u16string>;

std::u16string Text(const TZeilen& zeilen) {
  std::u16string text;
  for (const auto& z : zeilen) text += z + u"\r\n";
  return text;
}

// The text of a file's bytes, decoded as its byte-order mark says; none where loading fails.
std::optional<std::u16string> Dekodiert(std::string_view b) {
  if (b.starts_with("\xEF\xBB\xBF")) {
    std::u16string text;
    if (!VonUtf8(b.substr(3), text)) return std::nullopt;
    return text;
  }
  if (b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF")) {
    const bool gross = b[0] == '\xFE';
    b.remove_prefix(2);
    if (b.size() % 2 != 0) return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i < b.size(); i += 2) {
      const auto x = static_cast<unsigned char>(b[i]), y = static_cast<unsigned char>(b[i + 1]);
      text += static_cast<char16_t>(gross ? (x << 8) | y : (y << 8) | x);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool hoch = text[i] >= 0xD800 && text[i] <= 0xDBFF;
      const bool tief = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
      if (tief) return std::nullopt;
      if (hoch) {
        if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
        ++i;
      }
    }
    return text;
  }
  return plattform::AnsiDekodiere(b);
}

// ErmittleFormat, every line read by index.
brldoppel::TFormat Format(const TZeilen& liste) {
  std::int64_t zeilen = -1, breite = -1, z = 0;
  for (std::size_t j = 0; j < liste.size(); ++j) {
    ++z;
    const std::u16string& zeile = liste[j];
    const std::size_t p = zeile.find(u'\f');
    if (p == std::u16string::npos) {
      breite = std::max<std::int64_t>(breite, static_cast<std::int64_t>(zeile.size()));
      continue;
    }
    zeilen = std::max(zeilen, z);
    breite = std::max<std::int64_t>(breite, static_cast<std::int64_t>(p));
    z = 1;
    const std::size_t rest = zeile.size() - p - 1;
    if (rest == 0 && j + 1 == liste.size()) {
      z = 0;
      break;
    }
    breite = std::max<std::int64_t>(breite, static_cast<std::int64_t>(rest));
  }
  return {std::max(zeilen, z), breite};
}

// HoleSeite: the text before the first form feed of the list's text; the rest becomes the
// list, cleared when it is one empty line.
std::u16string HoleSeite(TZeilen& liste) {
  const std::u16string t = Text(liste);
  const std::size_t p = t.find(u'\f');
  if (p == std::u16string::npos) {
    liste.clear();
    return t;
  }
  liste = ErwarteteZeilen(t.substr(p + 1));
  if (liste.size() == 1 && liste[0].empty()) liste.clear();
  return t.substr(0, p);
}

// VerdoppleSeiten: the lists turned into text and back for every page.
std::u16string Verdopplung(TZeilen eingabe, std::int64_t maxZeilen, std::int32_t leerzeilen) {
  TZeilen ausgabe;
  TZeilen seite = ErwarteteZeilen(HoleSeite(eingabe));
  while (!seite.empty() || !eingabe.empty()) {
    while (static_cast<std::int64_t>(seite.size()) < maxZeilen) seite.push_back(u"");
    const std::u16string kopie = Text(seite);
    for (std::int32_t k = 0; k < leerzeilen; ++k) seite.push_back(u"");
    seite = ErwarteteZeilen(Text(seite) + kopie);
    seite.back() += u'\f';
    std::u16string bisher = Text(ausgabe);
    if (!bisher.empty()) bisher.resize(bisher.size() - 2);
    ausgabe = ErwarteteZeilen(bisher + Text(seite));
    seite = ErwarteteZeilen(HoleSeite(eingabe));
  }
  return Text(ausgabe);
}

// The saved bytes of a text: in the ANSI code page where it holds every character and is not
// UTF-8, else UTF-8 after its mark.
std::string Bytes(std::u16string_view text) {
  std::string bytes;
  if (!plattform::AnsiIstUtf8() && plattform::AnsiDarstellbar(text)) {
    plattform::AnsiKodiere(text, bytes);
    return bytes;
  }
  return "\xEF\xBB\xBF" + texte::NachUtf8(text);
}

}  // namespace literal

// The engine against the literal doubling of the bytes, whose text is given where it is valid.
std::string VerdopplungMit(std::string_view bytes, std::size_t block, const std::optional<std::u16string>& text) {
  std::string fehler;
  // The engine over the bytes as a file holds them, and over a line list that holds them.
  texte::TSpeicherquelle quelle(bytes);
  brldoppel::TStrom strom(quelle, bytes.size(), block);
  auto liste = std::make_unique<texte::TStringList>();
  const bool listeGeladen = Lade(*liste, bytes, fehler);
  brldoppel::TEingabe gehalten;
  if (listeGeladen) gehalten.Halte(std::move(liste), block);
  bool geladen = true;
  try {
    strom.Pruefe();
    if (listeGeladen) gehalten.Strom().Pruefe();
  } catch (const plattform::EEncodingError&) {
    geladen = false;
  }
  if (geladen != text.has_value()) fehler += "the engine and the literal decoding disagree on loading; ";
  if (listeGeladen != text.has_value()) fehler += "the line list and the literal decoding disagree on loading; ";
  if (!geladen || !text || !listeGeladen) return fehler;

  const literal::TZeilen zeilen = ErwarteteZeilen(*text);
  const brldoppel::TFormat format = literal::Format(zeilen);
  for (brldoppel::TStrom* s : {&strom, &gehalten.Strom()}) {
    if (s->Befund().Format.Zeilen != format.Zeilen || s->Befund().Format.Breite != format.Breite) {
      fehler += "the format of the first pass differs from the literal one; ";
    }
  }
  if (zeilen.empty()) return fehler;
  for (std::int32_t leerzeilen = -1; leerzeilen <= 5; ++leerzeilen) {
    const std::u16string erwartet = literal::Verdopplung(zeilen, format.Zeilen, leerzeilen);
    if (strom.Befund().KeineSeite() != erwartet.empty()) fehler += "the first pass miscounts the pages; ";
    if (erwartet.empty()) continue;
    const std::string erwarteteBytes = literal::Bytes(erwartet);
    for (brldoppel::TStrom* s : {&strom, &gehalten.Strom()}) {
      TSpeicherziel ziel;
      s->Verdopple(ziel, static_cast<std::int32_t>(format.Zeilen), leerzeilen, true);
      if (ziel.bytes != erwarteteBytes) {
        fehler += "the doubling with " + std::to_string(leerzeilen) + " blank lines differs from the literal one (" +
                  (s == &strom ? "file" : "line list") + "); ";
      }
    }
  }
  return fehler;
}

// The lines the engine reads from a loaded list against those of the text it was loaded
// from: the format it counts and, where the text is short enough for the literal doubling,
// the pages it doubles with no blank lines.
std::string ZeilenDerListe(std::unique_ptr<texte::TStringList> liste, std::u16string_view text, bool verdoppeln) {
  brldoppel::TEingabe eingabe;
  eingabe.Halte(std::move(liste));
  brldoppel::TStrom& strom = eingabe.Strom();
  try {
    strom.Pruefe();
  } catch (const plattform::EEncodingError&) {
    return "the engine refused a loaded list; ";
  }
  std::string fehler;
  const literal::TZeilen zeilen = ErwarteteZeilen(text);
  const brldoppel::TFormat format = literal::Format(zeilen);
  if (strom.Befund().Format.Zeilen != format.Zeilen || strom.Befund().Format.Breite != format.Breite) {
    fehler += "the lines counted in a loaded list differ from the literal split; ";
  }
  const std::u16string erwartet = verdoppeln ? literal::Verdopplung(zeilen, format.Zeilen, 0) : u"";
  if (erwartet.empty()) return fehler;
  TSpeicherziel ziel;
  strom.Verdopple(ziel, static_cast<std::int32_t>(format.Zeilen), 0, true);
  if (ziel.bytes != literal::Bytes(erwartet)) {
    fehler += "the lines doubled from a loaded list differ from the literal ones; ";
  }
  return fehler;
}

}  // namespace

std::string Befehlszeile(const std::uint8_t* Daten, std::size_t Groesse) {
  std::string fehler;
  const std::u16string zeile = AlsText(Daten, Groesse);
  const LxParameter::TArgumente argumente = LxParameter::ZerlegeKommandozeile(zeile);
  // Only separators and quotes go; everything else typed stays, in its order.
  std::u16string erwartet, erhalten;
  for (const char16_t c : zeile) {
    if (c != u'"' && !(c >= 0x01 && c <= 0x20)) erwartet += c;
  }
  for (const char16_t c : Verbunden(argumente)) {
    if (c != u'"' && !(c >= 0x01 && c <= 0x20)) erhalten += c;
  }
  if (erwartet != erhalten) fehler += "the splitter lost or added characters; ";
  for (const auto& a : argumente) {
    if (a.empty()) fehler += "the splitter gave an empty argument; ";
  }

  const LxParameter::TArgumente liste =
      LxParameter::TeileAuf(LxParameter::VerbindeArgumente(argumente));
  if (liste.empty()) return fehler;
  LxConst::TCharSet schraegstrich;
  schraegstrich.set(u'/');
  const LxParameter::TParamClass p(liste, schraegstrich, true);
  LxParameter::TArgumente alle;
  for (int i = 1; i <= p.DateienCount(); ++i) alle.push_back(p.Dateien(i));
  for (int i = 1; i <= p.ParameterCount(); ++i) {
    const std::u16string parameter = p.Parameter(i);
    if (parameter.front() != u'/') fehler += "a parameter without its parameter character; ";
    alle.push_back(parameter);
  }
  for (const auto& e : alle) {
    if (e.empty() || e.front() <= 0x20 || e.back() <= 0x20) fehler += "an entry empty or untrimmed; ";
  }
  // Upper-casing keeps one character as one, so the count of what was typed stays.
  if (Kern(Verbunden(alle)).size() != Kern(Verbunden(liste)).size()) {
    fehler += "TParamClass lost or added characters; ";
  }
  for (const int i : {0, -1, p.DateienCount() + 1}) {
    if (!p.Dateien(i).empty()) fehler += "a file index out of range gave text; ";
  }
  for (const int i : {0, -1, p.ParameterCount() + 1}) {
    if (!p.Parameter(i).empty()) fehler += "a parameter index out of range gave text; ";
  }
  return fehler;
}

std::string Zeilenliste(const std::uint8_t* Daten, std::size_t Groesse) {
  std::string fehler;
  const std::string_view bytes(reinterpret_cast<const char*>(Daten), Groesse);
  for (const std::string_view marke : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
    const std::string datei = std::string(marke) + std::string(bytes);
    const std::optional<std::u16string> dekodiert = literal::Dekodiert(datei);
    auto liste = std::make_unique<texte::TStringList>();
    Lade(*liste, "vorher", fehler);
    if (!Lade(*liste, datei, fehler)) {
      if (dekodiert) fehler += "the line list refused what the literal decoding accepts; ";
      continue;
    }
    if (!dekodiert) {
      fehler += "the line list loaded what the literal decoding refuses; ";
      continue;
    }
    fehler += ZeilenDerListe(std::move(liste), *dekodiert, datei.size() <= kVerdopplungHoechstens);
  }
  return fehler;
}

std::string Verdopplung(const std::uint8_t* Daten, std::size_t Groesse) {
  std::string fehler;
  // The first byte chooses the block size of the engine, so that characters, line ends and
  // pages fall across block edges in every way; from 232 on, blocks of 64 to 244 bytes, which
  // are scanned 64 bytes at a time and end among the pages that one scan found; from 248 on,
  // the engine's own size.
  const unsigned wahl = Groesse == 0 ? 0 : Daten[0];
  const std::size_t block = wahl < 232 ? 4 + wahl % 29 : wahl < 248 ? 64 + 12 * (wahl - 232) : brldoppel::TStrom::kBlock;
  const std::string_view bytes(reinterpret_cast<const char*>(Daten) + (Groesse > 0 ? 1 : 0),
                               std::min(Groesse > 0 ? Groesse - 1 : 0, kVerdopplungHoechstens));
  const std::optional<std::u16string> text = literal::Dekodiert(bytes);

  // The engine with each kernel that this processor runs.
  const texte::TKern& vorher = texte::Kern();
  for (const texte::TKern* kern : texte::Kerne()) {
    if (!kern->Verfuegbar()) continue;
    texte::WaehleKern(*kern);
    fehler += VerdopplungMit(bytes, block, text);
  }
  texte::WaehleKern(vorher);
  return fehler;
}

}  // namespace pruefungen
