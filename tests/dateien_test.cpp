// SPDX-License-Identifier: MIT
#include "platform/dateien.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/procfs_posix.h"
#include "platform/stuecke_posix.h"
#endif

#include <cstdlib>
#include <cstdio>
#include <functional>
#include <vector>

#include "lib/LxFiles/LxFiles.h"
#include "platform/fehler.h"
#include "platform/pfade.h"
#include "tests/Hilfen.h"

namespace {

namespace fs = std::filesystem;

std::size_t AnzahlDateien(const fs::path& ordner) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(ordner), fs::directory_iterator()));
}

TEST(Ausgabedatei, ReplacesTheTargetOnlyWhenTaken) {
  testhilfen::TTempOrdner ordner;
  const std::u16string ziel = ordner.Schreibe("aus.brl", "alt");
  {
    plattform::TAusgabedatei datei(ziel);
    const std::string_view stuecke[] = {"A", "\r\n", "", "B"};
    datei.SchreibeStuecke(stuecke, 4);
    datei.BeendeSchreiben();
    EXPECT_FALSE(datei.Direkt());
    EXPECT_EQ(ordner.Lies("aus.brl"), "alt");
    datei.Uebernimm();
  }
  EXPECT_EQ(ordner.Lies("aus.brl"), "A\r\nB");
  EXPECT_EQ(AnzahlDateien(ordner.Pfad()), 1u);
}

TEST(Ausgabedatei, AnUnfinishedFileLeavesNothingBehind) {
  testhilfen::TTempOrdner ordner;
  const std::u16string ziel = ordner.Schreibe("aus.brl", "alt");
  {
    plattform::TAusgabedatei datei(ziel);
    datei.Schreibe("neu");
  }
  EXPECT_EQ(ordner.Lies("aus.brl"), "alt");
  EXPECT_EQ(AnzahlDateien(ordner.Pfad()), 1u);
}

TEST(Ausgabedatei, AMissingFolderFails) {
  testhilfen::TTempOrdner ordner;
  EXPECT_THROW(plattform::TAusgabedatei(ordner.Name("fehlt/aus.brl")), plattform::EInOutError);
}

TEST(Dateien, ANameHoldingU0000NamesNothing) {
  testhilfen::TTempOrdner ordner;
  const std::u16string vorn = ordner.Schreibe("a", "x");
  const std::u16string name = vorn + u'\0' + u"b";
  EXPECT_FALSE(plattform::DateiExistiert(name));
  EXPECT_THROW(plattform::Dateigroesse(name), plattform::EInOutError);
  EXPECT_THROW(plattform::KuerzeDatei(name, 1), plattform::EInOutError);
  plattform::TEingabedatei eingabe;
  EXPECT_THROW(eingabe.Oeffne(name), plattform::EInOutError);
  EXPECT_THROW(plattform::TAusgabedatei{name}, plattform::EInOutError);
  EXPECT_EQ(ordner.Lies("a"), "x");
  EXPECT_EQ(AnzahlDateien(ordner.Pfad()), 1u);
}

// The error an operation raises: its code and context; code -1 when it raised none.
struct TFehler {
  int code = -1;
  std::u16string zusammenhang;
};
TFehler FehlerVon(const std::function<void()>& tat) {
  try {
    tat();
  } catch (const plattform::EInOutError& e) {
    return {e.ErrorCode(), e.Zusammenhang()};
  }
  return {};
}

// Each operation that the system refuses says with the system's code what it did on which
// name; a file too short to be cut is left as it was.
TEST(Dateien, ARefusalKeepsTheSystemsCodeAndTheName) {
  testhilfen::TTempOrdner ordner;
  const std::u16string fehlt = ordner.Name("fehlt.brl");
  const std::u16string eins = ordner.Schreibe("eins.brl", "x");
  plattform::TEingabedatei eingabe;
  const struct {
    const char* name;
    std::function<void()> tat;
    bool nichtGefunden;  // else any code of the system's
    std::u16string zusammenhang;
  } faelle[] = {
      {"size of a missing file", [&] { plattform::Dateigroesse(fehlt); }, true, u"Prüfen von \"" + fehlt + u"\""},
      {"opening a missing file", [&] { eingabe.Oeffne(fehlt); }, true, u"Öffnen von \"" + fehlt + u"\""},
      {"cutting a missing file", [&] { plattform::KuerzeDatei(fehlt, 2); }, true, u"Öffnen von \"" + fehlt + u"\""},
      {"cutting 2 bytes off 1", [&] { plattform::KuerzeDatei(eins, 2); }, false, u"Kürzen von \"" + eins + u"\""},
  };
  for (const auto& fall : faelle) {
    const TFehler fehler = FehlerVon(fall.tat);
    if (fall.nichtGefunden) {
      EXPECT_EQ(fehler.code, testhilfen::NichtGefunden()) << fall.name;
    } else {
      EXPECT_GT(fehler.code, 0) << fall.name;
    }
    EXPECT_TRUE(fehler.zusammenhang == fall.zusammenhang) << fall.name;
  }
  EXPECT_EQ(ordner.Lies("eins.brl"), "x");
}

