// SPDX-License-Identifier: MIT
#include "fuzz/Pruefungen.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "lib/LxConst/LxConst.h"
#include "lib/LxParameter/LxParameter.h"
#include "platform/fehler.h"
#include "program/Doppelseiten.h"
#include "program/Seiten.h"
#include "program/Strom.h"
#include "text/quelle.h"
#include "text/stringlist.h"

namespace pruefungen {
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

std::vector<std::u16string> Zeilen(const texte::TStringList& liste) {
  std::vector<std::u16string> zeilen;
  for (std::size_t i = 0; i < liste.Count(); ++i) zeilen.push_back(liste.Get(i));
  return zeilen;
}

// Loads bytes; false when the load fails, which must leave the list as it was.
bool Lade(texte::TStringList& liste, std::string_view bytes, std::string& fehler) {
  const std::u16string vorher = liste.Text();
  try {
    liste.LoadFromBytes(AlsBytes(bytes));
    return true;
  } catch (const plattform::EEncodingError&) {
    if (liste.Text() != vorher) fehler += "a failed load changed the list; ";
    return false;
  }
}

// The format step as the design writes it: every line read by index.
brldoppel::TFormat LiteralesFormat(const texte::TStringList& liste) {
  std::int64_t zeilen = -1, breite = -1, z = 0;
  for (std::size_t j = 0; j < liste.Count(); ++j) {
    ++z;
    const std::u16string zeile = liste.Get(j);
    const std::size_t p = zeile.find(u'\f');
    if (p == std::u16string::npos) {
      breite = std::max<std::int64_t>(breite, static_cast<std::int64_t>(zeile.size()));
      continue;
    }
    zeilen = std::max(zeilen, z);
    breite = std::max<std::int64_t>(breite, static_cast<std::int64_t>(p));
    z = 1;
    const std::size_t rest = zeile.size() - p - 1;
    if (rest == 0 && j + 1 == liste.Count()) {
      z = 0;
      break;
    }
    breite = std::max<std::int64_t>(breite, static_cast<std::int64_t>(rest));
  }
  return {std::max(zeilen, z), breite};
}

// The doubling as the design writes it: lists turned into text and back for every page.
std::u16string LiteraleVerdopplung(texte::TStringList& eingabe, std::int32_t maxZeilen,
                                   std::int32_t leerzeilen) {
  texte::TStringList ausgabe, seite;
  std::u16string seitenText;
  brldoppel::HoleSeite(eingabe, seitenText);
  seite.SetText(seitenText);
  while (seite.Count() > 0 || eingabe.Count() > 0) {
    for (std::int64_t n = static_cast<std::int64_t>(seite.Count()); n < maxZeilen; ++n) seite.Add(u"");
    const std::u16string kopie = seite.Text();
    for (std::int32_t k = 0; k < leerzeilen; ++k) seite.Add(u"");
    seite.SetText(seite.Text() + kopie);
    seite.Put(seite.Count() - 1, seite.Get(seite.Count() - 1) + u"\f");
    std::u16string bisher = ausgabe.Text();
    if (!bisher.empty()) bisher.resize(bisher.size() - 2);
    ausgabe.SetText(bisher + seite.Text());
    brldoppel::HoleSeite(eingabe, seitenText);
    seite.SetText(seitenText);
  }
  return ausgabe.Text();
}

// Bytes written to memory, as the output file would get them.
struct TSpeicherziel {
  std::string bytes;
  void Schreibe(std::string_view b) { bytes += b; }
  void SchreibeStuecke(const std::string_view* stuecke, std::size_t anzahl) {
    for (std::size_t i = 0; i < anzahl; ++i) bytes += stuecke[i];
  }
};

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
  const std::u16string text = AlsText(Daten, Groesse);
  texte::TStringList liste;
  liste.SetText(text);
  const std::vector<std::u16string> erwartet = ErwarteteZeilen(text);
  if (Zeilen(liste) != erwartet) fehler += "SetText split the text wrongly; ";
  texte::TStringList wieder;
  wieder.SetText(liste.Text());
  if (Zeilen(wieder) != erwartet) fehler += "SetText(Text()) changed the lines; ";

