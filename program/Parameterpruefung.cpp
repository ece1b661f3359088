// SPDX-License-Identifier: MIT
#include "program/Parameterpruefung.h"

#include <string>

#include "lib/LxFiles/LxFiles.h"
#include "lib/LxKonsole/LxKonsole.h"
#include "lib/LxParameter/LxParameter.h"
#include "platform/pfade.h"
#include "platform/konsole.h"
#include "platform/prozess.h"
#include "platform/region.h"
#include "program/Kopfdaten.h"
#include "program/Laufzustand.h"

namespace brldoppel {

using LxKonsole::Format;
using LxKonsole::SchreibeZeile;

namespace {

// Turns the command line into the run state and turns down a run that cannot start, with a
// message. WaehleKonsole and PruefeParameter both work on the one list that Befehlszeile splits.
// PruefeParameter goes through the options first, then the number of names, then the files
// themselves, and stops at the first failure. A blank-line count passes from
// LeerzeilenAusParameter through AlsGanzzahl to Ziffernwert, and falls back to the default where
// it is not a number.
constexpr std::u16string_view kHilfe1 = u"/?";
constexpr std::u16string_view kHilfe2 = u"/H";
constexpr std::u16string_view kLeerzeilen = u"/L";

// Gives -1 for a character that is no digit and for one too large for the base: 'A' is 10 in base
// 16, but -1 in base 10.
int Ziffernwert(char16_t c, int basis) {
  int wert = -1;
  if (c >= u'0' && c <= u'9') wert = c - u'0';
  if (c >= u'A' && c <= u'F') wert = c - u'A' + 10;
  if (c >= u'a' && c <= u'f') wert = c - u'a' + 10;
  return wert < basis ? wert : -1;
}

// Names are compared with the letters a to z folded, and nothing else.
bool GleichOhneGrossKlein(std::u16string_view a, std::u16string_view b) {
  // Equal lengths are also what keeps b[i] in range below.
  if (a.size() != b.size()) return false;
  const auto falte = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (falte(a[i]) != falte(b[i])) return false;
  }
  return true;
}

// Ends with the default status Fehlschlag; errors in the command line's form go through ZeigeHilfe
// instead, which sets Befehlszeile.
void Verweigere(std::u16string_view Meldung) {
  Piepe();
  SchreibeZeile(Meldung);
}

}  // namespace

