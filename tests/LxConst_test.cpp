// SPDX-License-Identifier: MIT
#include "lib/LxConst/LxConst.h"

#include <gtest/gtest.h>

namespace {

// Checks the changes to month and day names and the character set on values made by hand, without
// asking the system for its settings. The tests look both at entries that must change and at
// neighbours that must stay. Settings fills only the month names.
plattform::TFormatSettings Settings(std::array<std::u16string, 12> kurz,
                                    std::array<std::u16string, 12> lang) {
  plattform::TFormatSettings s;
  s.ShortMonthNames = std::move(kurz);
  s.LongMonthNames = std::move(lang);
  return s;
}

TEST(LxConst, GermanMonthNamesBecomeAustrian) {
  auto s = Settings({u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep",
                     u"Okt", u"Nov", u"Dez"},
                    {u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni", u"Juli",
                     u"August", u"September", u"Oktober", u"November", u"Dezember"});
  // Copied before the call, so every month not listed below is expected back unchanged.
  auto erwartet = s;
  erwartet.ShortMonthNames[0] = u"Jän";
  erwartet.ShortMonthNames[2] = u"Mär";
  erwartet.LongMonthNames[0] = u"Jänner";
  LxConst::PasseMonatsnamenAn(s);
  EXPECT_EQ(s.ShortMonthNames, erwartet.ShortMonthNames);
  EXPECT_EQ(s.LongMonthNames, erwartet.LongMonthNames);
}

TEST(LxConst, OnlyExactUpperCasedMatchesChange) {
  // Case is ignored but every character counts: "jan" and "MRZ" match, while "Jan." and "mrz."
  // carry a full stop and do not.
  auto s = Settings({u"Jan.", u"jan", u"MRZ", u"mrz.", u"", u"", u"", u"", u"", u"", u"", u""},
                    {u"January", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"JANUAR", u"januar"});
  LxConst::PasseMonatsnamenAn(s);
  EXPECT_EQ(s.ShortMonthNames[0], u"Jan.");
  EXPECT_EQ(s.ShortMonthNames[1], u"Jän");
  EXPECT_EQ(s.ShortMonthNames[2], u"Mär");
  EXPECT_EQ(s.ShortMonthNames[3], u"mrz.");
  EXPECT_EQ(s.LongMonthNames[0], u"January");
  // Only the first full name that matches is replaced.
  EXPECT_EQ(s.LongMonthNames[10], u"Jänner");
  EXPECT_EQ(s.LongMonthNames[11], u"januar");
}

TEST(LxConst, DayNamesLoseOneTrailingFullStop) {
  plattform::TFormatSettings s;
  s.ShortDayNames = {u"So.", u"Mo..", u"", u"Mi", u".", u"Fr.", u"Sa"};
  LxConst::BereinigeTagesnamen(s);
  EXPECT_EQ(s.ShortDayNames,
            (std::array<std::u16string, 7>{u"So", u"Mo.", u"", u"Mi", u"", u"Fr", u"Sa"}));
}

TEST(LxConst, CharSetHoldsOnlyEightBitCodes) {
  LxConst::TCharSet menge;
  menge.set(u'/');
  menge.set(0xFF);
  EXPECT_TRUE(LxConst::Enthaelt(menge, u'/'));
  EXPECT_TRUE(LxConst::Enthaelt(menge, 0xFF));
  // The low byte of 0x12F is 0x2F, the code of the slash in the set; a lookup that cut the code to
  // eight bits would find it.
  EXPECT_FALSE(LxConst::Enthaelt(menge, 0x12F));
  EXPECT_FALSE(LxConst::Enthaelt(menge, u'\\'));
}

}  // namespace
