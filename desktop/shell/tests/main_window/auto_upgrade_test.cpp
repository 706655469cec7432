/*
 * Checks StartAutoUpgrade in a folder without an upgrader and in one where a small shell script
 * takes its place. The script writes its working folder and its arguments to args.txt, and the
 * test polls that file because it may not be complete when the call returns.
 */
#include "desktop/shell/main_window/auto_upgrade.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QThread>
#include <fstream>

#include "db/fresh_farm_db.h"
#include "desktop/shell/tests/shell_window_test_support.h"

namespace bovaris {
namespace {

std::string ReadAll(const std::string& aPath) {
  std::ifstream in(aPath);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AutoUpgrade, MissingUpgraderIsReportedWithItsPath) {
  testing::TempDir dir("upgrade");
  std::string error;
  EXPECT_FALSE(StartAutoUpgrade(dir.Path(), "Instalare1", false, error));
  EXPECT_EQ(error, "Programul pentru actualizare automata nu a fost gasit pe disc!\r\n" + dir.Path() +
                       "/UpdateBovaris\r\n\r\nEfectuati manual operatiunea de update.");
}

TEST(AutoUpgrade, StartsTheUpgraderWithTheInstanceAndTheMode) {
  EnsureApplication();
  testing::TempDir dir("upgrade");
  const std::string upgrader = dir.File("UpdateBovaris");
  // printf repeats its format for each argument, so the brackets show where one ends: "Instalare
  // 2" stays a single argument, and an empty mode is still visible as [].
  std::ofstream(upgrader) << "#!/bin/sh\npwd > args.txt\nprintf '[%s]' \"$@\" >> args.txt\n";
  ::chmod(upgrader.c_str(), 0755);
  for (bool autoUpdate : {false, true}) {
    // Without this, the poll in the second round could end on the output of the first.
    std::remove(dir.File("args.txt").c_str());
    std::string error;
    ASSERT_TRUE(StartAutoUpgrade(dir.Path(), "Instalare 2", autoUpdate, error)) << error;
    // Waits up to about 2 seconds for the first closing bracket.
    for (int i = 0; i < 200 && ReadAll(dir.File("args.txt")).find(']') == std::string::npos; ++i)
      QThread::msleep(10);
    // Leaves time for the arguments after the first bracket.
    QThread::msleep(20);
    EXPECT_EQ(ReadAll(dir.File("args.txt")),
              dir.Path() + "\n[Instalare 2][0][" + std::string(autoUpdate ? "auto" : "") + "]");
  }
}

}  // namespace
}  // namespace bovaris