// On POSIX "-" alone stands for standard input as the first name and for standard output as
// the second, named in the process's own folder of descriptors (Linux: /proc/self/fd; the
// portable build: /dev/fd); every other name is itself, and Windows keeps "-" as a file name.
TEST(Pfade, DashStandsForStandardInputAndOutput) {
#if defined(_WIN32)
  const std::u16string eigene;
#else
  const std::string ordner = plattform::posix::Deskriptorordner().front();
  const std::u16string eigene(ordner.begin(), ordner.end());
#endif
  const struct {
    std::u16string name;
    bool ausgabe;
    std::u16string posix;
  } faelle[] = {
      {u"-", false, eigene + u"/0"}, {u"-", true, eigene + u"/1"}, {u"./-", false, u"./-"},
      {u"./-", true, u"./-"},           {u"--", true, u"--"},              {u"-.brl", false, u"-.brl"},
      {u"a/-", true, u"a/-"},           {u" -", false, u" -"},
  };
  for (const auto& f : faelle) {
#if defined(_WIN32)
    EXPECT_TRUE(plattform::Dateiname(f.name, f.ausgabe) == f.name);
#else
    EXPECT_TRUE(plattform::Dateiname(f.name, f.ausgabe) == f.posix);
#endif
  }
}

#if !defined(_WIN32)
// Every name of the very file that standard output is leads there; another file, even with the
// same content, does not.
TEST(Pfade, TheFileOfStandardOutputIsFoundUnderEachOfItsNames) {
  testhilfen::TTempOrdner ordner;
  const std::u16string aus = ordner.Schreibe("aus.brl", "");
  const std::u16string anderes = ordner.Schreibe("anderes.brl", "");
  fs::create_symlink("aus.brl", ordner.Pfad() / "link.brl");
  std::fflush(stdout);
  const int alt = ::dup(STDOUT_FILENO);
  const int fd = ::open((ordner.Pfad() / "aus.brl").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
  std::vector<bool> gefunden;
  for (const std::u16string& name : {aus, ordner.Name("link.brl"), std::u16string(u"-"),
                                     std::u16string(u"/dev/stdout"), std::u16string(u"/proc/self/fd/1"),
                                     anderes, ordner.Name("fehlt.brl"), std::u16string(u"./-")}) {
    gefunden.push_back(plattform::FuehrtZurStandardausgabe(name));
  }
  ::dup2(alt, STDOUT_FILENO);
  ::close(alt);
  EXPECT_EQ(gefunden, (std::vector<bool>{true, true, true, true, true, false, false, false}));
}

TEST(Dateien, APipeIsReadOnceAndOpenedAsItsCopy) {
  int enden[2];
  ASSERT_EQ(::pipe(enden), 0);
  ASSERT_EQ(::write(enden[1], "A\fB", 3), 3);
  ::close(enden[1]);
  const std::string nummer = std::to_string(enden[0]);
  const std::u16string name = u"/proc/self/fd/" + std::u16string(nummer.begin(), nummer.end());
  EXPECT_EQ(plattform::Dateigroesse(name), 3);
  EXPECT_EQ(plattform::Dateigroesse(name), 3);
  for (int mal = 0; mal < 2; ++mal) {
    plattform::TEingabedatei eingabe;
    eingabe.Oeffne(name);
    EXPECT_EQ(eingabe.Groesse(), 3);
    char puffer[4] = {};
    EXPECT_EQ(eingabe.LiesAb(0, puffer, 4), 3);
    EXPECT_EQ(std::string(puffer), "A\fB");
  }
  ::close(enden[0]);
}

// A pipe whose copy fails, here for want of a temporary folder, keeps the cause: asking its
// size and opening it raise it, and the pipe is not read again.
TEST(Dateien, APipeWhoseCopyFailsKeepsTheCause) {
  testhilfen::TTempOrdner ordner;
  const fs::path rohr = ordner.Pfad() / "rohr";
  ASSERT_EQ(::mkfifo(rohr.c_str(), 0600), 0);
  // A writer, so that opening the pipe for reading does not wait.
  const int schreiber = ::open(rohr.c_str(), O_RDWR);
  ASSERT_GE(schreiber, 0);
  const char* tmp = std::getenv("TMPDIR");
  const std::string altesTmp = tmp != nullptr ? tmp : "";
  ::setenv("TMPDIR", (ordner.Pfad() / "fehlt").c_str(), 1);
  const std::u16string name = ordner.Name("rohr");
  plattform::TEingabedatei eingabe;
  for (const TFehler& fehler : {FehlerVon([&] { plattform::Dateigroesse(name); }),
                                FehlerVon([&] { eingabe.Oeffne(name); })}) {
    EXPECT_EQ(fehler.code, ENOENT);
    EXPECT_TRUE(fehler.zusammenhang == u"Kopieren in den Ordner \"" + ordner.Name("fehlt") + u"\"");
  }
  EXPECT_EQ(LxFiles::DateiGroesse(name), -1);
  if (tmp != nullptr) {
    ::setenv("TMPDIR", altesTmp.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ::close(schreiber);
}

// A link put in the target's place while the file was written takes neither the new file's
// owner nor its place, and what it points to stays as it was.
TEST(Ausgabedatei, ALinkThatAppearsDuringTheSaveIsNotReplaced) {
  testhilfen::TTempOrdner ordner;
  const std::u16string ziel = ordner.Name("aus.brl");
  ordner.Schreibe("anderes.brl", "alt");
  {
    plattform::TAusgabedatei datei(ziel);
    datei.Schreibe("neu");
    datei.BeendeSchreiben();
    fs::create_symlink("anderes.brl", ordner.Pfad() / "aus.brl");
    EXPECT_THROW(datei.Uebernimm(), plattform::EInOutError);
  }
  EXPECT_TRUE(fs::is_symlink(ordner.Pfad() / "aus.brl"));
  EXPECT_EQ(ordner.Lies("anderes.brl"), "alt");
  EXPECT_EQ(AnzahlDateien(ordner.Pfad()), 2u);
}

TEST(Dateien, NamesThatAreNotUtf8ComeBackByteForByte) {
  testhilfen::TTempOrdner ordner;
  std::ofstream(ordner.Pfad() / "a\xFC" "b\xC3.brl") << "x";
  // The name as the tool holds it: each foreign byte escaped as U+DC00 plus the byte.
  const std::u16string name = ordner.Name("") + u"a\xDCFC" u"b\xDCC3.brl";
  EXPECT_TRUE(plattform::DateiExistiert(name));
  EXPECT_EQ(plattform::Dateigroesse(name), 1);
  EXPECT_EQ(plattform::VollerPfad(name), name);
}

// A short gathered write: what is left of the pieces "abc", "de", "" and "f" after n bytes.
TEST(Dateien, AShortGatheredWriteLeavesTheRestOfThePieces) {
  struct TFall {
    std::size_t geschrieben;
    std::size_t fertig;  // pieces passed over
    std::string_view naechstes;  // the first piece still to write
  };
  const TFall faelle[] = {
      {0, 0, "abc"},
      {1, 0, "bc"},
      {3, 1, "de"},  // at the edge of a piece, the next one is whole
      {4, 1, "e"},
      {5, 3, "f"},   // the empty piece is passed over with the one before it
      {6, 4, ""},    // all written
  };
  for (const TFall& fall : faelle) {
    std::string text[] = {"abc", "de", "", "f"};
    iovec teile[4];
    for (int i = 0; i < 4; ++i) teile[i] = {text[i].data(), text[i].size()};
    const std::size_t fertig = plattform::posix::RueckeVor(teile, 4, fall.geschrieben);
    EXPECT_EQ(fertig, fall.fertig) << fall.geschrieben;
    const auto bytes = [&](std::size_t i) {
      return std::string_view(static_cast<char*>(teile[i].iov_base), teile[i].iov_len);
    };
    std::string rest;
    for (std::size_t i = fertig; i < 4; ++i) rest += bytes(i);
    EXPECT_EQ(rest, std::string("abcdef").substr(fall.geschrieben)) << fall.geschrieben;
    EXPECT_EQ(fertig < 4 ? bytes(fertig) : "", fall.naechstes) << fall.geschrieben;
  }
}
#endif

}  // namespace
