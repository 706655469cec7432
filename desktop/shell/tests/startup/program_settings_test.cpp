// Qt's own texts and calendars in the program's language: the buttons of a
// question, the file dialog, the calendar of a date edit.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "desktop/shell/startup/program_settings.h"
#include "desktop/shell/tests/framework_test_support.h"
#include "desktop/shell/tests/shell_window_test_support.h"
#include "desktop/widgets/ui_dialogs.h"

namespace bovaris::testing {
namespace {

// The texts of the buttons of the question the window layer shows; the
// question is answered with the button whose text is aAnswer.
std::vector<std::string> QuestionButtons(const QString& aAnswer, const QString& aPicture, bool* aResult) {
  std::vector<std::string> texts;
  // Queued before ShowDialog is called, because ShowDialog blocks in the dialog's own event loop.
  // The lambda runs inside that loop, while the question is open and is the active modal widget.
  QTimer::singleShot(50, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    QAbstractButton* answer = nullptr;
    for (QAbstractButton* b : box->buttons()) {
      texts.push_back(b->text().toStdString());
      if (b->text() == aAnswer) answer = b;
    }
    if (!aPicture.isEmpty()) SaveWindowPicture(*box, aPicture);
    EXPECT_NE(answer, nullptr) << aAnswer.toStdString();
    // Without the expected button the box is still closed, so the test ends.
    (answer ? answer : box->buttons().front())->click();
  });
  *aResult = ShowDialog(TDialogKind::Confirmation, QStringLiteral("Stergeti animalul?"));
  // The order of the buttons depends on their roles and on the platform's style, so the texts are
  // sorted and the tests list them in sorted order.
  std::sort(texts.begin(), texts.end());
  return texts;
}

class ProgramSettings : public ::testing::Test {
 protected:
  void SetUp() override { ShellTestRoot(); }
  // The settings apply to the whole program, so Romanian is put back here. Otherwise a later test
  // would start with the last language a test had set.
  void TearDown() override { ApplyProgramSettings("RO"); }
};

TEST_F(ProgramSettings, QuestionsInTheProgramsLanguage) {
  // Starts as true, so the first EXPECT_FALSE can hold only if the question's answer was really
  // written.
  bool yes = true;
  ApplyProgramSettings("RO");
  EXPECT_EQ(QuestionButtons("&Nu", "Qt_question_ro", &yes), (std::vector<std::string>{"&Da", "&Nu"}));
  EXPECT_FALSE(yes);
  ApplyProgramSettings("HU");
  EXPECT_EQ(QuestionButtons("&Igen", "", &yes), (std::vector<std::string>{"&Igen", "&Nem"}));
  EXPECT_TRUE(yes);
  ApplyProgramSettings("EN");
  EXPECT_EQ(QuestionButtons("&Yes", "", &yes), (std::vector<std::string>{"&No", "&Yes"}));
  // English is in force at this point. Romanian buttons therefore show that an empty code selects
  // Romanian and does not just keep the former language.
  ApplyProgramSettings("");
  EXPECT_EQ(QuestionButtons("&Da", "", &yes), (std::vector<std::string>{"&Da", "&Nu"})) << "no language: Romanian";
  // The program's formats come with it.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1 234.50");
  // Day 5 and month 3 differ, so a swapped order would give 03.05.2024 and fail.
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5)), "05.03.2024");
}

TEST_F(ProgramSettings, FileDialogInRomanian) {
  ApplyProgramSettings("RO");
  QFileDialog d(nullptr, QString(), QString::fromStdString(ShellTestRoot()), "Fisiere Excel (*.xlsx)");
  // A native dialog has no Qt child widgets, and the lookups by object name below would find
  // nothing.
  d.setOption(QFileDialog::DontUseNativeDialog);
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.show();
  QApplication::processEvents();
  // A missing label gives "(none)", so it shows as a failed comparison with its name instead of a
  // null access.
  auto label = [&](const char* aName) {
    auto* l = d.findChild<QLabel*>(aName);
    return l ? l->text().toStdString() : std::string("(none)");
  };
  EXPECT_EQ(label("lookInLabel"), "Cauta in:");
  EXPECT_EQ(label("fileNameLabel"), "&Nume fisier:");
  EXPECT_EQ(label("fileTypeLabel"), "Fisiere de tipul:");
  auto* buttons = d.findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Anulare");
  EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), "&Deschide");
  SaveWindowPicture(d, "Qt_file_dialog_ro");
  d.close();
}

TEST_F(ProgramSettings, CalendarMonthsInTheProgramsLanguage) {
  ApplyProgramSettings("RO");
  QDateEdit edit(QDate(2024, 3, 5));
  edit.setCalendarPopup(true);
  edit.setDisplayFormat("dd.MM.yyyy");
  edit.show();
  QCalendarWidget* calendar = edit.calendarWidget();
  calendar->show();
  QApplication::processEvents();
  EXPECT_EQ(calendar->locale().language(), QLocale::Romanian);
  // This is the object name Qt itself gives the month button inside the calendar. The text is
  // compared in lower case, so the capitals of the locale's month names do not matter.
  auto* month = calendar->findChild<QToolButton*>("qt_calendar_monthbutton");
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->text().toLower(), "martie");
  EXPECT_EQ(edit.text(), "05.03.2024") << "dates stay dd.mm.yyyy";
  SaveWindowPicture(*calendar, "Qt_calendar_ro");
}

}  // namespace
}  // namespace bovaris::testing
