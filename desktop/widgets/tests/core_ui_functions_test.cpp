// Control routines, values by class, filter lines (with hostile text against
// the database) and work-query fields.
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "core/database/name_matching.h"
#include "core/database/universal_query.h"
#include "desktop/widgets/core_ui_functions.h"
#include "desktop/widgets/norva_date_edit.h"
#include "desktop/widgets/tests/widgets_test_support.h"

namespace bovaris {
namespace {

using testing::DialogRecorder;
using testing::EnsureWidgetsEnvironment;
using testing::FarmDatabaseTest;
using testing::SaveScreenshot;

// Base of the tests that need widgets but no database.
class ControlRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureWidgetsEnvironment(); }
};

// Writes a text to each kind of control and reads it back through the routines that choose by
// class name.
TEST_F(ControlRoutinesTest, ValuesByClassReadAndWrite) {
  QWidget form;
  auto* layout = new QFormLayout(&form);
  auto* edit = new QLineEdit(&form);
  auto* memo = new QPlainTextEdit(&form);
  auto* check = new QCheckBox(&form);
  auto* combo = new QComboBox(&form);
  auto* spin = new QSpinBox(&form);
  auto* date = new TnorvaDateEdit(&form);
  auto* money = new QDoubleSpinBox(&form);
  auto* group = new TRadioGroup(&form);
  combo->addItems({"unu", "doi", "trei"});
  spin->setRange(-100, 1000);
  money->setRange(-1e6, 1e6);
  money->setDecimals(2);
  group->SetItems({"a", "b", "c"});
  for (QWidget* w : std::initializer_list<QWidget*>{edit, memo, check, combo, spin, date, money, group})
    layout->addRow(w->metaObject()->className(), w);
  // The cases run in order on the same controls, so a row can depend on the one before: the radio
  // group still reads "2" after "9" is refused. Some texts come back changed. A check box given
  // "7" reads "1", and a combo box given the unknown "patru" reads its first item "unu", not the
  // "doi" chosen just before.
  struct Case {
    QWidget* control;
    const char* written;
    const char* read;
  } const cases[] = {
      {edit, "text", "text"},
      {memo, "rand 1\nrand 2", "rand 1\nrand 2"},
      {check, "1", "1"},
      {check, "0", "0"},
      {check, "7", "1"},
      {combo, "doi", "doi"},
      {combo, "patru", "unu"},
      {spin, "42", "42"},
      {date, "2024.03.15", "2024.03.15"},
      {money, "12.5", "12.5"},
      {group, "2", "2"},
      {group, "9", "2"},  // an index that cannot be set is ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control->metaObject()->className()) + " " + c.written);
    SetControlValueByClass(c.control, c.written);
    EXPECT_EQ(GetControlValueByClass(c.control), c.read);
  }
  // an empty text changes nothing
  SetControlValueByClass(edit, "");
  EXPECT_EQ(GetControlValueByClass(edit), "text");
  SaveScreenshot(&form, "control_values_by_class");
  // a combo box with nothing selected reads as the list's index error
  QComboBox empty;
  EXPECT_THROW(GetControlValueByClass(&empty), ENorvaError);
  // a class that is not in the table gives an empty text
  QLabel label("x");
  EXPECT_EQ(GetControlValueByClass(&label), "");
}

