// SPDX-License-Identifier: MIT
#include "lib/LxKonsole/LxKonsole.h"

#include <string>

#include "platform/konsole.h"
#include "platform/prozess.h"

namespace LxKonsole {

void Schreibe(std::u16string_view Text) {
  if (Text.empty()) return;
  plattform::SchreibeStandardausgabe(Text);
}

void SchreibeZeile(std::u16string_view Text) {
  std::u16string zeile(Text);
  zeile += plattform::KonsolenZeilenende();
  Schreibe(zeile);
}

std::u16string Kopfzeile(std::u16string_view Version) {
  const std::u16string programm = plattform::Anzeigename(plattform::Programmdateiname());
  return Format(u"%s %s (%s)", {programm, Version, u"D10.3"});
}

void ZeigeKopf(std::u16string_view Jahre, std::u16string_view Version, const THersteller& Hersteller) {
  SchreibeZeile(Kopfzeile(Version));
  SchreibeZeile(std::u16string(Hersteller.Name) + std::u16string(Jahre));
  SchreibeZeile(Format(u"    E-Mail: %s, Internet: %s", {Hersteller.EMail, Hersteller.Internet}));
}

void SetzeRohausgabe(bool Roh) {
  if (Roh) {
    plattform::AendereKonsolenmodus(plattform::StandardKanal::Ausgabe, 0,
                                    plattform::ENABLE_PROCESSED_OUTPUT);
  } else {
    plattform::AendereKonsolenmodus(plattform::StandardKanal::Ausgabe,
                                    plattform::ENABLE_PROCESSED_OUTPUT, 0);
  }
}

void SetzeEingabeVerarbeitung(bool An) {
  if (An) {
    plattform::AendereKonsolenmodus(plattform::StandardKanal::Eingabe,
                                    plattform::ENABLE_PROCESSED_INPUT, 0);
  } else {
    plattform::AendereKonsolenmodus(plattform::StandardKanal::Eingabe, 0,
                                    plattform::ENABLE_PROCESSED_INPUT);
  }
}

void Initialisiere() {
  static bool erledigt = false;
  if (erledigt) return;
  erledigt = true;
  SetzeRohausgabe(false);
  SetzeEingabeVerarbeitung(true);
}

std::u16string Format(std::u16string_view Muster, std::initializer_list<std::u16string_view> Werte) {
  std::u16string ergebnis;
  auto wert = Werte.begin();
  for (std::size_t i = 0; i < Muster.size(); ++i) {
    if (Muster[i] == u'%' && i + 1 < Muster.size() && (Muster[i + 1] == u's' || Muster[i + 1] == u'd') && wert != Werte.end()) {
      ergebnis += *wert++;
      ++i;
    } else {
      ergebnis += Muster[i];
    }
  }
  return ergebnis;
}

std::u16string Dezimal(long long Zahl) {
  const std::string ziffern = std::to_string(Zahl);
  return std::u16string(ziffern.begin(), ziffern.end());
}

}  // namespace LxKonsole
