// SPDX-License-Identifier: MIT
#include "program/Seiten.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <type_traits>

#include "lib/LxFiles/LxFiles.h"
#include "lib/LxKonsole/LxKonsole.h"
#include "platform/dateien.h"
#include "platform/fehler.h"
#include "platform/konsole.h"
#include "program/Laufzustand.h"
#include "text/unicode.h"

namespace brldoppel {

using LxKonsole::Format;
using LxKonsole::Schreibe;
using LxKonsole::SchreibeZeile;

namespace {

constexpr std::uint64_t kKeinFund = std::numeric_limits<std::uint64_t>::max();

std::size_t FindeFormularvorschub(std::string_view t) {
  const void* f = std::memchr(t.data(), '\f', t.size());
  return f ? static_cast<const char*>(f) - t.data() : std::string_view::npos;
}

std::size_t FindeFormularvorschub(std::u16string_view t) { return t.find(u'\f'); }

// Position of the first form feed at or after anfang; kKeinFund when there is none.
template <class Ch>
std::uint64_t FindeAb(std::basic_string_view<Ch> text, std::uint64_t anfang) {
  if (anfang >= text.size()) return kKeinFund;
  const std::size_t p = FindeFormularvorschub(text.substr(anfang));
  return p == std::basic_string_view<Ch>::npos ? kKeinFund : anfang + p;
}

std::int32_t Begrenzt(std::int64_t wert) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(wert, std::numeric_limits<std::int32_t>::max()));
}

// Completes a step's console line with "OK.", or with the beep, "Fehler!" and the step's own
// message; gives whether the step succeeded.
bool SchliesseZeileAb(bool gelungen, std::u16string_view Meldung) {
  if (gelungen) {
    SchreibeZeile(u"OK.");
    return true;
  }
  Piepe();
  SchreibeZeile(u"Fehler!");
  SchreibeZeile(Meldung);
  return false;
}

}  // namespace

bool LadeIndatei() {
  Schreibe(Format(u"Lade Indatei \"%s\"...", {Indatei}));
  bool geladen;
  try {
    // An ordinary file is checked and counted block by block and read again when saving;
    // anything else is held in InListe.
    auto eingabe = std::make_unique<TEingabestrom>();
    if (TStrom::Lesbar() && eingabe->Oeffne(Indatei)) {
      eingabe->Strom().Pruefe();
      Eingabe = std::move(eingabe);
    } else {
      InListe->LoadFromFile(Indatei);
    }
    geladen = true;
  } catch (const plattform::Exception&) {
    geladen = false;
  } catch (const std::bad_alloc&) {
    geladen = false;
  }
  return SchliesseZeileAb(geladen, Format(u"Die Indatei \"%s\" konnte nicht geladen werden!", {Indatei}));
}

namespace {

// Counts the page format in a text of lines that starts at anfaenge[0], with the counting
// model of ErmittleFormat. The widths of UTF-8 bytes count 16-bit characters.
template <class Ch>
TFormat ZaehleFormatIn(std::basic_string_view<Ch> text, const texte::TStringList& liste, bool utf8Breiten) {
  const auto breiteVon = [&](std::uint64_t anfang, std::uint64_t laenge) -> std::int64_t {
    if constexpr (sizeof(Ch) == 1) {
      if (utf8Breiten) return static_cast<std::int64_t>(texte::Utf16Laenge(text.substr(anfang, laenge)));
    }
    return static_cast<std::int64_t>(laenge);
  };
  TFormatZaehler zaehler;
  // The form feeds are looked for in the whole text at once; a line without one costs no
  // search of its own.
  std::uint64_t ff = FindeAb(text, liste.Anfang(0));
  for (std::size_t j = 0; j < liste.Count(); ++j) {
    const std::uint64_t anfang = liste.Anfang(j);
    const std::uint64_t laenge = liste.Laenge(j);
    if (ff >= anfang + laenge) {
      zaehler.Zeile(breiteVon(anfang, laenge), false, 0);
      continue;
    }
    zaehler.Zeile(breiteVon(anfang, ff - anfang), true, breiteVon(ff + 1, anfang + laenge - ff - 1));
    // Further form feeds of the same line are ordinary characters here.
    ff = FindeAb(text, anfang + laenge);
  }
  return zaehler.Ende();
}

}  // namespace

