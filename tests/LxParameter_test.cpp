// SPDX-License-Identifier: MIT
#include "lib/LxParameter/LxParameter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/pfade.h"
#include "tests/Hilfen.h"

namespace {

using LxParameter::TArgumente;
using LxParameter::TParamClass;

LxConst::TCharSet Schraegstrich() {
  LxConst::TCharSet menge;
  menge.set(u'/');
  return menge;
}

struct TSortiert {
  TArgumente dateien, parameter;
  bool operator==(const TSortiert&) const = default;
};

TSortiert Sortiere(const TParamClass& p) {
  TSortiert s;
  for (int i = 1; i <= p.DateienCount(); ++i) s.dateien.push_back(p.Dateien(i));
  for (int i = 1; i <= p.ParameterCount(); ++i) s.parameter.push_back(p.Parameter(i));
  return s;
}

// A command line typed after the program's name, taken as the process's arguments are.
TSortiert SortiereKommandozeile(std::u16string_view getippt) {
  TArgumente argumente = LxParameter::ZerlegeKommandozeile(u"\"C:\\Mein Ordner\\prog.exe\" " + std::u16string(getippt));
  EXPECT_EQ(argumente.front(), u"C:\\Mein Ordner\\prog.exe");
  argumente.erase(argumente.begin());
  const TArgumente liste = LxParameter::TeileAuf(LxParameter::VerbindeArgumente(argumente));
  if (liste.empty()) return {};
  return Sortiere(TParamClass(liste, Schraegstrich(), true));
}

// Where "/" also separates folders, an argument with a "/" after its first character that is
// no absolute path into a missing folder stays one file name.
const bool kSchraegstrichTrenntOrdner = plattform::IstDateinameMitOrdner(u"a/b");

// Blanks and tabs part the arguments, but not within quotes: a quoted blank stays in its
// argument (the rows marked "quotes keep blanks", and the program's own name in
// SortiereKommandozeile). Then "/" begins a parameter, whose letter is made upper case.
TEST(LxParameter, SortsTypedCommandLinesQuotesKeepBlanks) {
  const struct {
    std::u16string getippt;
    TSortiert erwartet;
    std::optional<TSortiert> woOrdner = std::nullopt;  // where "/" separates folders
  } faelle[] = {
      {u"a.brl b.brl /L:5", {{u"a.brl", u"b.brl"}, {u"/L:5"}}},
      {u"a.brl/L:5 b.brl", {{u"a.brl", u"b.brl"}, {u"/L:5"}}, TSortiert{{u"a.brl/L:5", u"b.brl"}, {}}},
      {u"/l:3 a.brl b.brl", {{u"a.brl", u"b.brl"}, {u"/L:3"}}},
      // quotes keep blanks
      {u"\"C:\\Mein Ordner\\x.brl\" y.brl", {{u"C:\\Mein Ordner\\x.brl", u"y.brl"}, {}}},
      {u"c:/dir/x.brl y.brl", {{u"c:", u"y.brl"}, {u"/Dir", u"/X.brl"}}, TSortiert{{u"c:/dir/x.brl", u"y.brl"}, {}}},
      {u"a.brl b.brl /?", {{u"a.brl", u"b.brl"}, {u"/?"}}},
      {u"", {}},
      {u"a.brl \"\" b.brl", {{u"a.brl", u"b.brl"}, {}}},
      {u"a.brl \" \" b.brl", {{u"a.brl", u"b.brl"}, {}}},
      // quotes keep blanks
      {u"\"a.brl /l:3\" b.brl", {{u"a.brl", u"b.brl"}, {u"/L:3"}}, TSortiert{{u"a.brl /l:3", u"b.brl"}, {}}},
      {u"a.brl b.brl /L:5/h", {{u"a.brl", u"b.brl"}, {u"/L:5", u"/H"}}},
      // quotes keep blanks
      {u"\"/L: 5\"", {{}, {u"/L: 5"}}},
      {u"\"/L:5 a.brl\"", {{}, {u"/L:5 a.brl"}}},
      {u"//x", {{}, {u"/", u"/X"}}},
      {u"/", {{}, {u"/"}}},
      {u"/ä x", {{u"x"}, {u"/Ä"}}},
      {u"/ß x", {{u"x"}, {u"/ß"}}},
      {u"a.brl\tb.brl", {{u"a.brl", u"b.brl"}, {}}},
      {u"\"a.brl\"b.brl", {{u"a.brlb.brl"}, {}}},
      // quotes keep blanks, also where they begin within an argument
      {u"a\\\"b c\" d", {{u"a\\b c", u"d"}, {}}},
      {u"\"a|b.brl\" c.brl", {{u"a", u"b.brl", u"c.brl"}, {}}},
      {u"\u0416\u0142/x", {{u"\u0416\u0142"}, {u"/X"}}, TSortiert{{u"\u0416\u0142/x"}, {}}},
  };
  for (const auto& f : faelle) {
    const TSortiert& erwartet = kSchraegstrichTrenntOrdner && f.woOrdner ? *f.woOrdner : f.erwartet;
    EXPECT_EQ(SortiereKommandozeile(f.getippt), erwartet)
        << std::string(f.getippt.begin(), f.getippt.end());
  }
}

TEST(LxParameter, JoinsArgumentsWithBars) {
  EXPECT_EQ(LxParameter::VerbindeArgumente({u"a.brl", u"b.brl", u" "}), u"a.brl|b.brl|");
  EXPECT_EQ(LxParameter::TeileAuf(u"|a||b|"), (TArgumente{u"a", u"b"}));
  EXPECT_TRUE(LxParameter::TeileAuf(u"|||").empty());
  EXPECT_EQ(LxParameter::ZerlegeKommandozeile(u"p a\""), (TArgumente{u"p", u"a"}));
  EXPECT_EQ(LxParameter::ZerlegeKommandozeile(u"p \""), (TArgumente{u"p"}));
}

TEST(LxParameter, CallerArraysAreUsedUnchanged) {
  const TParamClass p({u" a.brl ", u"x/y", u"/x"}, Schraegstrich(), true);
  EXPECT_EQ(Sortiere(p), kSchraegstrichTrenntOrdner ? (TSortiert{{u"a.brl", u"x/y"}, {u"/X"}})
                                                    : (TSortiert{{u"a.brl", u"x"}, {u"/Y", u"/X"}}));
  const TParamClass klein({u"/l:3"}, Schraegstrich(), false);
  EXPECT_EQ(klein.Parameter(1), u"/l:3");
}

TEST(LxParameter, IndexesOutsideTheListsGiveEmptyText) {
  const TParamClass p({u"a.brl", u"/x"}, Schraegstrich(), true);
  for (const int i : {0, -1, 2}) {
    EXPECT_EQ(p.GetDateien(i), u"");
    EXPECT_EQ(p.GetParameter(i), u"");
  }
  EXPECT_EQ(p.GetDateien(1), u"a.brl");
  EXPECT_EQ(p.GetParameter(1), u"/X");
}

#if !defined(_WIN32)
// Where "/" also separates folders.
TEST(LxParameter, PathsStayFileNames) {
  testhilfen::TTempOrdner ordner;
  const std::u16string absolut = ordner.Name("fehlt/x.brl");
  const auto alt = std::filesystem::current_path();
  std::filesystem::current_path(ordner.Pfad());
  std::filesystem::create_directory("out");
  const TParamClass p({u"out/x.brl", u"./y.brl", u"../z.brl", u"nix/a.brl", u"/b.brl", u"//c",
                       u"out/x.brl/L:5", absolut, u"/fehlt/x.brl", u"/L:5/h"},
                      Schraegstrich(), true);
  std::filesystem::current_path(alt);
  EXPECT_EQ(Sortiere(p),
            (TSortiert{
                {u"out/x.brl", u"./y.brl", u"../z.brl", u"nix/a.brl", u"out/x.brl/L:5", absolut},
                {u"/B.brl", u"/", u"/C", u"/Fehlt", u"/X.brl", u"/L:5", u"/H"}}));
}
#endif

}  // namespace