  const std::string_view bytes(reinterpret_cast<const char*>(Daten), Groesse);
  for (const std::string_view marke : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
    texte::TStringList geladen;
    geladen.SetText(u"vorher");
    if (!Lade(geladen, std::string(marke) + std::string(bytes), fehler)) continue;
    texte::TStringList nochmal;
    nochmal.SetText(geladen.Text());
    if (Zeilen(nochmal) != Zeilen(geladen)) fehler += "a loaded list does not keep its lines; ";
    if (ErwarteteZeilen(geladen.Text()).size() != geladen.Count()) {
      fehler += "Count() does not match the loaded text; ";
    }
  }
  return fehler;
}

std::string Verdopplung(const std::uint8_t* Daten, std::size_t Groesse) {
  std::string fehler;
  // The first byte chooses the block size of the two passes, so that characters, line ends
  // and pages fall across block edges in every way.
  const std::size_t block = Groesse > 0 ? 4 + Daten[0] % 29 : 4;
  const std::string_view bytes(reinterpret_cast<const char*>(Daten) + (Groesse > 0 ? 1 : 0),
                               std::min(Groesse > 0 ? Groesse - 1 : 0, kVerdopplungHoechstens));
  texte::TStringList liste;
  texte::TSpeicherquelle quelle(bytes);
  brldoppel::TStrom strom(quelle, bytes.size(), block);
  bool stromGeladen = true;
  try {
    strom.Pruefe();
  } catch (const plattform::EEncodingError&) {
    stromGeladen = false;
  }
  const bool geladen = Lade(liste, bytes, fehler);
  if (geladen != stromGeladen) fehler += "the two passes and the line list disagree on loading; ";
  if (!geladen) return fehler;
  const brldoppel::TFormat format = brldoppel::ZaehleFormat(liste);
  const brldoppel::TFormat literal = LiteralesFormat(liste);
  const brldoppel::TFormat gestroemt = strom.Befund().Format;
  if (format.Zeilen != literal.Zeilen || format.Breite != literal.Breite) {
    fehler += "the format step differs from the literal one; ";
  }
  if (gestroemt.Zeilen != literal.Zeilen || gestroemt.Breite != literal.Breite) {
    fehler += "the format of the first pass differs from the literal one; ";
  }
  if (liste.Count() == 0) return fehler;
  const auto maxZeilen = static_cast<std::int32_t>(format.Zeilen);
  for (std::int32_t leerzeilen = -1; leerzeilen <= 5; ++leerzeilen) {
    texte::TStringList linear, woertlich;
    Lade(linear, bytes, fehler);
    Lade(woertlich, bytes, fehler);
    brldoppel::TDoppelseitenListe ausgabe;
    brldoppel::Verdopple(linear, maxZeilen, leerzeilen, ausgabe);
    const std::u16string erwartet = LiteraleVerdopplung(woertlich, maxZeilen, leerzeilen);
    if (ausgabe.Text() != erwartet) {
      fehler += "the doubling with " + std::to_string(leerzeilen) + " blank lines differs from the literal one; ";
    }
    if (ausgabe.Count() != ErwarteteZeilen(erwartet).size()) fehler += "OutListe miscounts its lines; ";
    if (strom.Befund().KeineSeite != (ausgabe.Count() == 0)) fehler += "the first pass miscounts the pages; ";

    // The two passes write what the output line list saves.
    TSpeicherziel ziel;
    strom.Verdopple(ziel, maxZeilen, leerzeilen, true);
    TSpeicherziel gespeichert;
    ausgabe.SaveToFile(gespeichert, true);
    if (ziel.bytes != gespeichert.bytes) {
      fehler += "the two passes with " + std::to_string(leerzeilen) + " blank lines write other bytes; ";
    }
  }
  return fehler;
}

}  // namespace pruefungen
