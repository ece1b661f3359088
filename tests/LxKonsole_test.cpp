#include "lib/LxKonsole/LxKonsole.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/fehler.h"
#include "tests/Hilfen.h"

namespace {

TEST(LxKonsole, WritesUtf8WithCrLf) {
  testhilfen::TAusgabeMitschnitt konsole;
  LxKonsole::Schreibe(u"");
  LxKonsole::SchreibeZeile(u"");
  LxKonsole::Schreibe(u"Grüße...");
  LxKonsole::SchreibeZeile(u"OK.");
  EXPECT_EQ(konsole.Text(), "\r\nGr\xC3\xBC\xC3\x9F" "e...OK.\r\n");
}

TEST(LxKonsole, BannerNamesProgramVersionYearsAndAddresses) {
  testhilfen::TAusgabeMitschnitt konsole;
  LxKonsole::ZeigeKopf(u"2010-2019", u"V1.02");
  const std::string text = konsole.Text();
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "brldoppel_tests V1.02 (D10.3)");
  EXPECT_NE(text.find(" 2010-2019\r\n    E-Mail: "), std::string::npos);
  EXPECT_NE(text.find("example.org, Internet: "), std::string::npos);
}

TEST(LxKonsole, FailedWriteRaisesInOutError) {
  const int alt = ::dup(STDOUT_FILENO);
  const int voll = ::open("/dev/full", O_WRONLY);
  if (voll < 0) GTEST_SKIP() << "no /dev/full";
  ::dup2(voll, STDOUT_FILENO);
  ::close(voll);
  int code = 0;
  try {
    LxKonsole::Schreibe(u"x");
  } catch (const plattform::EInOutError& e) {
    code = e.ErrorCode();
  }
  ::dup2(alt, STDOUT_FILENO);
  ::close(alt);
  EXPECT_EQ(code, ENOSPC);
}

TEST(LxKonsole, FormatFillsPlaceholdersInOrder) {
  EXPECT_EQ(LxKonsole::Format(u"\"%s\" %d %s", {u"a", u"-5"}), u"\"a\" -5 %s");
  EXPECT_EQ(LxKonsole::Dezimal(-9), u"-9");
}

}  // namespace
