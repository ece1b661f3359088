// SPDX-License-Identifier: MIT
#include "program/Seiten.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#include "lib/LxFiles/LxFiles.h"
#include "lib/LxKonsole/LxKonsole.h"
#include "platform/dateien.h"
#include "platform/fehler.h"
#include "platform/konsole.h"
#include "program/Laufzustand.h"

namespace brldoppel {

using LxKonsole::Format;
using LxKonsole::Schreibe;
using LxKonsole::SchreibeZeile;

namespace {

std::int32_t Begrenzt(std::int64_t wert) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(wert, std::numeric_limits<std::int32_t>::max()));
}

// Completes a step's console line with "OK.", or with the beep, "Fehler!" and the step's own
// message, and then says why on standard error; gives whether the step succeeded.
bool SchliesseZeileAb(const std::optional<LxKonsole::TUrsache>& ursache, std::u16string_view Meldung,
                      std::u16string_view was, std::u16string_view name) {
  if (!ursache) {
    SchreibeZeile(u"OK.");
    return true;
  }
  Piepe();
  SchreibeZeile(u"Fehler!");
  SchreibeZeile(Meldung);
  LxKonsole::MeldeUrsache(was, name, *ursache);
  return false;
}

// Runs a step; gives why it failed, or nothing.
template <class Schritt>
std::optional<LxKonsole::TUrsache> Versuche(Schritt schritt) {
  try {
    schritt();
    return std::nullopt;
  } catch (const plattform::Exception& e) {
    return LxKonsole::UrsacheVon(e);
  } catch (const std::bad_alloc&) {
    return LxKonsole::UrsacheVon(plattform::EOutOfMemory());
  }
}

}  // namespace

bool LadeIndatei() {
  Schreibe(Format(u"Lade Indatei \"%s\"...", {plattform::Anzeigename(Indatei)}));
  const auto ursache = Versuche([] {
    InListe->Oeffne(Eingabename());
    InListe->Strom().Pruefe();
  });
  return SchliesseZeileAb(ursache, Format(u"Die Indatei \"%s\" konnte nicht geladen werden!",
                                          {plattform::Anzeigename(Indatei)}),
                          u"Indatei", Indatei);
}

bool ErmittleFormat() {
  MaxBreite = -1;
  MaxZeilen = -1;
  Schreibe(u"Ermittle Format...");
  const TFormat format = InListe->Strom().Befund().Format;
  // Every page is padded to MaxZeilen lines, so a page longer than it can count would come
  // out short: such a book has no format. The width is only tested, so it may stand at its
  // greatest value.
  if (format.Zeilen > std::numeric_limits<std::int32_t>::max()) return false;
  MaxBreite = Begrenzt(format.Breite);
  MaxZeilen = static_cast<std::int32_t>(format.Zeilen);
  return MaxBreite > -1 && MaxZeilen > -1;
}

std::u16string GrundOhneFormat() {
  if (InListe && InListe->Strom().Befund().Format.Zeilen > std::numeric_limits<std::int32_t>::max()) {
    return u"Kein Seitenformat: eine Seite hat mehr als 2147483647 Zeilen";
  }
  return u"Kein Seitenformat: die Datei enthält keinen Text";
}

void VerdoppleSeiten() {
  Schreibe(u"Verdopple Seiten...");
  OutListe->Beginne(*InListe, MaxZeilen, Leerzeilen);
  SchreibeZeile(u"OK.");
}

bool SpeichereOutdatei() {
  Schreibe(Format(u"Speichere Outdatei \"%s\"...", {plattform::Anzeigename(Outdatei)}));
  const auto ursache = Versuche([] {
    // Without a page there is nothing to write; the cut alone would not notice when a
    // byte-order mark stands in the file.
    if (OutListe->Leer()) throw plattform::EInOutError(u"Die Indatei enthält keine Seite");
    plattform::TAusgabedatei datei(Ausgabename(), &InListe->Datei());
    // A device or a pipe cannot be cut afterwards: it gets the final bytes only.
    OutListe->SaveToFile(datei, !datei.Direkt());
    // What was counted in the first pass must still hold for what was written.
    if (!InListe->Unveraendert()) throw plattform::EInOutError(u"Die Indatei hat sich während des Laufs verändert");
    datei.BeendeSchreiben();
    if (!datei.Direkt() && !LxFiles::SchneideDateiendeAb(datei)) {
      throw plattform::EInOutError(u"Das Dateiende konnte nicht abgeschnitten werden");
    }
    datei.Uebernimm();
  });
  return SchliesseZeileAb(ursache,
                          Format(u"Die Outdatei \"%s\" konnte nicht gespeichert werden!",
                                 {plattform::Anzeigename(Outdatei)}),
                          u"Outdatei", Outdatei);
}

}  // namespace brldoppel
