// SPDX-License-Identifier: MIT
#include "lib/LxFiles/LxFiles.h"

#include "platform/dateien.h"

namespace LxFiles {

std::int64_t DateiGroesse(std::u16string_view Name) { return plattform::Dateigroesse(Name); }

bool SchneideDateiendeAb(std::u16string_view Name) {
  if (DateiGroesse(Name) <= 1) return false;
  return plattform::KuerzeDatei(Name, 2);
}

}  // namespace LxFiles
