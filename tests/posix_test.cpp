// Behaviour that only POSIX systems show: paths in slashed arguments, a console that
// cannot be written, files an ordinary user may not write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "lib/LxFiles/LxFiles.h"
#include "lib/LxKonsole/LxKonsole.h"
#include "lib/LxParameter/LxParameter.h"
#include "platform/fehler.h"
#include "tests/Hilfen.h"

namespace {

using LxParameter::TArgumente;
using LxParameter::TParamClass;

// Both lists are rebuilt through accessors that count from 1, files first and parameters second,
// so one comparison checks how each argument was classed and in what order.
std::pair<TArgumente, TArgumente> Sortiert(const TParamClass& p) {
  std::pair<TArgumente, TArgumente> s;
  for (int i = 1; i <= p.DateienCount(); ++i) s.first.push_back(p.Dateien(i));
  for (int i = 1; i <= p.ParameterCount(); ++i) s.second.push_back(p.Parameter(i));
  return s;
}

TEST(LxParameter, PathsStayFileNames) {
  LxConst::TCharSet Schraegstrich;
  Schraegstrich.set(u'/');
  testhilfen::TTempOrdner ordner;
  const std::u16string absolut = ordner.Name("fehlt/x.brl");
  const auto alt = std::filesystem::current_path();
  // The relative arguments are looked up from the working directory, which the whole process
  // shares; it is put back before the check so that later tests don't run in the temporary folder.
  std::filesystem::current_path(ordner.Pfad());
  std::filesystem::create_directory("out");
  // A leading slash alone doesn't make a parameter: absolut stays a file name, while
  // "/fehlt/x.brl" splits at each slash into "/Fehlt" and "/X.brl", and "//c" into "/" and "/C".
  const TParamClass p({u"out/x.brl", u"./y.brl", u"../z.brl", u"nix/a.brl", u"/b.brl", u"//c",
                       u"out/x.brl/L:5", absolut, u"/fehlt/x.brl", u"/L:5/h"},
                      Schraegstrich, true);
  std::filesystem::current_path(alt);
  EXPECT_EQ(Sortiert(p),
            (std::pair<TArgumente, TArgumente>{
                {u"out/x.brl", u"./y.brl", u"../z.brl", u"nix/a.brl", u"out/x.brl/L:5", absolut},
                {u"/B.brl", u"/", u"/C", u"/Fehlt", u"/X.brl", u"/L:5", u"/H"}}));
}

TEST(LxKonsole, FailedWriteRaisesInOutError) {
  const int alt = ::dup(STDOUT_FILENO);
  // Every write to this device fails with ENOSPC.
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
  // Compared only once standard output is restored, since a failure message would otherwise go to
  // the full device too.
  EXPECT_EQ(code, ENOSPC);
}


TEST(LxFiles, SchneideDateiendeAbFailsOnAFileItCannotWrite) {
  testhilfen::TTempOrdner ordner;
  const std::u16string name = ordner.Schreibe("fest", "abc");
  std::filesystem::permissions(ordner.Pfad() / "fest", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::others_read);
  // The child's user must be able to reach the file through its folder.
  std::filesystem::permissions(ordner.Pfad(), std::filesystem::perms::all);
  // Root may write every file: the check then runs as an ordinary user in a child process.
  const pid_t kind = ::fork();
  ASSERT_GE(kind, 0);
  if (kind == 0) {
    // The group goes first, because after setuid the process may no longer change it. Exit code 2
    // marks a failed switch, 1 a cut that claimed success.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(LxFiles::SchneideDateiendeAb(name) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(kind, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ordner.Lies("fest"), "abc");
}

}  // namespace
