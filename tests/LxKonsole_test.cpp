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
