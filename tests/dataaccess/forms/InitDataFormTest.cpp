// The window behind which the catalogue is built.
#include "dataaccess/forms/InitDataForm.h"

#include "foundation/MsgDlg.h"
#include "support/DataGlobalsGuard.h"

#include "../CatalogueDump.h"
#include "../CatalogueGroups.h"

#include <gtest/gtest.h>

#include <QFile>

#include <utility>

using namespace catalogue_test;

// The catalogue is built once behind the window and once directly, and the two dumps must agree.
// The first dump has to be taken before the state is reset.
TEST(InitDataWindow, RunsTheBuildAndClosesWhenItEnds) {
  TDataGlobalsGuard globals;
  ResetCatalogueState();
  TwoInstalledGroups groups;
  TInitDataOptions options;
  options.CacheFileName = groups.CacheFile();
  EXPECT_EQ(RunInitData(options, 5), mrCancel);
  const std::string built = DumpCatalogue();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(groups.CacheFile())));

  // The same catalogue as a build without the window.
  ResetCatalogueState();
  groups.Install();
  // Without the cache file the second build cannot simply reload what the first one saved.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(groups.CacheFile())));
  BuildCatalogue(options);
  EXPECT_EQ(built, DumpCatalogue());
  // Rules out two dumps that agree only because both are empty.
  EXPECT_NE(built.find("tree 3\n"), std::string::npos);
  ResetCatalogueState();
}

// Hints 1 to 9 run row by row: 6 is the right column, 1000 - 100 = 900, and the middle row, (800 -
// 50) / 2 = 375. Hint 0 puts the window just past the right edge at its present height; others
// leave it in place.
TEST(InitDataWindow, HintsPlaceTheWindowOnAThreeByThreeGrid) {
  const QRect screen(0, 0, 1000, 800);
  const QSize form(100, 50);
  const QPoint here(7, 9);
  const std::pair<int, QPoint> cases[] = {
      {0, {1000, 9}},  {1, {0, 0}},     {2, {450, 0}},   {3, {900, 0}},
      {4, {0, 375}},   {5, {450, 375}}, {6, {900, 375}}, {7, {0, 750}},
      {8, {450, 750}}, {9, {900, 750}}, {10, here},      {-1, here},
  };
  for (const auto& [hint, position] : cases)
    EXPECT_EQ(InitDataFormPosition(hint, screen, form, here), position) << hint;
}
