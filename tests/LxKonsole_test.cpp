#include "lib/LxKonsole/LxKonsole.h"

#include <gtest/gtest.h>

#include "platform/fehler.h"
#include "platform/prozess.h"
#include "tests/Hilfen.h"

namespace {

TEST(LxKonsole, WritesUtf8WithCrLf) {
  testhilfen::TAusgabeMitschnitt konsole;
  LxKonsole::Schreibe(u"");
  LxKonsole::SchreibeZeile(u"");
  LxKonsole::Schreibe(u"Grüße...");
  LxKonsole::SchreibeZeile(u"OK.");
  EXPECT_EQ(konsole.Text(), testhilfen::KonsolenBytes(u"\r\nGrüße...OK.\r\n"));
}

TEST(LxKonsole, BannerNamesProgramVersionYearsAndAddresses) {
  testhilfen::TAusgabeMitschnitt konsole;
  LxKonsole::ZeigeKopf(u"2010-2019", u"V1.02");
  const std::string text = konsole.Text();
  const std::u16string programm = plattform::Programmdateiname();
  EXPECT_EQ(text.substr(0, text.find("\r\n")), std::string(programm.begin(), programm.end()) + " V1.02 (D10.3)");
  EXPECT_NE(text.find(" 2010-2019\r\n    E-Mail: "), std::string::npos);
  EXPECT_NE(text.find("example.org, Internet: "), std::string::npos);
}

TEST(LxKonsole, FormatFillsPlaceholdersInOrder) {
  EXPECT_EQ(LxKonsole::Format(u"\"%s\" %d %s", {u"a", u"-5"}), u"\"a\" -5 %s");
  EXPECT_EQ(LxKonsole::Dezimal(-9), u"-9");
}

}  // namespace
