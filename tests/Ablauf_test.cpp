// SPDX-License-Identifier: MIT
#include "program/Ablauf.h"

#include <gtest/gtest.h>

#include "program/Laufzustand.h"
#include "tests/Hilfen.h"

namespace {

// Captures standard output and compares the whole text, so stray or missing line ends show up too.
TEST(Ablauf, ErrorReportIsOneLineAfterAnEmptyOne) {
  testhilfen::TAusgabeMitschnitt konsole;
  brldoppel::BerichteFehler(u"EInOutError", u"");
  brldoppel::BerichteFehler(u"EOutOfMemory", u"Zu wenig Arbeitsspeicher");
  // An empty message still leaves the colon and the space after it.
  EXPECT_EQ(konsole.Text(),
            testhilfen::KonsolenBytes(u"\r\nEInOutError: \r\n\r\nEOutOfMemory: Zu wenig Arbeitsspeicher\r\n"));
}

TEST(Ablauf, ZeigeEinstellungenPrintsNamesAsTypedAndTheSignedCount) {
  testhilfen::TAusgabeMitschnitt konsole;
  // ZeigeEinstellungen takes no arguments and reads these variables, so they are set first.
  brldoppel::Indatei = u"in.brl";
  brldoppel::Outdatei = u"../aus.brl";
  brldoppel::Leerzeilen = -5;
  brldoppel::ZeigeEinstellungen();
  EXPECT_EQ(konsole.Text(), testhilfen::KonsolenBytes(
                                u"Indatei: \"in.brl\"\r\nOutdatei: \"../aus.brl\"\r\nLeerzeilen einfügen: -5\r\n\r\n"));
}

}  // namespace
