// SPDX-License-Identifier: MIT
#include "lib/LxConst/LxConst.h"

#include "platform/region.h"

namespace LxConst {

// Adjusts abbreviated day names and German month names in place, with Initialisiere applying both
// steps once to the shared default settings.
void BereinigeTagesnamen(plattform::TFormatSettings& Settings) {
  for (std::u16string& name : Settings.ShortDayNames) {
    if (!name.empty() && name.back() == u'.') name.pop_back();
  }
}

void PasseMonatsnamenAn(plattform::TFormatSettings& Settings) {
  for (std::u16string& name : Settings.ShortMonthNames) {
    // "Jan" matches here, but "Jan." with a full stop does not.
    if (plattform::GrossSchreibung(name) == u"JAN") {
      name = u"Jän";
    } else if (plattform::GrossSchreibung(name) == u"MRZ") {
      name = u"Mär";
    }
  }
  for (std::u16string& name : Settings.LongMonthNames) {
    if (plattform::GrossSchreibung(name) == u"JANUAR") {
      name = u"Jänner";
      break;
    }
  }
}

void Initialisiere() {
  static bool erledigt = false;
  if (erledigt) return;
  // Set before the work, so a step that throws is not tried again by a later call.
  erledigt = true;
  BereinigeTagesnamen();
  PasseMonatsnamenAn();
}

}  // namespace LxConst