void TFormatZaehler::Zeile(std::int64_t Vor, bool HatFF, std::int64_t Nach) {
  ++z_;
  format_.Breite = std::max(format_.Breite, Vor);
  letzteLeerNachFF_ = false;
  if (!HatFF) return;
  format_.Zeilen = std::max(format_.Zeilen, z_);
  z_ = 1;  // the line also opens the next page
  format_.Breite = std::max(format_.Breite, Nach);
  letzteLeerNachFF_ = Nach == 0;
}

TFormat TFormatZaehler::Ende() const {
  return {std::max(format_.Zeilen, letzteLeerNachFF_ ? 0 : z_), format_.Breite};
}

TFormat ZaehleFormat(const texte::TStringList& Liste) {
  if (Liste.Count() == 0) return {0, -1};
  const auto puffer = Liste.Puffer();
  const bool utf8Breiten = puffer->art == texte::TTextpuffer::TArt::Utf8 && !puffer->nurAscii;
  if (puffer->breit()) return ZaehleFormatIn(std::u16string_view(puffer->utf16), Liste, false);
  return ZaehleFormatIn(std::string_view(puffer->schmal).substr(puffer->beginn), Liste, utf8Breiten);
}

bool ErmittleFormat() {
  MaxBreite = -1;
  MaxZeilen = -1;
  Schreibe(u"Ermittle Format...");
  const TFormat format = Eingabe ? Eingabe->Strom().Befund().Format : ZaehleFormat(*InListe);
  MaxBreite = Begrenzt(format.Breite);
  MaxZeilen = Begrenzt(format.Zeilen);
  return MaxBreite > -1 && MaxZeilen > -1;
}

TSeite HoleSeitenbereich(texte::TStringList& liste) {
  if (liste.Count() == 0) return {};
  const auto puffer = liste.Puffer();
  const std::uint64_t anfang = liste.Anfang(0);
  const std::uint64_t ende = liste.Anfang(liste.Count() - 1) + liste.Laenge(liste.Count() - 1);
  // Only the last line's own line end follows it in the buffer, so the search may run to the end.
  const std::uint64_t ff = puffer->Mit([&](auto text) { return FindeAb(text, anfang); });
  if (ff == kKeinFund) {
    // The page runs to the end of the list: its last line end belongs to it, so that a last
    // line that is empty still counts.
    const auto mitZeilenende = [&](auto text) -> std::uint64_t {
      if (ende < text.size() && text[ende] == '\r') {
        return ende + ((ende + 1 < text.size() && text[ende + 1] == '\n') ? 2 : 1);
      }
      return ende + (ende < text.size() && text[ende] == '\n' ? 1 : 0);
    };
    const std::uint64_t seitenende = puffer->Mit(mitZeilenende);
    liste.Clear();
    return {anfang, seitenende};
  }
  const std::size_t j = liste.ZeileBei(ff);
  liste.LoescheVorn(j);
  liste.KuerzeZeileVorn(0, ff - liste.Anfang(0) + 1);
  // A form feed followed only by the end of the input leaves no further page.
  if (liste.Count() == 1 && liste.Laenge(0) == 0) liste.Clear();
  return {anfang, ff};
}