// Combo boxes and radio groups whose items carry numbers are read and set by that number, plain
// ones by their text.
TEST_F(ControlRoutinesTest, CombosOfIDs) {
  QComboBox combo;
  combo.addItem("Vaci", 11);
  combo.addItem("Masculi", 44);
  EXPECT_TRUE(ComboHasItemObjects(&combo));
  combo.setCurrentIndex(-1);
  // With nothing selected this gives "0", whereas GetControlValueByClass throws for a combo box
  // without a selection.
  EXPECT_EQ(GetControlValue(&combo), "0");
  // 44 is the number the second item carries, not its index, which is 1.
  SetControlValue(&combo, "44");
  EXPECT_EQ(GetSelectedItemID(&combo), 44);
  EXPECT_EQ(GetControlValue(&combo), "44");
  SetControlValue(&combo, "abc");  // not a number: unchanged
  EXPECT_EQ(GetSelectedItemID(&combo), 44);
  SetControlValue(&combo, "99");  // no item carries it: none selected
  EXPECT_EQ(combo.currentIndex(), -1);
  QComboBox plain;
  plain.addItems({"x", "y"});
  EXPECT_FALSE(ComboHasItemObjects(&plain));
  SetControlValue(&plain, "y");
  EXPECT_EQ(GetControlValue(&plain), "y");
  TRadioGroup group;
  group.SetItems({"a", "b"}, {7, 8});
  // The second list runs parallel to the captions, so index 1 stands for "b" and its number 8.
  group.SetItemIndex(1);
  EXPECT_EQ(GetSelectedItemID(&group), 8);
  QLineEdit other;
  EXPECT_EQ(GetSelectedItemID(&other), 0);
}

// A failed check must show exactly one message and put the focus on the control at fault; a passed
// one must show nothing.
TEST_F(ControlRoutinesTest, InputChecksWarnAndFocus) {
  DialogRecorder dialogs;
  QWidget form;
  auto* layout = new QFormLayout(&form);
  auto* qty = new TNorvaCustomEdit(&form);
  auto* price = new QDoubleSpinBox(&form);
  price->setRange(-100, 100);
  layout->addRow("Cantitate", qty);
  layout->addRow("Pret", price);
  form.show();
  // A widget has the focus only in the active window, so without this step the hasFocus check
  // below could not hold.
  QApplication::setActiveWindow(&form);
  // Both text and value are written in every case, whichever control is checked, so the field a
  // row does not need is just "" or 0. The rows mark the borders between the checks: "0" passes as
  // not negative but fails as positive, and "2,5" with a decimal comma counts as a positive
  // number.
  struct Case {
    QWidget* control;
    const char* text;  // for the edit
    double value;      // for the currency editor
    bool (*check)(QWidget*, const QString&);
    bool ok;
    const char* message;
  } const cases[] = {
      {qty, "", 0, CheckInputNotEmpty, false, "Introduceti Cantitate!"},
      {qty, "3", 0, CheckInputNotEmpty, true, ""},
      {qty, "", 0, CheckInputNotNegative, false, "Introduceti Cantitate!"},
      {qty, "-1", 0, CheckInputNotNegative, false, "Cantitate trebuie sa fie o valoare pozitiva (sau zero)!"},
      {qty, "0", 0, CheckInputNotNegative, true, ""},
      {qty, "0", 0, CheckInputPositive, false, "Cantitate trebuie sa fie o valoare pozitiva!"},
      {qty, "2,5", 0, CheckInputPositive, true, ""},
      {price, "", 0, CheckInputPositive, false, "Pret trebuie sa fie o valoare pozitiva!"},
      {price, "", 0, CheckInputNotEmpty, true, ""},  // only plain edits can be empty
      {price, "", 1.5, CheckInputPositive, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Cleared for each case, so that the count below covers this check alone.
    dialogs.shown.clear();
    qty->setText(c.text);
    price->setValue(c.value);
    const QString caption = c.control == qty ? "Cantitate" : "Pret";
    EXPECT_EQ(c.check(c.control, caption), c.ok);
    if (c.ok) {
      EXPECT_TRUE(dialogs.shown.empty());
    } else {
      // ASSERT rather than EXPECT, because the next line reads the first entry and the list must
      // not be empty.
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].text, c.message);
      EXPECT_TRUE(c.control->hasFocus());
    }
  }
}

