// SPDX-License-Identifier: MIT
#include "program/Seiten.h"

#include <algorithm>
#include <limits>
#include <new>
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
  Schreibe(Format(u"Lade Indatei \"%s\"...", {plattform::Anzeigename(Indatei)}));
  bool geladen;
  try {
    InListe->Oeffne(Eingabename());
    InListe->Strom().Pruefe();
    geladen = true;
  } catch (const plattform::Exception&) {
    geladen = false;
  } catch (const std::bad_alloc&) {
    geladen = false;
  }
  return SchliesseZeileAb(geladen, Format(u"Die Indatei \"%s\" konnte nicht geladen werden!",
                                          {plattform::Anzeigename(Indatei)}));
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

void VerdoppleSeiten() {
  Schreibe(u"Verdopple Seiten...");
  OutListe->Beginne(*InListe, MaxZeilen, Leerzeilen);
  SchreibeZeile(u"OK.");
}

bool SpeichereOutdatei() {
  Schreibe(Format(u"Speichere Outdatei \"%s\"...", {plattform::Anzeigename(Outdatei)}));
  bool gespeichert;
  try {
    // Without a page there is nothing to write; the cut alone would not notice when a
    // byte-order mark stands in the file.
    if (OutListe->Leer()) throw plattform::EInOutError(u"");
    plattform::TAusgabedatei datei(Ausgabename());
    // A device or a pipe cannot be cut afterwards: it gets the final bytes only.
    OutListe->SaveToFile(datei, !datei.Direkt());
    // What was counted in the first pass must still hold for what was written.
    if (!InListe->Unveraendert()) throw plattform::EInOutError(u"");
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
                          Format(u"Die Outdatei \"%s\" konnte nicht gespeichert werden!",
                                 {plattform::Anzeigename(Outdatei)}));
}

}  // namespace brldoppel