std::optional<std::int32_t> AlsGanzzahl(std::u16string_view Text) {
  std::size_t i = 0;
  while (i < Text.size() && Text[i] == u' ') ++i;
  bool negativ = false;
  // Takes one sign at most: in "--5" the second '-' reaches the digit loop and makes the text
  // invalid.
  if (i < Text.size() && (Text[i] == u'+' || Text[i] == u'-')) negativ = Text[i++] == u'-';
  int basis = 10;
  const std::u16string_view rest = Text.substr(i);
  if (rest.starts_with(u"0x") || rest.starts_with(u"0X")) {
    basis = 16, i += 2;
  } else if (rest.starts_with(u"$") || rest.starts_with(u"x") || rest.starts_with(u"X")) {
    basis = 16, i += 1;
  }
  // Nothing is left after the blanks, sign or prefix: "", "-" and "$" denote no number.
  if (i >= Text.size()) return std::nullopt;
  std::int64_t wert = 0;
  for (; i < Text.size(); ++i) {
    const int ziffer = Ziffernwert(Text[i], basis);
    if (ziffer < 0) return std::nullopt;
    wert = wert * basis + ziffer;
    // Tested after every digit, so wert enters each step at 2^32 or less and the multiplication
    // cannot overflow 64 bits, however long the text is.
    if (wert > (std::int64_t{1} << 32)) return std::nullopt;
  }
  wert = negativ ? -wert : wert;
  // Tested with the sign applied, so -2147483648 passes and 2147483648 does not. "$FFFFFFFF" is
  // 4294967295 and fails too; it does not wrap to -1.
  if (wert < INT32_MIN || wert > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(wert);
}

std::int32_t LeerzeilenAusParameter(std::u16string_view Parameter) {
  // Skips "/L" and takes three characters, room for a colon and two digits: "/L:5" gives ":5",
  // then 5; "/L:123" gives ":12", then 12. The min keeps substr from throwing on a text shorter
  // than two characters.
  std::u16string_view wert = Parameter.substr(std::min<std::size_t>(2, Parameter.size()), 3);
  if (!wert.empty() && wert.front() == u':') wert.remove_prefix(1);
  // Without a colon three characters may remain: "/L123" is cut to "12" here.
  wert = wert.substr(0, 2);
  return AlsGanzzahl(wert).value_or(kStandardLeerzeilen);
}

void ZeigeHilfe(bool MitPiepton) {
  // Help that the user asked for leaves the exit status alone; only help shown because of an error
  // sets it.
  if (MitPiepton) Piepe(plattform::TAusgang::Befehlszeile);
  const std::u16string programm = plattform::Anzeigename(plattform::Programmdateiname());
  SchreibeZeile(u"Dieses Programm verdoppelt Brailleseiten.");
  SchreibeZeile();
  SchreibeZeile(Format(u"Syntax: %s <Indatei> <Outdatei> [%s:n] [%s|%s]",
                       {programm, kLeerzeilen, kHilfe1, kHilfe2}));
  SchreibeZeile();
  SchreibeZeile(Format(u"%s     =  Einzulesende Brailledatei.", {u"Indatei"}));
  SchreibeZeile(Format(u"%s    =  Zu erstellende Brailledatei.", {u"Outdatei"}));
  SchreibeZeile(Format(u"%sn         =  Einzufügende Leerzeilen (n=0-99; Standardwert: %d).",
                       {kLeerzeilen, LxKonsole::Dezimal(kStandardLeerzeilen)}));
  SchreibeZeile(Format(u"%s oder %s  =  Zeigt diese Hilfe.", {kHilfe1, kHilfe2}));
  SchreibeZeile();
  SchreibeZeile(Format(u"Beispiel1: %s %s %s", {programm, u"test.brl", u"test2.brl"}));
  SchreibeZeile(Format(u"Beispiel2: %s %s %s %s",
                       {programm, u"c:\\Ordner\\test.brl", u"a:\\test2.brl", u"/L:5"}));
  SchreibeZeile();
}

TLangeOption LangeOption(const std::vector<std::u16string>& Argumente) {
  if (!plattform::LangeOptionenUeblich() || Argumente.size() != 1) return TLangeOption::Keine;
  if (Argumente.front() == u"--help") return TLangeOption::Hilfe;
  if (Argumente.front() == u"--version") return TLangeOption::Version;
  return TLangeOption::Keine;
}

void ZeigeVersion() {
  SchreibeZeile(LxKonsole::Kopfzeile(kVersion));
  SchreibeZeile(Format(u"Lizenz: %s", {kLizenz}));
}

namespace {

// The process's command line, split once as the tool splits it: the choice of the console and
// the check must see the same names, also where the file system, asked whether a folder begins
// an absolute path, would answer otherwise the second time.
const LxParameter::TParamClass& Befehlszeile() {
  // Built at the first call and kept until the process ends, so callers may hold the reference.
  static const LxParameter::TParamClass parameter = [] {
    LxConst::TCharSet parameterzeichen;
    parameterzeichen.set(u'/');
    return LxParameter::TParamClass({}, parameterzeichen, true);
  }();
  return parameter;
}

}  // namespace

void WaehleKonsole() {
  const LxParameter::TParamClass& parameter = Befehlszeile();
  // The count is tested first, so the second name is asked for only where there are two;
  // PruefeParameter reports any other count. Outdatei is not used, since PruefeParameter fills it.
  if (parameter.DateienCount() == 2 && plattform::FuehrtZurStandardausgabe(parameter.Dateien(2))) {
    plattform::KonsoleAufStandardfehler();
  }
}

bool PruefeParameter() {
  const LxParameter::TParamClass& parameter = Befehlszeile();

  // Parameters count from 1 and are taken in order: a help request ends the loop before later ones
  // are looked at, and of several "/L" the last one counts.
  for (int i = 1; i <= parameter.ParameterCount(); ++i) {
    const std::u16string p = parameter.Parameter(i);
    if (p == kHilfe1 || p == kHilfe2) {
      ZeigeHilfe(false);
      return false;
    }
    if (p.starts_with(kLeerzeilen)) {
      Leerzeilen = LeerzeilenAusParameter(p);
      continue;
    }
    ZeigeHilfe(true);
    SchreibeZeile(Format(u"Der Parameter \"%s\" existiert nicht!", {plattform::Anzeigename(p)}));
    return false;
  }

  if (parameter.DateienCount() != 2) {
    ZeigeHilfe(true);
    SchreibeZeile(u"Es muss In- und Outdatei angegeben werden!");
    return false;
  }
  // Must come before Eingabename and Ausgabename, which read these two globals.
  Indatei = parameter.Dateien(1);
  Outdatei = parameter.Dateien(2);

  const std::u16string ein = Eingabename();
  const std::u16string aus = Ausgabename();
  if (!plattform::DateiExistiert(ein)) {
    Verweigere(Format(u"Die Indatei \"%s\" existiert nicht!", {plattform::Anzeigename(Indatei)}));
    LxKonsole::MeldeUrsache(u"Indatei", Indatei, plattform::Systemtext(plattform::Suchfehler(ein)));
    return false;
  }
  const std::u16string vollOut = plattform::VollerPfad(aus);
  const std::u16string vollIn = plattform::VollerPfad(ein);
  // One file under two names (a link, an alias, "-") would be overwritten by its own copy.
  const bool gleicherName = GleichOhneGrossKlein(vollOut, vollIn);
  // The second test finds one file behind two different names. The message below is the same for
  // both cases; only the stated cause tells which test matched.
  if (gleicherName || plattform::DieselbeDatei(ein, aus)) {
    Verweigere(u"In- und Outdatei dürfen nicht denselben Namen haben!");
    LxKonsole::MeldeUrsache(u"Outdatei", Outdatei,
                            Format(gleicherName ? u"Derselbe Name wie die Indatei \"%s\""
                                                : u"Dieselbe Datei wie die Indatei \"%s\"",
                                   {plattform::Anzeigename(Indatei)}));
    return false;
  }
  // Turns down only a size of 0; a file that has bytes but no page gets past this check and fails
  // in a later step.
  if (LxFiles::DateiGroesse(ein) == 0) {
    Verweigere(Format(u"Die Indatei \"%s\" ist leer!", {plattform::Anzeigename(Indatei)}));
    LxKonsole::MeldeUrsache(u"Indatei", Indatei, u"Die Datei hat 0 Bytes");
    return false;
  }
  return true;
}

}  // namespace brldoppel
