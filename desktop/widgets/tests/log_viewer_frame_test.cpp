/*
 * Runs the log viewer frame against real log entries written into a temporary data root. The
 * fixture writes one error, one information and one important entry; the test then filters them,
 * destroys the frame so that it saves its choices to an INI file, and loads that file into a
 * second frame. The order matters, because the file exists with the choices only after the first
 * frame is gone.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/logging/log_types.h"
#include "core/logging/log_writer.h"
#include "core/testing/qt_test_application.h"
#include "core/testing/test_support.h"
#include "desktop/widgets/log_viewer_frame.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::MakeTempDir;
using testing::ReadFile;
using testing::ScopedEnv;

// Records the messages instead of showing them; the prefix tells which of the two hooks was
// called.
class RecordingFrame : public TfrmLOG_VIEWER_VCL {
 public:
  std::vector<std::string> shown;

 protected:
  void ShowInformation(const QString& text) override { shown.push_back("info:" + text.toStdString()); }
  void ShowError(const QString& text) override { shown.push_back("error:" + text.toStdString()); }
};

class LogViewerFrameTest : public ::testing::Test {
 protected:
  ScopedEnv env{"BOVARIS_DATA_ROOT"};
  std::string root;

  void SetUp() override {
    EnsureApplication();
    root = MakeTempDir("logframe_") + "/";
    ::setenv("BOVARIS_DATA_ROOT", root.c_str(), 1);
    TLOG_COMPONENT writer;
    // The component number 20 must match the one given to the frames below, which read the log of
    // that component.
    writer.Setup(GetLOG_SETUP_INFO(20, "Bovaris 8", "8", 1));
    writer.WriteLog(1, TLOG_TYPEOF::eError, "an error");
    writer.WriteLog(1, TLOG_TYPEOF::eInformation, "some information");
    writer.WriteLog(1, TLOG_TYPEOF::eImportant, "important");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Returns the display text of one column from top to bottom, so a comparison checks row order as
  // well as content.
  static std::vector<std::string> GridColumn(QTableView* grid, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      out.push_back(grid->model()->index(r, column).data().toString().toStdString());
    return out;
  }
};

TEST_F(LogViewerFrameTest, ShowsFiltersDeletesAndRemembersChoices) {
  // The application INI, shared with other settings: their lines must come
  // through the frame's save untouched.
  const std::string ini = root + "Bovaris8.ini";
  // Holds a comment, a value with a comma and semicolon, and a name with spaces, which a save that
  // parsed and rewrote the file could easily alter.
  const std::string otherSettings =
      "; farm settings\n"
      "[OPTIONS]\n"
      "INSTANCE=1\n"
      "\n"
      "[DATABASE]\n"
      "DB_DATABASE=C:\\Farm\\new.fdb\n"
      "NOTE=a, b; c\n"
      "Name With Space=x\n";
  std::ofstream(ini, std::ios::binary) << otherSettings;
  QWidget sheet;
  TfrmLOG_VIEWER_VCL* frame = CreateLOG_VIEWER_Frame(&sheet, 20, ini);
  EXPECT_EQ(frame->parentWidget(), &sheet);
  EXPECT_TRUE(frame->objectName().startsWith("frame_"));
  EXPECT_EQ(frame->cbLOG_TYPEOF->count(), 8);
  EXPECT_EQ(frame->cbLOG_TYPEOF->currentText().toStdString(), "Bovaris Desktop");
  EXPECT_EQ(GetSelectedLOG_COMPONENT(frame->cbLOG_TYPEOF), 20);
  EXPECT_EQ(frame->cxgLogging->model()->rowCount(), 0);  // empty until reloaded
  EXPECT_EQ(frame->cxgLogging->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "TYPEOF");

  frame->ckIncludeInformation->setChecked(false);
  frame->btnReload->click();
  // Only 2, the information kind, drops out of the list.
  EXPECT_EQ(frame->CheckedKinds(), "1, 3, 4, 5, 6");
  EXPECT_EQ(GridColumn(frame->cxgLogging, 2), (std::vector<std::string>{"an error", "important"}));
  EXPECT_EQ(GridColumn(frame->cxgLogging, 0), (std::vector<std::string>{"Error", "Important"}));

  for (QCheckBox* c : frame->findChildren<QCheckBox*>()) c->setChecked(false);
  frame->btnReload->click();
  // No box ticked means no rows, not an unfiltered list.
  EXPECT_EQ(frame->cxgLogging->model()->rowCount(), 0);

  frame->ckIncludeError->setChecked(true);
  frame->cbOrder->setCurrentIndex(1);
  // Deleting a child widget also takes it off its parent, so sheet does not delete it a second
  // time.
  delete frame;  // saves the choices
  EXPECT_EQ(ReadFile(ini),
            otherSettings +
                "\n[LOG_VIEWER]\nckIncludeError=1\nckIncludeInformation=0\nckIncludeWarning=0\n"
                "ckIncludeSucces=0\nckIncludeDebugInfo=0\nckIncludeImportant=0\ncbOrder=1\n");

  RecordingFrame again;
  again.Setup(20, ini);
  EXPECT_TRUE(again.ckIncludeError->isChecked());
  EXPECT_FALSE(again.ckIncludeImportant->isChecked());
  EXPECT_EQ(again.cbOrder->currentIndex(), 1);
  again.btnDeleteLog->click();
  EXPECT_EQ(again.shown, (std::vector<std::string>{"info:Operatie realizata cu succes."}));
  again.ckIncludeImportant->setChecked(true);
  again.btnReload->click();
  // The important entry is gone although its box was not ticked when the log was deleted, so
  // deleting does not follow the filter.
  EXPECT_EQ(again.cxgLogging->model()->rowCount(), 0);

  // A settings path that is no file: the defaults stay, and the save at destruction fails quietly.
  const std::string unreadable = root + "folder.ini";
  fs::create_directories(unreadable);
  RecordingFrame defaults;
  EXPECT_NO_THROW(defaults.Setup(20, unreadable));
  EXPECT_TRUE(defaults.ckIncludeImportant->isChecked());
  EXPECT_EQ(defaults.cbOrder->currentIndex(), 0);
}

}  // namespace
}  // namespace bovaris
