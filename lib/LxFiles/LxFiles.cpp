// SPDX-License-Identifier: MIT
#include "lib/LxFiles/LxFiles.h"

#include "platform/dateien.h"
#include "platform/fehler.h"

namespace LxFiles {

// Both routines answer by their result alone: the error the platform raises, with its code,
// ends here.

std::int64_t DateiGroesse(std::u16string_view Name) {
  try {
    return plattform::Dateigroesse(Name);
  } catch (const plattform::EInOutError&) {
    return -1;
  }
}

bool SchneideDateiendeAb(std::u16string_view Name) {
  if (DateiGroesse(Name) <= 1) return false;
  try {
    plattform::KuerzeDatei(Name, 2);
    return true;
  } catch (const plattform::EInOutError&) {
    return false;
  }
}

bool SchneideDateiendeAb(plattform::TAusgabedatei& Datei) {
  try {
    if (Datei.Groesse() <= 1) return false;
    Datei.Kuerze(2);
    return true;
  } catch (const plattform::EInOutError&) {
    return false;
  }
}

}  // namespace LxFiles
