// SPDX-License-Identifier: MIT
#pragma once
// The command line sorted into parameters and file names.

#include <string>
#include <string_view>
#include <vector>

#include "lib/LxConst/LxConst.h"

namespace LxParameter {

using TArgumente = std::vector<std::u16string>;

/// Text without the characters U+0000..U+0020 at both ends.
std::u16string Trimme(std::u16string_view Text);

/// Splits a whole command line into its arguments, the program's name first: runs of
/// U+0001..U+0020 separate them, double quotes enclose stretches that keep blanks, a pair of
/// quotes where an argument would begin is skipped, and a backslash escapes nothing.
TArgumente ZerlegeKommandozeile(std::u16string_view Zeile);

/// The process's arguments, without the program's name.
TArgumente ProzessArgumente();

/// The arguments, trimmed, the blank ones left out, joined with "|"; when the last ones are
/// blank, the text ends in a "|".
std::u16string VerbindeArgumente(const TArgumente& Argumente);

/// The non-empty fields of Text between its "|".
TArgumente TeileAuf(std::u16string_view Text);

/// Text itself when it is not empty; otherwise the process's arguments, trimmed, the blank
/// ones left out, joined with "|".
std::u16string HoleParameterText(std::u16string_view Text);

/// The non-empty fields between the "|" of Text, or of HoleParameterText of "" when Text is
/// empty.
TArgumente HoleParameterListe(std::u16string_view Text);

/// Sorts arguments into file names and parameters. A parameter begins with one of the
/// parameter characters and runs to the next one or to the end of its argument; the rest of
/// an argument, trimmed, is a file name. Both lists keep the command line's order.
class TParamClass {
 public:
  /// Create: an empty Parameters stands for the process's own arguments. With ParameterInGbS,
  /// the second character of every parameter is put in capitals.
  TParamClass(TArgumente Parameters, LxConst::TCharSet Parameterzeichen, bool ParameterInGbS);
  /// Destroy: empties both lists.
  ~TParamClass();
  TParamClass(const TParamClass&) = delete;
  TParamClass& operator=(const TParamClass&) = delete;

  /// File name number Index, counted from 1; empty outside 1 to DateienCount().
  std::u16string GetDateien(int Index) const;
  /// Parameter number Index, counted from 1; empty outside 1 to ParameterCount().
  std::u16string GetParameter(int Index) const;
  std::u16string Dateien(int Index) const { return GetDateien(Index); }
  std::u16string Parameter(int Index) const { return GetParameter(Index); }
  int DateienCount() const { return static_cast<int>(FDateien.size()); }
  int ParameterCount() const { return static_cast<int>(FParameter.size()); }

 private:
  void LeereListen();
  void ZerlegeParameter(const TArgumente& Parameters, const LxConst::TCharSet& Parameterzeichen,
                        bool ParameterInGbS);
  // Appends the trimmed token to the parameters or the file names and empties it.
  void UebernimmEintrag(std::u16string& Eintrag, bool IstParameter, bool ParameterInGbS);

  std::vector<std::u16string> FDateien;
  std::vector<std::u16string> FParameter;
};

}  // namespace LxParameter
