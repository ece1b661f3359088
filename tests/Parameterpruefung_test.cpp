// SPDX-License-Identifier: MIT
#include "program/Parameterpruefung.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rules of the /L value, one row each. How a parameter reaches this from the command line,
// and what its value does to the run, are the end-to-end rows "blank lines ..." in
// tests/e2e/cases.py.
TEST(Parameterpruefung, LeerzeilenFromTheLParameter) {
  const struct {
    std::u16string parameter;
    std::int32_t leerzeilen;
  } faelle[] = {
      {u"/L", 2},      {u"/L:5", 5},   {u"/L5", 5},    {u"/L:05", 5},  {u"/L:99", 99},
      {u"/L:100", 10}, {u"/L123", 12}, {u"/L:-5", -5}, {u"/L-5", -5},  {u"/L:-9", -9},
      {u"/L:+7", 7},   {u"/L:0", 0},   {u"/L:-0", 0},  {u"/L:$F", 15}, {u"/L:xf", 15},
      {u"/L:X1", 1},   {u"/L:5A", 2},  {u"/L:A", 2},   {u"/L:0x", 2},  {u"/L:-", 2},
      {u"/L::5", 2},   {u"/Lang", 2},  {u"/Liste", 2}, {u"/L: 5", 5},  {u"/L:  5", 2},
      {u"/Lx", 2},     {u"/L:5 ", 2},
  };
  for (const auto& f : faelle) {
    EXPECT_EQ(brldoppel::LeerzeilenAusParameter(f.parameter), f.leerzeilen)
        << std::string(f.parameter.begin(), f.parameter.end());
  }
}

TEST(Parameterpruefung, IntegerRules) {
  EXPECT_EQ(brldoppel::AlsGanzzahl(u"   12"), 12);
  EXPECT_EQ(brldoppel::AlsGanzzahl(u"-0X1f"), -31);
  EXPECT_EQ(brldoppel::AlsGanzzahl(u"2147483647"), 2147483647);
  EXPECT_EQ(brldoppel::AlsGanzzahl(u"2147483648"), std::nullopt);
  for (const char16_t* ungueltig : {u"", u" ", u"+", u"$", u"0x", u"1 ", u"1.0", u"--1", u"x-1"}) {
    EXPECT_EQ(brldoppel::AlsGanzzahl(ungueltig), std::nullopt);
  }
}

TEST(Parameterpruefung, LongOptionsOnlyAlone) {
  using brldoppel::TLangeOption;
  const struct {
    std::vector<std::u16string> argumente;
    TLangeOption posix;
  } faelle[] = {
      {{u"--help"}, TLangeOption::Hilfe},
      {{u"--version"}, TLangeOption::Version},
      {{u"--help", u"b.brl"}, TLangeOption::Keine},
      {{u"a.brl", u"--version"}, TLangeOption::Keine},
      {{u"./--help"}, TLangeOption::Keine},
      {{u"--HELP"}, TLangeOption::Keine},
      {{u"--help "}, TLangeOption::Keine},
      {{u"-h"}, TLangeOption::Keine},
      {{u"/?"}, TLangeOption::Keine},
      {{}, TLangeOption::Keine},
  };
  for (const auto& f : faelle) {
#if defined(_WIN32)
    // Windows programs take no such options: the arguments stay file names.
    EXPECT_EQ(brldoppel::LangeOption(f.argumente), TLangeOption::Keine);
#else
    EXPECT_EQ(brldoppel::LangeOption(f.argumente), f.posix) << f.argumente.size();
#endif
  }
}

}  // namespace
