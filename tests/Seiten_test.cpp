// SPDX-License-Identifier: MIT
#include "program/Seiten.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "program/Laufzustand.h"
#include "program/Doppelseiten.h"
#include "tests/Hilfen.h"

namespace brldoppel {
namespace {

// The page rules run through the engine over both of its sources: a file, read by the run's
// own steps, and a line list held in memory, read in blocks of a few bytes so that lines and
// pages fall across their edges.
class Seiten : public ::testing::Test {
 protected:
  void SetUp() override { Leerzeilen = kStandardLeerzeilen; }
  void TearDown() override {
    InListe.reset();
    OutListe.reset();
  }
};

std::string Bytes(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// Runs the steps on a file holding text; gives what ErmittleFormat gave. The saved file is
// left in ordner as aus.brl.
bool LaufAufDatei(const testhilfen::TTempOrdner& ordner, std::u16string_view text, std::int32_t leerzeilen) {
  testhilfen::TAusgabeMitschnitt konsole;
  Indatei = ordner.Schreibe("ein.brl", Bytes(text));
  Outdatei = ordner.Name("aus.brl");
  Leerzeilen = leerzeilen;
  InListe = std::make_unique<TEingabe>();
  OutListe = std::make_unique<TDoppelseiten>();
  EXPECT_TRUE(LadeIndatei());
  if (!ErmittleFormat()) return false;
  VerdoppleSeiten();
  SpeichereOutdatei();
  return true;
}

// A line list holding text, read from memory in blocks of `block` bytes, its first pass done.
TEingabe& ImSpeicher(std::u16string_view text, std::size_t block) {
  InListe = std::make_unique<TEingabe>();
  InListe->Halte(testhilfen::Geladen(testhilfen::Utf16Datei(text)), block);
  InListe->Strom().Pruefe();
  return *InListe;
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
    testhilfen::TTempOrdner ordner;
    EXPECT_EQ(LaufAufDatei(ordner, f.text, 2), f.ergebnis);
    EXPECT_EQ(MaxZeilen, f.zeilen);
    EXPECT_EQ(MaxBreite, f.breite);
    for (std::size_t block : {4, 7}) {
      const TFormat format = ImSpeicher(f.text, block).Strom().Befund().Format;
      EXPECT_EQ(format.Zeilen, f.zeilen);
      EXPECT_EQ(format.Breite, f.breite);
    }
  }
}

// A source of Leer empty lines (LF), then a form feed and "A": a book far larger than a test
// could keep on disk.
class TLeereZeilen final : public texte::TQuelle {
 public:
  explicit TLeereZeilen(std::uint64_t Leer) : leer_(Leer) {}
  std::uint64_t Groesse() const { return leer_ + 2; }
  std::int64_t LiesAb(std::uint64_t Position, char* Ziel, std::size_t Anzahl) override {
    if (Position >= Groesse()) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(Anzahl, Groesse() - Position));
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t p = Position + i;
      if (p < leer_) {
        const std::size_t lauf = static_cast<std::size_t>(std::min<std::uint64_t>(n - i, leer_ - p));
        std::memset(Ziel + i, '\n', lauf);
        i += lauf - 1;
      } else {
        Ziel[i] = p == leer_ ? '\f' : 'A';
      }
    }
    return static_cast<std::int64_t>(n);
  }

 private:
  std::uint64_t leer_;
};

// A page of more lines than MaxZeilen can hold would be padded short: there is no format.
// The first page holds 2^31 + 10 lines and its form feed line, the page after it one.
TEST_F(Seiten, APageLongerThanMaxZeilenCanCountHasNoFormat) {
#ifndef NDEBUG
  GTEST_SKIP() << "4 GB are scanned in the optimised build only";
#endif
  const std::uint64_t leer = (std::uint64_t{1} << 31) + 10;
  auto quelle = std::make_unique<TLeereZeilen>(leer);
  const std::uint64_t groesse = quelle->Groesse();
  InListe = std::make_unique<TEingabe>();
  InListe->Halte(std::move(quelle), groesse);
  InListe->Strom().Pruefe();
  EXPECT_EQ(InListe->Strom().Befund().Format.Zeilen, static_cast<std::int64_t>(leer) + 1);
  testhilfen::TAusgabeMitschnitt konsole;
  EXPECT_FALSE(ErmittleFormat());
}

// The doubled text of an input through the file, as saved, with the CR LF that the save
// cuts; and the same through memory with each block size.
void PruefeVerdopplung(std::u16string_view eingabe, std::int32_t leerzeilen, std::u16string_view ausgabe) {
  const std::string erwartet = Bytes(ausgabe);
  const std::string fall = Bytes(eingabe) + ", /L:" + std::to_string(leerzeilen);
  testhilfen::TTempOrdner ordner;
  LaufAufDatei(ordner, eingabe, leerzeilen);
  const bool gespeichert = std::filesystem::exists(ordner.Pfad() / "aus.brl");
  EXPECT_EQ(gespeichert ? ordner.Lies("aus.brl") + "\r\n" : "", erwartet) << fall;
  for (std::size_t block : {4, 5, 6, 11}) {
    TEingabe& eingabe_ = ImSpeicher(eingabe, block);
    testhilfen::TSpeicherziel ziel;
    eingabe_.Strom().Verdopple(ziel, static_cast<std::int32_t>(eingabe_.Strom().Befund().Format.Zeilen),
                               leerzeilen, true);
    EXPECT_EQ(ziel.bytes, erwartet) << fall << ", block " << block;
  }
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
  for (const auto& f : faelle) PruefeVerdopplung(f.eingabe, f.leerzeilen, f.ausgabe);
}

// HoleSeite takes the stretches between form feeds off the text, without their form feeds;
// the last one only when it is not empty, and a form feed followed by one line end at most
// opens no page.
TEST_F(Seiten, HoleSeiteTakesThePagesOffTheText) {
  using S = std::vector<std::string>;
  const struct {
    std::u16string eingabe;
    S seiten;
  } faelle[] = {
      {u"A\r\nB\fC\r\nD", {"A\r\nB", "C\r\nD"}},
      {u"A\r\nB\r\n\fC\r\nD", {"A\r\nB\r\n", "C\r\nD"}},
      {u"A\r\nB\f\r\nC", {"A\r\nB", "\r\nC"}},
      {u"A\r\nB\f", {"A\r\nB"}},
      {u"A\r\nB\f\r\n", {"A\r\nB"}},
      {u"A\f\f\n", {"A"}},
      {u"A\f\f\r\n\r\n", {"A", "", "\r\n\r\n"}},
      {u"\fC", {"", "C"}},
      {u"A\r\nB", {"A\r\nB"}},
      {u"\f\r\n", {}},
  };
  for (const auto& f : faelle) {
    for (std::size_t block : {4, 5, 9}) {
      S seiten;
      ImSpeicher(f.eingabe, block).Strom().FuerJedeSeite([&](auto seite) {
        seiten.emplace_back(seite.begin(), seite.end());
      });
      EXPECT_EQ(seiten, f.seiten) << Bytes(f.eingabe) << ", block " << block;
    }
  }
}

TEST_F(Seiten, ConsoleLinesOfTheSteps) {
  testhilfen::TAusgabeMitschnitt konsole;
  ImSpeicher(u"A\r\n", 4);
  OutListe = std::make_unique<TDoppelseiten>();
  ErmittleFormat();
  VerdoppleSeiten();
  EXPECT_EQ(konsole.Text(), testhilfen::KonsolenBytes(u"Ermittle Format...Verdopple Seiten...OK.\r\n"));
}

}  // namespace
}  // namespace brldoppel