namespace {

// The text of the page [seite.Anfang, seite.Ende) of a text, its lines separated by CR LF.
template <class Ch>
std::u16string SeitenText(std::basic_string_view<Ch> text, const texte::TTextpuffer& puffer, TSeite seite) {
  const auto stueck = text.substr(seite.Anfang, seite.Ende - seite.Anfang);
  std::u16string ergebnis;
  bool erste = true;
  const bool endetMitZeilenende = texte::FuerJedeZeile(stueck, [&](auto zeile) {
    if (!erste) ergebnis += u"\r\n";
    erste = false;
    texte::HaengeAn(ergebnis, puffer, zeile);
  });
  // A page that ends at a form feed keeps its text as it stands before it; the last page of
  // the list has a line end after every line.
  const bool amFormularvorschub = seite.Ende < text.size() && text[seite.Ende] == Ch('\f');
  if (endetMitZeilenende || (!amFormularvorschub && !stueck.empty())) ergebnis += u"\r\n";
  return ergebnis;
}

}  // namespace

void HoleSeite(texte::TStringList& Liste, std::u16string& Seite) {
  Seite.clear();
  if (Liste.Count() == 0) return;
  const auto puffer = Liste.Puffer();
  const TSeite seite = HoleSeitenbereich(Liste);
  if (puffer->breit()) {
    Seite = SeitenText(std::u16string_view(puffer->utf16), *puffer, seite);
  } else {
    Seite = SeitenText(std::string_view(puffer->schmal).substr(puffer->beginn), *puffer, seite);
  }
}

void HoleSeite(std::u16string& Seite) { HoleSeite(*InListe, Seite); }

void Verdopple(texte::TStringList& Liste, std::int32_t Seitenlaenge, std::int32_t Leer,
               TDoppelseitenListe& Ausgabe) {
  Ausgabe.Clear();
  if (Liste.Count() == 0) return;
  Ausgabe.Beginne(Liste.Puffer(), Liste.NurCrLf(), Seitenlaenge, Leer);
  // An empty page is doubled too, unless it is the last one.
  TSeite SeitenListe = HoleSeitenbereich(Liste);
  while (SeitenListe.HatZeilen() || Liste.Count() > 0) {
    Ausgabe.Add(SeitenListe);
    SeitenListe = HoleSeitenbereich(Liste);
  }
}

void VerdoppleSeiten() {
  Schreibe(u"Verdopple Seiten...");
  // A file read in two passes is doubled while it is saved.
  if (!Eingabe) Verdopple(*InListe, MaxZeilen, Leerzeilen, *OutListe);
  SchreibeZeile(u"OK.");
}

bool SpeichereOutdatei() {
  Schreibe(Format(u"Speichere Outdatei \"%s\"...", {Outdatei}));
  bool gespeichert;
  try {
    // Without a page there is nothing to write; the cut alone would not notice when a
    // byte-order mark stands in the file.
    if (Eingabe ? Eingabe->Strom().Befund().KeineSeite : OutListe->Count() == 0) {
      throw plattform::EInOutError(u"");
    }
    plattform::TAusgabedatei datei(Outdatei);
    // A device or a pipe cannot be cut afterwards: it gets the final bytes only.
    if (Eingabe) {
      Eingabe->Strom().Verdopple(datei, MaxZeilen, Leerzeilen, !datei.Direkt());
      // What was counted in the first pass must still hold for what was written.
      if (!Eingabe->Unveraendert()) throw plattform::EInOutError(u"");
    } else {
      OutListe->SaveToFile(datei, !datei.Direkt());
    }
    datei.BeendeSchreiben();
    if (!datei.Direkt() && !LxFiles::SchneideDateiendeAb(datei.Arbeitsname())) {
      throw plattform::EInOutError(u"");
    }
    datei.Uebernimm();
    gespeichert = true;
  } catch (const plattform::Exception&) {
    gespeichert = false;
  } catch (const std::bad_alloc&) {
    gespeichert = false;
  }
  return SchliesseZeileAb(gespeichert,
                          Format(u"Die Outdatei \"%s\" konnte nicht gespeichert werden!", {Outdatei}));
}

}  // namespace brldoppel
