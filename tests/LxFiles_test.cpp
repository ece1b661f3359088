// SPDX-License-Identifier: MIT
#include "lib/LxFiles/LxFiles.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "platform/dateien.h"
#include "tests/Hilfen.h"

namespace {

TEST(LxFiles, DateiGroesseGivesTheSizeOrMinusOne) {
  testhilfen::TTempOrdner ordner;
  EXPECT_EQ(LxFiles::DateiGroesse(ordner.Name("fehlt")), -1);
  EXPECT_EQ(LxFiles::DateiGroesse(ordner.Name("fehlt/x")), -1);
  EXPECT_EQ(LxFiles::DateiGroesse(u""), -1);
  EXPECT_EQ(LxFiles::DateiGroesse(ordner.Schreibe("leer", "")), 0);
  EXPECT_EQ(LxFiles::DateiGroesse(ordner.Schreibe("eins", "x")), 1);
  EXPECT_GE(LxFiles::DateiGroesse(ordner.Pfad().u16string()), 0);  // a folder has a size too
}

TEST(LxFiles, DateiGroesseIsExactBeyondFourGiB) {
  testhilfen::TTempOrdner ordner;
  // 5 * 2^30 + 3 is 5368709123, past 2^32; a size cut to 32 bits would come back as 1073741827 and
  // fail the comparison.
  const std::int64_t groesse = (std::int64_t{5} << 30) + 3;
  std::error_code fehler;
  // Growing the empty file sets its length without writing gigabytes of data. The error_code
  // overload turns a refusal into a skip instead of an exception.
  std::filesystem::resize_file(ordner.Schreibe("gross", ""), static_cast<std::uintmax_t>(groesse), fehler);
  if (fehler) GTEST_SKIP() << "no sparse files here";
  EXPECT_EQ(LxFiles::DateiGroesse(ordner.Name("gross")), groesse);
  EXPECT_TRUE(LxFiles::SchneideDateiendeAb(ordner.Name("gross")));
  EXPECT_EQ(LxFiles::DateiGroesse(ordner.Name("gross")), groesse - 2);
}

TEST(LxFiles, SchneideDateiendeAbRemovesTheLastTwoBytes) {
  testhilfen::TTempOrdner ordner;
  EXPECT_FALSE(LxFiles::SchneideDateiendeAb(ordner.Name("fehlt")));
  // One byte is too short for the cut: the call reports false and the byte stays.
  EXPECT_FALSE(LxFiles::SchneideDateiendeAb(ordner.Schreibe("eins", "x")));
  EXPECT_EQ(ordner.Lies("eins"), "x");
  EXPECT_TRUE(LxFiles::SchneideDateiendeAb(ordner.Schreibe("zwei", "\r\n")));
  EXPECT_EQ(ordner.Lies("zwei"), "");
  const std::string worked = "A\r\nB\r\nC\r\n\r\n\r\nA\r\nB\r\nC\f\r\n";
  // Guards the row itself: 9 + 4 + 10 bytes. Cutting to 21 drops the final CR LF and leaves the
  // form feed as the last byte.
  ASSERT_EQ(worked.size(), 23u);
  EXPECT_TRUE(LxFiles::SchneideDateiendeAb(ordner.Schreibe("23", worked)));
  EXPECT_EQ(ordner.Lies("23"), worked.substr(0, 21));
}

// The save's cut goes through the file it writes: the same rule, before the file has taken the
// target's place.
TEST(LxFiles, SchneideDateiendeAbCutsTheFileBeingSaved) {
  const std::string worked = "A\r\nB\r\nC\r\n\r\n\r\nA\r\nB\r\nC\f\r\n";
  const struct {
    std::string geschrieben;
    bool geschnitten;
    std::string danach;
  } faelle[] = {{"", false, ""}, {"x", false, "x"}, {"\r\n", true, ""}, {worked, true, worked.substr(0, 21)}};
  for (const auto& fall : faelle) {
    testhilfen::TTempOrdner ordner;
    const std::u16string ziel = ordner.Schreibe("aus.brl", "alt");
    plattform::TAusgabedatei datei(ziel);
    datei.Schreibe(fall.geschrieben);
    // Writing ends before the cut, and the cut comes before Uebernimm, so until then the target
    // still reads "alt". A refused cut does not stop the save: "" and "x" are taken over whole.
    datei.BeendeSchreiben();
    EXPECT_EQ(LxFiles::SchneideDateiendeAb(datei), fall.geschnitten) << fall.geschrieben.size();
    EXPECT_EQ(ordner.Lies("aus.brl"), "alt");
    datei.Uebernimm();
    EXPECT_EQ(ordner.Lies("aus.brl"), fall.danach);
  }
}

#if !defined(_WIN32)
TEST(LxFiles, SchneideDateiendeAbFailsOnAFileItCannotWrite) {
  testhilfen::TTempOrdner ordner;
  const std::u16string name = ordner.Schreibe("fest", "abc");
  std::filesystem::permissions(ordner.Pfad() / "fest", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::others_read);
  // The child may run under another user id and needs search permission on the folder; without it
  // the call would fail on the path, not on the missing write permission.
  std::filesystem::permissions(ordner.Pfad(), std::filesystem::perms::all);
  // Root may write every file: the check then runs as an ordinary user in a child process.
  const pid_t kind = ::fork();
  ASSERT_GE(kind, 0);
  if (kind == 0) {
    // The group goes first, since setgid needs the rights that setuid gives up. _exit keeps the
    // child from returning into the test, where the destructor of ordner would remove the folder
    // the parent still reads.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(LxFiles::SchneideDateiendeAb(name) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(kind, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // 0 means the cut was refused, 1 that it went through, 2 that root could not be given up.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ordner.Lies("fest"), "abc");
}
#endif

}  // namespace
