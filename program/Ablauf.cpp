// SPDX-License-Identifier: MIT
#include "program/Ablauf.h"

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "lib/LxConst/LxConst.h"
#include "lib/LxKonsole/LxKonsole.h"
#include "lib/LxParameter/LxParameter.h"
#include "platform/fehler.h"
#include "platform/prozess.h"
#include "platform/konsole.h"
#include "program/Kopfdaten.h"
#include "program/Laufzustand.h"
#include "program/Parameterpruefung.h"
#include "program/Seiten.h"
#include "text/kern.h"

namespace brldoppel {

using LxKonsole::Format;
using LxKonsole::SchreibeZeile;

void Initialisiere() {
  Exitstatus = 0;
  Indatei.clear();
  Outdatei.clear();
  Leerzeilen = kStandardLeerzeilen;
  MaxBreite = -1;
  MaxZeilen = -1;
  SchreibeZeile();
  LxKonsole::ZeigeKopf(kJahre, kVersion, {kHersteller, kEMail, kInternet});
  SchreibeZeile();
}

void ZeigeEinstellungen() {
  SchreibeZeile(Format(u"Indatei: \"%s\"", {plattform::Anzeigename(Indatei)}));
  SchreibeZeile(Format(u"Outdatei: \"%s\"", {plattform::Anzeigename(Outdatei)}));
  SchreibeZeile(Format(u"Leerzeilen einfügen: %d", {LxKonsole::Dezimal(Leerzeilen)}));
  SchreibeZeile();
}

void Verarbeite() {
  ZeigeEinstellungen();
  // The lists exist only here and go on every way out, the input first.
  struct TAufraeumen {
    ~TAufraeumen() {
      InListe.reset();
      OutListe.reset();
    }
  } aufraeumen;
  InListe = std::make_unique<TEingabe>();
  OutListe = std::make_unique<TDoppelseiten>();

  if (!LadeIndatei()) return;
  if (ErmittleFormat()) {
    SchreibeZeile(u"OK.");
    VerdoppleSeiten();
    SpeichereOutdatei();
    return;
  }
  Piepe();
  SchreibeZeile(u"Fehler!");
  SchreibeZeile(Format(u"Es konnte kein Format aus der Indatei \"%s\" ermittelt werden!",
                       {plattform::Anzeigename(Indatei)}));
  LxKonsole::MeldeUrsache(u"Indatei", Indatei, GrundOhneFormat());
}

void SetzeFehlermodusZurueck() { plattform::SetErrorMode(AlterFehlermodus); }

void BerichteFehler(std::u16string_view Klasse, std::u16string_view Meldung) {
  Piepe();
  SchreibeZeile();
  SchreibeZeile(std::u16string(Klasse) + u": " + std::u16string(Meldung));
}


namespace {

// Text of the environment as the console may show it: a kernel's name is ASCII, and any other
// byte stands as "?".
std::u16string AlsText(std::string_view bytes) {
  std::u16string text;
  for (const char c : bytes) text += static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'?';
  return plattform::Anzeigename(text);
}

// A kernel asked for by BRLDOPPEL_KERNEL that this processor does not run is refused before
// anything else, so that a run named for one kernel never runs another. BRLDOPPEL_DEBUG names
// the kernel that runs, on standard error. Both are for the tests and the benchmark.
bool KernGeprueft() {
  const std::u16string programm = plattform::Anzeigename(plattform::Programmdateiname());
  if (const auto falsch = texte::FalscheKernwahl()) {
    plattform::SchreibeStandardfehler(programm + u": BRLDOPPEL_KERNEL=" + AlsText(*falsch) +
                                      u": unbekannter Kern (" + AlsText(texte::LauffaehigeKerne()) + u")" +
                                      std::u16string(plattform::KonsolenZeilenende()));
    return false;
  }
  const char* debug = std::getenv("BRLDOPPEL_DEBUG");
  if (debug != nullptr && *debug != '\0') {
    plattform::SchreibeStandardfehler(programm + u": Kern " + AlsText(texte::Kern().Name) +
                                      std::u16string(plattform::KonsolenZeilenende()));
  }
  return true;
}

// The exit status when the console cannot be written from the start, not even for the report.
constexpr int kStatusKonsoleUnbrauchbar = 3;

// Reports an escaping error; gives the exit status.
int BerichteUndEnde(const plattform::Exception& e) {
  try {
    BerichteFehler(e.KlassenName(), e.Message());
    return Exitstatus;
  } catch (const plattform::Exception& konsole) {
    LxKonsole::MeldeUrsache(u"Konsole", {}, LxKonsole::UrsacheVon(konsole));
    return kStatusKonsoleUnbrauchbar;
  }
}

}  // namespace

int ProgrammHauptteil() {
  if (!KernGeprueft()) return 1;
  LxConst::Initialisiere();
  LxKonsole::Initialisiere();
  try {
    AlterFehlermodus = plattform::SetErrorMode(plattform::SEM_FAILCRITICALERRORS);
    plattform::BeiProzessende(SetzeFehlermodusZurueck);
    // "--version" is read by scripts and help2man: its first line is the banner's first.
    const TLangeOption lang = LangeOption(LxParameter::ProzessArgumente());
    if (lang == TLangeOption::Version) {
      ZeigeVersion();
      return Exitstatus;
    }
    WaehleKonsole();
    Initialisiere();
    if (lang == TLangeOption::Hilfe) {
      ZeigeHilfe(false);
    } else if (PruefeParameter()) {
      Verarbeite();
    }
  } catch (const plattform::Exception& e) {
    return BerichteUndEnde(e);
  } catch (const std::bad_alloc&) {
    return BerichteUndEnde(plattform::EOutOfMemory());
  }
  return Exitstatus;
}

}  // namespace brldoppel
