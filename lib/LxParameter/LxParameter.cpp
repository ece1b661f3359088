// SPDX-License-Identifier: MIT
#include "lib/LxParameter/LxParameter.h"

#include "platform/region.h"
#include "platform/pfade.h"
#include "platform/prozess.h"

namespace LxParameter {
namespace {

// Turns a command line into a list of files and a list of parameters. ZerlegeKommandozeile splits
// the raw text, VerbindeArgumente joins the trimmed arguments with bars, and TeileAuf cuts the
// result at the bars again. TParamClass then sorts the fields into its two lists, whose getters
// count from 1. Trimming takes a null character as blank, but the splitter does not take it as a
// separator, so one inside an argument stays.
bool IstLeerraum(char16_t c) { return c <= 0x20; }
bool IstTrenner(char16_t c) { return c >= 0x01 && c <= 0x20; }

}  // namespace

std::u16string Trimme(std::u16string_view Text) {
  std::size_t anfang = 0;
  std::size_t ende = Text.size();
  while (anfang < ende && IstLeerraum(Text[anfang])) ++anfang;
  while (ende > anfang && IstLeerraum(Text[ende - 1])) --ende;
  return std::u16string(Text.substr(anfang, ende - anfang));
}

TArgumente ZerlegeKommandozeile(std::u16string_view Zeile) {
  TArgumente argumente;
  const std::size_t n = Zeile.size();
  std::size_t i = 0;
  for (;;) {
    // Between arguments a pair of quotes counts as nothing, so an empty quoted argument leaves no
    // entry.
    while (i < n && (IstTrenner(Zeile[i]) ||
                     (Zeile[i] == u'"' && i + 1 < n && Zeile[i + 1] == u'"'))) {
      i += IstTrenner(Zeile[i]) ? 1 : 2;
    }
    if (i >= n) break;
    std::u16string argument;
    while (i < n && !IstTrenner(Zeile[i])) {
      // Quotes may open and close inside an argument and are dropped, while blanks between them
      // stay: a"b c"d becomes "ab cd".
      if (Zeile[i] == u'"') {
        ++i;
        while (i < n && Zeile[i] != u'"') argument += Zeile[i++];
        // An unclosed quote runs to the end of the line, where there is no closing one to step
        // over.
        if (i < n) ++i;
      } else {
        argument += Zeile[i++];
      }
    }
    // Empty when the argument is just a lone quote at the end of the line.
    if (!argument.empty()) argumente.push_back(std::move(argument));
  }
  return argumente;
}

TArgumente ProzessArgumente() {
  if (const auto zeile = plattform::Kommandozeile()) {
    TArgumente argumente = ZerlegeKommandozeile(*zeile);
    // The first entry of a process command line is the program itself.
    if (!argumente.empty()) argumente.erase(argumente.begin());
    return argumente;
  }
  return plattform::Argumente();
}

std::u16string VerbindeArgumente(const TArgumente& Argumente) {
  std::u16string ergebnis;
  for (std::size_t i = 0; i < Argumente.size(); ++i) {
    const std::u16string argument = Trimme(Argumente[i]);
    if (argument.empty()) continue;
    ergebnis += argument;
    // The bar depends on the position alone, so "a" followed by a blank last argument gives "a|";
    // TeileAuf drops the empty field after it.
    if (i + 1 < Argumente.size()) ergebnis += u'|';
  }
  return ergebnis;
}

TArgumente TeileAuf(std::u16string_view Text) {
  TArgumente felder;
  std::size_t anfang = 0;
  while (anfang <= Text.size()) {
    std::size_t ende = Text.find(u'|', anfang);
    if (ende == std::u16string_view::npos) ende = Text.size();
    // Empty fields are skipped, and a bar typed inside an argument splits it as well: "a||b" gives
    // "a" and "b".
    if (ende > anfang) felder.emplace_back(Text.substr(anfang, ende - anfang));
    anfang = ende + 1;
  }
  return felder;
}

std::u16string HoleParameterText(std::u16string_view Text) {
  if (!Text.empty()) return std::u16string(Text);
  return VerbindeArgumente(ProzessArgumente());
}

TArgumente HoleParameterListe(std::u16string_view Text) {
  return TeileAuf(Text.empty() ? HoleParameterText(u"") : std::u16string(Text));
}

TParamClass::TParamClass(TArgumente Parameters, LxConst::TCharSet Parameterzeichen,
                         bool ParameterInGbS) {
  // An empty list stands for the arguments of the running process.
  if (Parameters.empty()) Parameters = HoleParameterListe(u"");
  ZerlegeParameter(Parameters, Parameterzeichen, ParameterInGbS);
}

TParamClass::~TParamClass() { LeereListen(); }

std::u16string TParamClass::GetDateien(int Index) const {
  return Index >= 1 && Index <= DateienCount() ? FDateien[Index - 1] : std::u16string();
}

std::u16string TParamClass::GetParameter(int Index) const {
  return Index >= 1 && Index <= ParameterCount() ? FParameter[Index - 1] : std::u16string();
}

void TParamClass::LeereListen() {
  FDateien.clear();
  FParameter.clear();
}

void TParamClass::UebernimmEintrag(std::u16string& Eintrag, bool IstParameter, bool ParameterInGbS) {
  std::u16string wert = Trimme(Eintrag);
  // Emptied even when nothing is kept, so that the caller can collect the next entry in the same
  // string.
  Eintrag.clear();
  if (wert.empty()) return;
  if (IstParameter) {
    // Position 0 holds the parameter character, so just the letter after it changes: "/bx" becomes
    // "/Bx".
    if (ParameterInGbS && wert.size() >= 2) wert[1] = plattform::GrossBuchstabe(wert[1]);
    FParameter.push_back(std::move(wert));
  } else {
    FDateien.push_back(std::move(wert));
  }
}

void TParamClass::ZerlegeParameter(const TArgumente& Parameters,
                                   const LxConst::TCharSet& Parameterzeichen,
                                   bool ParameterInGbS) {
  LeereListen();
  for (const std::u16string& element : Parameters) {
    std::u16string eintrag;
    // Where "/" also separates folders, a path stays one file name.
    if (plattform::IstDateinameMitOrdner(Trimme(element))) {
      eintrag = element;
      UebernimmEintrag(eintrag, false, ParameterInGbS);
      continue;
    }
    bool istParameter = false;
    for (const char16_t c : element) {
      if (LxConst::Enthaelt(Parameterzeichen, c)) {
        // A parameter character ends the entry before it: with "/" as that character, "a.brl/b5/e"
        // gives the file "a.brl" and the parameters "/b5" and "/e", before any upper-casing.
        UebernimmEintrag(eintrag, istParameter, ParameterInGbS);
        istParameter = true;
      }
      // Added after the hand-over, so the parameter character opens its own entry.
      eintrag += c;
    }
    // The last entry has no parameter character after it to hand it over.
    UebernimmEintrag(eintrag, istParameter, ParameterInGbS);
  }
}

}  // namespace LxParameter
