#include "platform/dateien.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/LxFiles/LxFiles.h"
#include "platform/fehler.h"
#include "platform/stringlist.h"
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

TEST(StringList, OneEmptyLineIsSavedAsCrLfAndCutToNothing) {
  testhilfen::TTempOrdner ordner;
  plattform::TStringList liste;
  liste.Add(u"");
  liste.SaveToFile(ordner.Name("aus.brl"));
  EXPECT_EQ(ordner.Lies("aus.brl"), "\r\n");
  EXPECT_TRUE(LxFiles::SchneideDateiendeAb(ordner.Name("aus.brl")));
  EXPECT_EQ(ordner.Lies("aus.brl"), "");
}

}  // namespace