// Disabling, colouring and hiding act on ordinary inputs, while a control with a negative tag
// keeps its state.
TEST_F(ControlRoutinesTest, EnableAndColourLeaveNegativeTagsAlone) {
  QWidget form;
  auto* panel = new QFrame(&form);
  auto* inner = new QGroupBox(panel);
  auto* edit = new QLineEdit(inner);
  auto* spin = new QDoubleSpinBox(inner);
  auto* tagged = new QLineEdit(inner);
  SetControlTag(tagged, -1);
  EXPECT_TRUE(IsContainerComponent(panel));
  EXPECT_TRUE(IsContainerComponent(inner));
  EXPECT_FALSE(IsContainerComponent(edit));
  EXPECT_EQ(FindParentForm(edit), &form);
  EnableInputControl(edit, false);
  EnableInputControl(spin, false);
  EnableInputControl(tagged, false);
  EXPECT_FALSE(edit->isEnabled());
  // A spin box is made read-only and stays enabled, unlike the line edit, which is really
  // disabled.
  EXPECT_TRUE(spin->isEnabled());
  EXPECT_TRUE(spin->isReadOnly());
  EXPECT_TRUE(tagged->isEnabled());
  // Inputs that cannot be changed take the standard button colour as their background.
  const QColor face = form.style()->standardPalette().color(QPalette::Button);
  EXPECT_EQ(edit->palette().color(QPalette::Base), face);
  EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
  // Enabling the edit directly goes round EnableInputControl, so its background is out of date
  // until UpdateFormInputColors works it out again. The spin box is still read-only and keeps the
  // button colour.
  edit->setEnabled(true);
  UpdateFormInputColors(&form);
  EXPECT_EQ(edit->palette().color(QPalette::Base), form.style()->standardPalette().color(QPalette::Base));
  EXPECT_EQ(spin->palette().color(QPalette::Base), face);
  SetInputControlVisible(tagged, false);
  // isHidden is asked because the form was never shown: isVisible would be false here even for a
  // control nobody hid.
  EXPECT_FALSE(tagged->isHidden());
}

// ---------------------------------------------------------------- filter lines

class FilterLinesTest : public FarmDatabaseTest {
 protected:
  // Adds the rows once for all tests of the class, over a connection of its own. The base class
  // must run first, since sDatabase is read right after it.
  static void SetUpTestSuite() {
    FarmDatabaseTest::SetUpTestSuite();
    TIB_Connection c;
    c.DatabaseName = sDatabase;
    c.Username = "SYSDBA";
    TIB_Transaction t(&c);
    TIB_Query q;
    q.SetIB_Connection(&c);
    q.SetIB_Transaction(&t);
    t.StartTransaction();
    // The names hold the characters that matter in a filter: a quote, a percent sign and an
    // underscore. Row i gets ID 900 + i, so "Joiana" is 900 and "Zambila" 904, and the expected
    // results below rely on this order.
    const char* names[] = {"Joiana", "O'Brien", "50% lapte", "Bruna_1", "Zambila"};
    for (int i = 0; i < 5; ++i) {
      q.SQL().Clear();
      q.SQL().Add(
          "INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, NUME, IDGLOBAL) VALUES (:ID, 0, 1, :NUME, :G)");
      q.ParamByName("ID").SetAsInteger(900 + i);
      q.ParamByName("NUME").SetAsString(names[i]);
      q.ParamByName("G").SetAsString("FILTER_" + std::to_string(i));
      q.ExecSQL();
    }
    // Until the commit, the rows cannot be seen by the transactions of the tests.
    t.Commit();
  }

