// SPDX-License-Identifier: MIT
#include "text/quelle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/fehler.h"

namespace {

// The bytes of "buch.brl", of which only the first Vorhanden can be read: after them a read
// fails with the system's error Fehler, or, with Fehler 0, the file ends there. Each read
// gives at most Stueck bytes.
class TBrechendeQuelle final : public texte::TQuelle {
 public:
  TBrechendeQuelle(std::string Bytes, std::size_t Vorhanden, int Fehler, std::size_t Stueck)
      : bytes_(std::move(Bytes)), vorhanden_(Vorhanden), fehler_(Fehler), stueck_(Stueck) {}
  std::int64_t LiesAb(std::uint64_t Position, char* Ziel, std::size_t Anzahl) override {
    if (Position >= vorhanden_) {
      if (fehler_ != 0) throw plattform::EInOutError::System(fehler_, u"Lesen von", Name());
      return 0;
    }
    const std::size_t n = std::min({Anzahl, stueck_, vorhanden_ - static_cast<std::size_t>(Position)});
    bytes_.copy(Ziel, n, static_cast<std::size_t>(Position));
    return static_cast<std::int64_t>(n);
  }
  std::u16string Name() const override { return u"buch.brl"; }

 private:
  std::string bytes_;
  std::size_t vorhanden_;
  int fehler_;
  std::size_t stueck_;
};

struct TFall {
  const char* name;
  std::size_t vorhanden;
  int fehler;
  std::size_t stueck;
  // What the window raises: code and message; code -1 for nothing.
  int code;
  std::u16string_view meldung;
};

// The window reads "ABCDEFGHIJ" in blocks of 4 from a source that breaks somewhere. A read
// that fails keeps the system's code and is never taken for a file that changed; only a file
// that ends before its measured length has changed.
TEST(Fenster, AFailedReadKeepsItsCauseAndOnlyAnEarlyEndIsAChange) {
  constexpr std::u16string_view veraendert = u"Die Datei hat sich beim Lesen verändert";
  static_assert(EIO == 5 && EACCES == 13);
  const TFall faelle[] = {
      {"whole, in reads of one byte", 10, 0, 1, -1, u""},
      {"read fails at the start", 0, EIO, 10, EIO, u"Ein-/Ausgabefehler 5"},
      {"read fails in the second block", 6, EIO, 10, EIO, u"Ein-/Ausgabefehler 5"},
      {"read fails after short reads", 9, EACCES, 2, EACCES, u"Ein-/Ausgabefehler 13"},
      {"ends at the start", 0, 0, 10, 0, veraendert},
      {"ends in the second block", 6, 0, 10, 0, veraendert},
      {"ends one byte short, after short reads", 9, 0, 2, 0, veraendert},
  };
  for (const TFall& fall : faelle) {
    TBrechendeQuelle quelle("ABCDEFGHIJ", fall.vorhanden, fall.fehler, fall.stueck);
    texte::TFenster<char> fenster(quelle, 0, 10, false, 4);
    std::string gelesen;
    int code = -1;
    std::u16string meldung, zusammenhang;
    try {
      for (std::uint64_t p = 0; p < fenster.Laenge();) {
        const std::string_view v = fenster.GeladenAb(p);
        gelesen += v;
        p += v.size();
      }
    } catch (const plattform::EInOutError& e) {
      code = e.ErrorCode();
      meldung = e.Message();
      zusammenhang = e.Zusammenhang();
    }
    EXPECT_EQ(code, fall.code) << fall.name;
    if (fall.code == -1) {
      EXPECT_EQ(gelesen, "ABCDEFGHIJ") << fall.name;
      continue;
    }
    EXPECT_TRUE(meldung == fall.meldung) << fall.name;
    EXPECT_TRUE(zusammenhang == u"Lesen von \"buch.brl\"") << fall.name;
  }
}

// What the window gives at a position is the text there, wherever in a page of the file it
// starts: the window places a block in its buffer by the file's page, so each of these loads
// lands at another place, at both ends of a page among them.
TEST(Fenster, GivesTheTextAtAnyPlaceInAPageOfTheFile) {
  std::string bytes(3 * 4096 + 7, '\0');
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 7 + k / 251);
  texte::TSpeicherquelle quelle(bytes);
  const std::uint64_t stellen[] = {0, 1, 4093, 4094, 4095, 4096, 4097, 8190, 5000, 2, 12000};
  for (const std::uint64_t beginn : {0, 1, 2, 3}) {
    const std::uint64_t laenge = bytes.size() - beginn;
    for (const std::size_t block : {std::size_t{5}, std::size_t{4096}, std::size_t{1} << 20}) {
      texte::TFenster<char> fenster(quelle, beginn, laenge, false, block);
      for (const std::uint64_t p : stellen) {
        const std::string_view v = fenster.BlockAb(p);
        ASSERT_EQ(v.size(), std::min<std::uint64_t>(block, laenge - p)) << beginn << " " << block << " " << p;
        EXPECT_EQ(v, std::string_view(bytes).substr(beginn + p, v.size())) << beginn << " " << block << " " << p;
      }
    }
    // UTF-16 in the machine's order and in the other one, whose bytes are put together.
    for (const bool bigEndian : {false, true}) {
      texte::TFenster<char16_t> fenster(quelle, beginn, laenge / 2, bigEndian, 4096);
      for (const std::uint64_t p : stellen) {
        if (p >= laenge / 2) continue;
        const std::u16string_view v = fenster.BlockAb(p);
        ASSERT_EQ(v.size(), std::min<std::uint64_t>(4096, laenge / 2 - p)) << beginn << " " << p;
        for (std::size_t k = 0; k < v.size(); ++k) {
          const auto a = static_cast<unsigned char>(bytes[beginn + 2 * (p + k)]);
          const auto b = static_cast<unsigned char>(bytes[beginn + 2 * (p + k) + 1]);
          ASSERT_EQ(v[k], static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a))
              << beginn << " " << bigEndian << " " << p << " " << k;
        }
      }
    }
  }
}

}  // namespace
