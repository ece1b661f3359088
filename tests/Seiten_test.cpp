// SPDX-License-Identifier: MIT
#include "program/Seiten.h"

#include <gtest/gtest.h>

#include <vector>

#include "program/Laufzustand.h"
#include "tests/Hilfen.h"

namespace brldoppel {
namespace {

// Each test works on fresh lists filled from a text, with the console captured.
class Seiten : public ::testing::Test {
 protected:
  void SetUp() override {
    InListe = std::make_unique<texte::TStringList>();
    OutListe = std::make_unique<TDoppelseitenListe>();
    Leerzeilen = kStandardLeerzeilen;
  }
  void TearDown() override {
    InListe.reset();
    OutListe.reset();
  }
};

// The steps print their progress; the tests keep it off the test report.
bool Ermittle() {
  testhilfen::TAusgabeMitschnitt konsole;
  return ErmittleFormat();
}

TEST_F(Seiten, ErmittleFormatCountsPagesAndWidths) {
  const struct {
    std::u16string text;
    std::int32_t zeilen, breite;
    bool ergebnis;
  } faelle[] = {
      {u"A\r\nB\r\nC\r\n", 3, 1, true},
      {u"A\r\nB\fC\r\nD\r\n", 2, 1, true},
      {u"A\r\nB\f\r\nC\r\nD\r\n", 3, 1, true},
      {u"A\r\nB\r\n\fC\r\nD\r\n", 3, 1, true},
      {u"A\r\nB\fC\r\nD\f\r\n", 2, 1, true},
      {u"A\r\nB\fC\r\nD\f", 2, 1, true},
      {u"A\r\nB\r\nC\fD\r\n", 3, 1, true},
      {u"AB\r\nCDE\fF\r\nG", 2, 3, true},
      {u"A\fB\fC\r\n", 1, 3, true},
      {u"\f", 1, 0, true},
      {u"\r\n", 1, 0, true},
      {u"", 0, -1, false},
  };
  for (const auto& f : faelle) {
    InListe->SetText(f.text);
    EXPECT_EQ(Ermittle(), f.ergebnis);
    EXPECT_EQ(MaxZeilen, f.zeilen);
    EXPECT_EQ(MaxBreite, f.breite);
  }
}

std::u16string Verdoppelt(std::u16string_view eingabe, std::int32_t leerzeilen) {
  InListe->SetText(eingabe);
  Leerzeilen = leerzeilen;
  EXPECT_TRUE(Ermittle());
  {
    testhilfen::TAusgabeMitschnitt konsole;
    VerdoppleSeiten();
  }
  EXPECT_EQ(InListe->Count(), 0u);
  return OutListe->Text();
}

TEST_F(Seiten, VerdoppleSeitenBuildsTheDoubledPages) {
  const std::u16string fussInnen = u"A\r\nB\r\n\r\n\r\nA\r\nB\fC\r\nD\r\n\r\n\r\nC\r\nD\f\r\n";
  const struct {
    std::u16string eingabe;
    std::int32_t leerzeilen;
    std::u16string ausgabe;
  } faelle[] = {
      {u"A\r\nB\r\nC\r\n", 2, u"A\r\nB\r\nC\r\n\r\n\r\nA\r\nB\r\nC\f\r\n"},
      {u"A\r\nB\fC\r\nD\r\n", 2, fussInnen},
      {u"A\r\nB\f\r\nC\r\nD\r\n", 2,
       u"A\r\nB\r\n\r\n\r\n\r\nA\r\nB\r\n\f\r\nC\r\nD\r\n\r\n\r\n\r\nC\r\nD\f\r\n"},
      {u"A\r\nB\r\n\fC\r\nD\r\n", 2,
       u"A\r\nB\r\n\r\n\r\n\r\nA\r\nB\r\n\fC\r\nD\r\n\r\n\r\n\r\nC\r\nD\r\n\f\r\n"},
      {u"A\r\nB\fC\r\nD\f\r\n", 2, fussInnen},
      {u"A\r\nB\fC\r\nD\f", 2, fussInnen},
      {u"A\r\nB\r\nC\fD\r\n", 2,
       u"A\r\nB\r\nC\r\n\r\n\r\nA\r\nB\r\nC\fD\r\n\r\n\r\n\r\n\r\nD\r\n\r\n\f\r\n"},
      {u"A\r\nB\fC\r\nD\r\n", 0, u"A\r\nB\r\nA\r\nB\fC\r\nD\r\nC\r\nD\f\r\n"},
      {u"A\r\nB\fC\r\nD\r\n", -3, u"A\r\nB\r\nA\r\nB\fC\r\nD\r\nC\r\nD\f\r\n"},
      {u"A\r\nB\fC\r\nD\r\n", 1, u"A\r\nB\r\n\r\nA\r\nB\fC\r\nD\r\n\r\nC\r\nD\f\r\n"},
      {u"A\f\fB\r\n", 2, u"A\r\n\r\n\r\nA\f\r\n\r\n\r\n\fB\r\n\r\n\r\nB\f\r\n"},
      {u"\fA\r\nB\r\n", 2, u"\r\n\r\n\r\n\r\n\r\n\fA\r\nB\r\n\r\n\r\nA\r\nB\f\r\n"},
      {u"A\r\nB\r\n\f\r\n", 2, u"A\r\nB\r\n\r\n\r\n\r\nA\r\nB\r\n\f\r\n"},
      {u"A\r\nB\f\r\n\r\n", 2, u"A\r\nB\r\n\r\n\r\nA\r\nB\f\r\n\r\n\r\n\r\n\r\n\f\r\n"},
      {u"\r\n", 2, u"\r\n\r\n\r\n\f\r\n"},
      {u"\f", 2, u""},
      {u"\f\r\n", 2, u""},
      // The same pages whatever the input's line ends are.
      {u"A\nB\fC\rD\n", 2, fussInnen},
  };
  for (const auto& f : faelle) {
    EXPECT_EQ(Verdoppelt(f.eingabe, f.leerzeilen), f.ausgabe) << std::string(f.eingabe.begin(), f.eingabe.end());
  }
}

TEST_F(Seiten, OutListeCountsItsLines) {
  Verdoppelt(u"A\r\nB\fC\r\nD\r\n", 2);
  texte::TStringList kontrolle;
  kontrolle.SetText(OutListe->Text());
  EXPECT_EQ(OutListe->Count(), kontrolle.Count());
  EXPECT_EQ(OutListe->Count(), 11u);
}

TEST_F(Seiten, HoleSeiteTakesOnePageOffTheFront) {
  using Z = std::vector<std::u16string>;
  const struct {
    std::u16string eingabe;
    std::u16string seite;
    Z rest;
  } faelle[] = {
      {u"A\r\nB\fC\r\nD", u"A\r\nB", {u"C", u"D"}},
      {u"A\r\nB\r\n\fC\r\nD", u"A\r\nB\r\n", {u"C", u"D"}},
      {u"A\r\nB\f\r\nC", u"A\r\nB", {u"", u"C"}},
      {u"A\r\nB\f", u"A\r\nB", {}},
      {u"\fC", u"", {u"C"}},
      {u"A\r\nB", u"A\r\nB\r\n", {}},
      {u"A\nB", u"A\r\nB\r\n", {}},
  };
  for (const auto& f : faelle) {
    InListe->SetText(f.eingabe);
    std::u16string seite = u"alt";
    HoleSeite(seite);
    EXPECT_EQ(seite, f.seite);
    Z rest;
    for (std::size_t i = 0; i < InListe->Count(); ++i) rest.push_back(InListe->Get(i));
    EXPECT_EQ(rest, f.rest);
  }
  InListe->Clear();
  std::u16string seite = u"alt";
  HoleSeite(seite);
  EXPECT_EQ(seite, u"");
}

TEST_F(Seiten, HoleSeiteWorksOnAListChangedLineByLine) {
  InListe->Add(u"A");
  InListe->Add(u"B\fC");
  std::u16string seite;
  HoleSeite(seite);
  EXPECT_EQ(seite, u"A\r\nB");
  EXPECT_EQ(InListe->Get(0), u"C");
}

TEST_F(Seiten, ConsoleLinesOfTheSteps) {
  testhilfen::TAusgabeMitschnitt konsole;
  InListe->SetText(u"A\r\n");
  ErmittleFormat();
  VerdoppleSeiten();
  EXPECT_EQ(konsole.Text(), "Ermittle Format...Verdopple Seiten...OK.\r\n");
}

}  // namespace
}  // namespace brldoppel