  // The list query of a window: fixed lines, then optional filter lines.
  std::unique_ptr<TIB_Query> ListQuery() {
    auto q = Query("SELECT ID, NUME FROM ANIMALE");
    q->SQL().Add("WHERE ID BETWEEN 900 AND 999");
    q->SQL().Add("");  // 2 bracket
    q->SQL().Add("");  // 3 like
    q->SQL().Add("");  // 4 like or
    q->SQL().Add("");  // 5 close
    q->SQL().Add("ORDER BY ID");
    return q;
  }
  // Gives the IDs in the order the query returns them, so its ORDER BY decides whether the lists
  // compare equal.
  std::vector<int> Ids(TIB_Query& q) {
    std::vector<int> ids;
    q.Open();
    for (; !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID").AsInteger());
    q.Close();
    return ids;
  }
};

// Checks the exact text of each filter line. The connective depends on the line before: right
// after an open bracket it is replaced by blanks, elsewhere it is written out.
TEST_F(FilterLinesTest, LinesAsTheWindowsWriteThem) {
  auto q = ListQuery();
  SetFilterOpenBracket(q.get(), true, 2);
  EXPECT_EQ(q->SQL()[2], "AND (");
  SetFilterLikeAnd(q.get(), "A.NUME", "joi", 3);
  // The name and the typed text both upper-cased with the two spellings of
  // s and t comma below taken as one.
  const auto like = [](const std::string& aParam) {
    return "(" + SqlFoldedUpper("A.NUME") + " LIKE " + SqlFoldedUpperParam(aParam, 1024) + ")";
  };
  EXPECT_EQ(q->SQL()[3], "    " + like("FILTER_LINE_3"));  // three blanks after "("
  SetFilterLikeOr(q.get(), "A.NUME", "zam", 4);  // after a condition line: the connective stays
  EXPECT_EQ(q->SQL()[4], "OR " + like("FILTER_LINE_4"));
  SetFilterCloseBracket(q.get(), true, 5);
  EXPECT_EQ(q->SQL()[5], ")");
  // The parameter is named after its line number, and its value is the typed text between percent
  // signs, still in lower case because the SQL does the upper-casing.
  EXPECT_EQ(q->ParamByName("FILTER_LINE_3").AsString(), "%joi%");
  SetFilterOpenBracket(q.get(), false, 2);
  SetFilterLikeOr(q.get(), "A.NUME", "zam", 3);
  EXPECT_EQ(q->SQL()[3], "OR " + like("FILTER_LINE_3"));
  SetFilterLikeAnd(q.get(), "A.NUME", "   ", 3);  // blank value: blank line
  EXPECT_EQ(q->SQL()[3], "");
  EXPECT_TRUE(LineHasOpenBracket("AND ("));
  EXPECT_FALSE(LineHasOpenBracket(")"));
  // Whole numbers go straight into the SQL text, with no parameter.
  SetFilterOrID(q.get(), "A", 17, 4);
  EXPECT_EQ(q->SQL()[4], "OR (A.ID = 17)");
  SetFilterOrFieldEquals(q.get(), "A", "IDRASA", 4, -3);
  EXPECT_EQ(q->SQL()[4], "OR (A.IDRASA = -3)");
  // The field name also becomes part of the SQL text and cannot be bound, so one that holds more
  // than a name is refused with an exception.
  EXPECT_THROW(SetFilterOrFieldEquals(q.get(), "A", "ID) OR (1=1", 4, 1), ENorvaError);
}

// Typed text must reach the database as a parameter value and match only the rows whose names
// contain it.
TEST_F(FilterLinesTest, TypedTextIsBoundAndFindsOnlyItsRows) {
  // The value bound is the typed text between percent signs. "50%" becomes "%50%%" and finds only
  // "50% lapte", while "%" alone becomes "%%%" and matches all five names.
  struct Case {
    const char* typed;
    std::vector<int> found;
  } const cases[] = {
      {"joi", {900}},
      {"o'b", {901}},                      // a quote
      {"' OR '1'='1", {}},                 // the classic
      {"'; DELETE FROM ANIMALE; --", {}},  // a statement after it
      {"%", {900, 901, 902, 903, 904}},    // a wildcard stays a wildcard
      {"50%", {902}},                      //
      {"a_1", {903}},                      //
      {"\xC8\x99", {}},                    // a Romanian letter
      {"ZAMB", {904}},                     // case-insensitive
      {"x') OR (1=1", {}},                 // a bracket
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new query for each case, so no filter is left over from the one before.
    auto q = ListQuery();
    SetFilterLikeAnd(q.get(), "NUME", c.typed, 3);
    EXPECT_EQ(q->SQL()[3].find(c.typed), std::string::npos);  // never in the SQL text
    EXPECT_EQ(Ids(*q), c.found);
  }
  // One count after all the cases shows that none of the typed texts, the DELETE among them,
  // removed a row.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ANIMALE WHERE ID BETWEEN 900 AND 999"), "5");
}

// The same routine takes a TUniversalQuery too; here the blank filter line is number 1.
TEST_F(FilterLinesTest, WorksThroughAUniversalQuery) {
  TUniversalQuery q(transaction.get());
  q.SQL().Add("SELECT ID FROM ANIMALE WHERE ID BETWEEN 900 AND 999");
  q.SQL().Add("");
  q.SQL().Add("ORDER BY ID");
  SetFilterLikeAnd(&q, "NUME", "brien", 1);
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("ID")->GetAsInteger(), 901);
  q.Next();
  EXPECT_TRUE(q.Eof());
  q.Close();
}

