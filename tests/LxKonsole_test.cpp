// SPDX-License-Identifier: MIT
#include "lib/LxKonsole/LxKonsole.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "platform/fehler.h"
#include "platform/konsole.h"
#include "platform/prozess.h"
#include "tests/Hilfen.h"

namespace {

TEST(LxKonsole, WritesInTheConsolesEncodingAndLineEnd) {
  testhilfen::TAusgabeMitschnitt konsole;
  LxKonsole::Schreibe(u"");
  LxKonsole::SchreibeZeile(u"");
  LxKonsole::Schreibe(u"Grüße...");
  LxKonsole::SchreibeZeile(u"OK.");
  EXPECT_EQ(konsole.Text(), testhilfen::KonsolenBytes(u"\r\nGrüße...OK.\r\n"));
}

TEST(LxKonsole, BannerNamesProgramVersionYearsAndAddresses) {
  testhilfen::TAusgabeMitschnitt konsole;
  LxKonsole::ZeigeKopf(u"2010-2019", u"V1.02", {u"Macher ", u"a@example.org", u"https://example.org"});
  const std::string text = konsole.Text();
  const std::u16string programm = plattform::Programmdateiname();
  EXPECT_EQ(text, testhilfen::KonsolenBytes(programm +
                                            u" V1.02 (D10.3)\r\nMacher 2010-2019\r\n"
                                            u"    E-Mail: a@example.org, Internet: https://example.org\r\n"));
}

TEST(LxKonsole, FormatFillsPlaceholdersInOrder) {
  EXPECT_EQ(LxKonsole::Format(u"\"%s\" %d %s", {u"a", u"-5"}), u"\"a\" -5 %s");
  EXPECT_EQ(LxKonsole::Dezimal(-9), u"-9");
}

// The cause of a failure, in the form the system's tools use; a component deep in the path
// is named, one that shows at the start or the end of the name is not.
TEST(LxKonsole, UrsachenzeileNamesWhatFailedAndWhy) {
  const struct {
    std::u16string_view was, name, teil, grund, zeile;
  } faelle[] = {
      {u"Outdatei", u"nichtda/out.brl", u"nichtda", u"Datei oder Verzeichnis nicht gefunden",
       u"p: Outdatei \"nichtda/out.brl\": Datei oder Verzeichnis nicht gefunden"},
      {u"Outdatei", u"a/b/c/out.brl", u"b", u"No such file or directory",
       u"p: Outdatei \"a/b/c/out.brl\": \"b\": No such file or directory"},
      {u"Outdatei", u"/tmp/x/fehlt/out.brl", u"fehlt", u"No such file or directory",
       u"p: Outdatei \"/tmp/x/fehlt/out.brl\": \"fehlt\": No such file or directory"},
      {u"Outdatei", u"/tmp/x/out.brl", u"tmp", u"Permission denied",
       u"p: Outdatei \"/tmp/x/out.brl\": Permission denied"},
      {u"Outdatei", u"geteilt/out.brl", u"out.brl", u"Verknüpfung abgelehnt",
       u"p: Outdatei \"geteilt/out.brl\": Verknüpfung abgelehnt"},
      {u"Indatei", u"buch.brl", u"buch.brl", u"Permission denied", u"p: Indatei \"buch.brl\": Permission denied"},
      {u"Indatei", u"ordner/", u"ordner/", u"Is a directory", u"p: Indatei \"ordner/\": Is a directory"},
      {u"Indatei", u"-", u"/proc/self/fd/0", u"Permission denied",
       u"p: Indatei \"-\": \"/proc/self/fd/0\": Permission denied"},
      {u"Indatei", u"leer.brl", u"", u"Die Datei hat 0 Bytes", u"p: Indatei \"leer.brl\": Die Datei hat 0 Bytes"},
      {u"Konsole", u"", u"", u"Broken pipe", u"p: Konsole: Broken pipe"},
  };
  for (const auto& f : faelle) {
    EXPECT_TRUE(LxKonsole::Ursachenzeile(u"p", f.was, f.name, f.teil, f.grund) ==
                std::u16string(f.zeile) + std::u16string(plattform::KonsolenZeilenende()))
        << testing::PrintToString(std::string(f.name.begin(), f.name.end()));
  }
}

#if !defined(_WIN32)
// Console text ends its lines as the system's tools do, so that grep's "$" and help2man see
// the line and nothing else.
TEST(LxKonsole, LinesEndInLfOnPosix) {
  testhilfen::TAusgabeMitschnitt konsole;
  LxKonsole::SchreibeZeile(u"Fehler!");
  LxKonsole::SchreibeZeile();
  EXPECT_EQ(konsole.Text(), "Fehler!\n\n");
}

// Standard output on a full device while the object lives; the console is taken afresh.
class TVolleAusgabe {
 public:
  TVolleAusgabe() : alt_(::dup(STDOUT_FILENO)) {
    const int voll = ::open("/dev/full", O_WRONLY);
    ok_ = voll >= 0;
    if (ok_) ::dup2(voll, STDOUT_FILENO), ::close(voll);
    plattform::OeffneKonsole();
  }
  ~TVolleAusgabe() {
    ::dup2(alt_, STDOUT_FILENO);
    ::close(alt_);
    plattform::OeffneKonsole();
  }
  bool Ok() const { return ok_; }

 private:
  int alt_;
  bool ok_ = false;
};

// A console that takes nothing from the start is unusable: the first write raises.
TEST(LxKonsole, AConsoleThatTakesNothingRaisesInOutError) {
  int code = 0;
  std::u16string meldung;
  {
    TVolleAusgabe voll;
    if (!voll.Ok()) GTEST_SKIP() << "no /dev/full";
    try {
      LxKonsole::Schreibe(u"x");
    } catch (const plattform::EInOutError& e) {
      code = e.ErrorCode();
      meldung = e.Message();
    }
  }
  EXPECT_EQ(code, ENOSPC);
  // The report of an escaping error shows this text.
  EXPECT_TRUE(meldung == u"Ein-/Ausgabefehler 28");
}

// A console that took text and then fails has gone away: the run goes on without it.
TEST(LxKonsole, AConsoleThatGoesAwayIsLeftSilently) {
  int rohr[2];
  ASSERT_EQ(::pipe(rohr), 0);
  // As the program does: a closed pipe fails the write instead of ending the process.
  const auto altesSignal = ::signal(SIGPIPE, SIG_IGN);
  const int alt = ::dup(STDOUT_FILENO);
  ::dup2(rohr[1], STDOUT_FILENO);
  plattform::OeffneKonsole();
  LxKonsole::SchreibeZeile(u"A");
  ::close(rohr[0]);
  bool geworfen = false;
  try {
    LxKonsole::SchreibeZeile(u"B");
    LxKonsole::SchreibeZeile(u"C");
  } catch (const plattform::Exception&) {
    geworfen = true;
  }
  ::dup2(alt, STDOUT_FILENO);
  ::close(alt);
  ::close(rohr[1]);
  ::signal(SIGPIPE, altesSignal);
  plattform::OeffneKonsole();
  EXPECT_FALSE(geworfen);
}
#endif

}  // namespace
