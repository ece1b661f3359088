// SPDX-License-Identifier: MIT
#include "lib/LxKonsole/LxKonsole.h"

#include <string>
#include <utility>

#include "platform/konsole.h"
#include "platform/prozess.h"
#include "platform/region.h"

namespace LxKonsole {

// Builds the program's console texts and hands them to the platform layer. Banner lines pass from
// ZeigeKopf through SchreibeZeile to Schreibe on standard output; an empty text ends there without
// a platform call. Failure causes, taken from an exception by UrsacheVon or given as a plain
// reason, pass through MeldeUrsache and Ursachenzeile to standard error. The two mode setters each
// change one console flag, and Initialisiere applies both once per process.
void Schreibe(std::u16string_view Text) {
  if (Text.empty()) return;
  plattform::SchreibeStandardausgabe(Text);
}

void SchreibeZeile(std::u16string_view Text) {
  std::u16string zeile(Text);
  // An empty Text still gives a line end, because the joined string is no longer empty when
  // Schreibe checks it.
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

namespace {

// The first and the last component of a path: the parts between its slashes.
std::pair<std::u16string_view, std::u16string_view> AeussereKomponenten(std::u16string_view pfad) {
  while (!pfad.empty() && pfad.back() == u'/') pfad.remove_suffix(1);
  const std::size_t anfang = pfad.find_first_not_of(u'/');
  // A name that is empty or made of slashes alone has no components, so both parts come back
  // empty.
  if (anfang == std::u16string_view::npos) return {};
  pfad.remove_prefix(anfang);
  const std::size_t erstesEnde = pfad.find(u'/');
  const std::size_t letzterAnfang = pfad.rfind(u'/');
  // "/a/b/c/" gives "a" and "c". With a single component both searches find nothing, and both
  // parts are the whole name.
  return {pfad.substr(0, erstesEnde),
          letzterAnfang == std::u16string_view::npos ? pfad : pfad.substr(letzterAnfang + 1)};
}

}  // namespace

std::u16string Ursachenzeile(std::u16string_view Programm, std::u16string_view Was,
                             std::u16string_view Name, std::u16string_view Teil, std::u16string_view Grund) {
  std::u16string zeile = std::u16string(Programm) + u": " + std::u16string(Was);
  if (!Name.empty()) zeile += u" \"" + std::u16string(Name) + u"\"";
  // A component at the start or the end of the name shows in the name itself.
  const auto [erste, letzte] = AeussereKomponenten(Name);
  // With an empty Name both outer components are empty too, so a Teil that is given is still
  // shown.
  if (!Teil.empty() && Teil != Name && Teil != erste && Teil != letzte) {
    zeile += u": \"" + std::u16string(Teil) + u"\"";
  }
  zeile += u": " + std::u16string(Grund);
  zeile += plattform::KonsolenZeilenende();
  return zeile;
}

TUrsache UrsacheVon(const plattform::Exception& Fehler) {
  const auto* einAus = dynamic_cast<const plattform::EInOutError*>(&Fehler);
  TUrsache ursache;
  // The system's text is used only for an input/output error that came from the system; other
  // errors bring their own message.
  ursache.Grund = einAus != nullptr && einAus->VomSystem() ? plattform::Systemtext(einAus->ErrorCode())
                                                           : Fehler.Message();
  // Without this the line would end after its last colon with no reason.
  if (ursache.Grund.empty()) ursache.Grund = Fehler.KlassenName();
  if (einAus != nullptr) ursache.Teil = einAus->Name();
  return ursache;
}

void MeldeUrsache(std::u16string_view Was, std::u16string_view Name, const TUrsache& Ursache) {
  if (!plattform::ZeigtUrsachen()) return;
  const std::u16string programm = plattform::Anzeigename(plattform::Programmdateiname());
  // Name and Teil get the same conversion, so that Ursachenzeile can still match Teil against the
  // components of Name.
  plattform::SchreibeStandardfehler(Ursachenzeile(programm, Was, plattform::Anzeigename(Name),
                                                  plattform::Anzeigename(Ursache.Teil), Ursache.Grund));
}

void MeldeUrsache(std::u16string_view Was, std::u16string_view Name, std::u16string_view Grund) {
  MeldeUrsache(Was, Name, TUrsache{std::u16string(Grund), {}});
}

void SetzeRohausgabe(bool Roh) {
  if (Roh) {
    // The second argument holds the flags to set, the third those to clear.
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
    // A placeholder left over when Werte runs out is copied as it stands: "%s %s" with the single
    // value "a" gives "a %s". Inserted values are not scanned again, so a "%s" inside one stays
    // text.
    if (Muster[i] == u'%' && i + 1 < Muster.size() && (Muster[i + 1] == u's' || Muster[i + 1] == u'd') && wert != Werte.end()) {
      ergebnis += *wert++;
      // Skips the letter of the placeholder; the loop's own step skips the percent sign.
      ++i;
    } else {
      ergebnis += Muster[i];
    }
  }
  return ergebnis;
}

std::u16string Dezimal(long long Zahl) {
  const std::string ziffern = std::to_string(Zahl);
  // Digits and the minus sign are ASCII, so widening each char gives the right UTF-16 unit.
  return std::u16string(ziffern.begin(), ziffern.end());
}

}  // namespace LxKonsole