// Fields can be added to a query only while it is closed. The test goes from refused calls to
// accepted ones, then opens the query and tries once more.
TEST_F(FilterLinesTest, WorkQueryFields) {
  auto q = Query("SELECT ID, NUME FROM ANIMALE WHERE ID = 900");
  EXPECT_THROW(
      try { AddIntegerField(q.get(), "", fkCalculated, "X"); } catch (const ENorvaError& e) {
        // The message is checked here and the exception thrown on, so that the outer EXPECT_THROW
        // still sees its type.
        EXPECT_STREQ(e.what(), "Invalid workQuery.Name");
        throw;
      },
      ENorvaError);
  try {
    AddFieldToWorkQuery(q.get(), "qWork", ftBlob, fkCalculated, 0, 0, "B");
    // Reached only if the call did not throw, which would otherwise pass unnoticed.
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "Unsupported field type: 15");
  }
  const TWorkField total = AddFieldToWorkQuery(q.get(), "qWork", ftFloat, fkCalculated, 2, 0, "TOTAL");
  // The component name joins the query's name and the field's with an underscore.
  EXPECT_EQ(total.componentName, "qWork_TOTAL");
  EXPECT_EQ(total.displayLabel, "TOTAL");
  AddStringField(q.get(), "qWork", fkInternalCalc, "ETICHETA", 40);
  // Set before Open, because the calculated values are worked out as rows are read. For the row
  // with ID 900, TOTAL is 900 * 2.0 = 1800 and ETICHETA is "#Joiana".
  q->OnCalcFields = [](TNativeDataSet& ds) {
    ds.FieldByName("TOTAL").SetAsFloat(ds.FieldByName("ID").AsInteger() * 2.0);
    ds.FieldByName("ETICHETA").SetAsString("#" + ds.FieldByName("NUME").AsString());
  };
  q->Open();
  EXPECT_DOUBLE_EQ(q->FieldByName("TOTAL").AsFloat(), 1800.0);
  EXPECT_EQ(q->FieldByName("ETICHETA").AsString(), "#Joiana");
  try {
    AddIntegerField(q.get(), "qWork", fkCalculated, "Y");
    ADD_FAILURE();
  } catch (const ENorvaError& e) {
    EXPECT_STREQ(e.what(), "I cannot add the field on an active Query!");
  }
  // Two fields come from the SELECT and two are TOTAL and ETICHETA; X, B and Y were all refused.
  EXPECT_EQ(q->FieldCount(), 4);  // nothing was added by the refused call
  q->Close();
}

// Looks up a row by its ID and copies the text of another field into the result.
TEST_F(FilterLinesTest, LookupFieldText) {
  TUniversalQuery q(transaction.get());
  q.SQL().Add("SELECT ID, NUME FROM ANIMALE WHERE ID BETWEEN 900 AND 999 ORDER BY ID");
  q.Open();
  std::string result = "unchanged";
  LookupFieldText(q, 903, "ID", result, "NUME");
  EXPECT_EQ(result, "Bruna_1");
  // No row has this ID, so the result keeps the text of the lookup before it.
  LookupFieldText(q, 12345, "ID", result, "NUME");
  EXPECT_EQ(result, "Bruna_1");
  q.Close();
}

}  // namespace
}  // namespace bovaris
