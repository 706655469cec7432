/*
 * Lets the user enter one day's milk controls for an owner's cows in a grid and stores them with
 * the lactation recompute. Setup reads the options and fills the grid, so it comes before Validate
 * and Save. On saving, RowCells turns each grid row into text cells, the free functions judge and
 * convert them, and SaveControlDay writes them through ibtrInsert. Those functions do not touch
 * the window; the rules structure tells them which cell layout they get. Reading the animals uses
 * a separate read-only transaction.
 */
#include "desktop/registers/lactation_groups/control_lactatie.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "core/text/core_functions.h"
#include "desktop/animals/captions.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_texts.h"
#include "desktop/herd_data/module/ib_routines.h"
#include "desktop/herd_data/module/session.h"
#include "desktop/registers/lactation_groups/lactatie_dialogs.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/widgets/norva_date_edit.h"

namespace bovaris {

namespace {

// Option numbers that Setup reads into the row rules.
constexpr int kOptValidareGrasime = 10093;
constexpr int kOptValidareProteine = 10094;

// An index past the end counts as empty, so a short row is judged without reading outside it.
bool Filled(const std::vector<std::string>& aCells, std::size_t aIndex) {
  return aIndex < aCells.size() && !aCells[aIndex].empty();
}

bool AllEmpty(const std::vector<std::string>& aCells) {
  return std::all_of(aCells.begin(), aCells.end(), [](const std::string& c) { return c.empty(); });
}

// Index of the fat cell; protein follows it.
std::size_t FatCell(const TControlRowRules& aRules) { return aRules.single ? 1 : 2; }

// With two milkings, one of them is enough.
bool MilkGiven(const std::vector<std::string>& aCells, const TControlRowRules& aRules) {
  return aRules.single ? Filled(aCells, 0) : Filled(aCells, 0) || Filled(aCells, 1);
}

}  // namespace

// With only the fat option on, a single-milking row "12", "4", "" is valid, and "12", "", "" is
// not. A percent without milk is invalid whatever the options say.
bool IsControlRowValid(const std::vector<std::string>& aCells, const TControlRowRules& aRules) {
  if (AllEmpty(aCells)) return true;
  const std::size_t fat = FatCell(aRules);
  return MilkGiven(aCells, aRules) && (!aRules.validareGrasime || Filled(aCells, fat)) &&
         (!aRules.validareProteine || Filled(aCells, fat + 1));
}

bool IsControlRowToWrite(const std::vector<std::string>& aCells, const TControlRowRules& aRules) {
  // The second test drops the blank rows, which the first one accepts.
  return IsControlRowValid(aCells, aRules) && MilkGiven(aCells, aRules);
}

double ControlCellValue(const std::string& aCell) {
  if (aCell.empty()) return 0;
  bool ok = false;
  const double value = QString::fromStdString(aCell).toDouble(&ok);
  if (!ok || !std::isfinite(value))
    throw EConvertError("'" + aCell + "' is not a valid floating point value");
  return value;
}

int SaveControlDay(TIB_Transaction& aTransaction, const TControlDay& aDay) {
  // Work left over in the transaction must not be committed together with this day.
  if (aTransaction.InTransaction()) aTransaction.Rollback();
  aTransaction.StartTransaction();
  try {
    TIB_Query ins;
    ins.SetIB_Connection(aTransaction.IB_Connection());
    ins.SetIB_Transaction(&aTransaction);
    ins.SQL().SetText(
        "INSERT INTO LACTATIEDETAILS (IDLACTATIE, IDOPERATOR, NRCONTROL, DATAEVENIMENT, TIMEEVENIMENT, "
        "SEARA,\n"
        "DIMINEATA, PROCENTGRASIME, PROCENTPROTEINE, ISDIRTY, IDGLOBAL)\n"
        "VALUES (:IDLACTATIE, :IDOPERATOR, :NRCONTROL, :DATAEVENIMENT, :TIMEEVENIMENT, :SEARA, :DIMINEATA,\n"
        ":PROCENTGRASIME, :PROCENTPROTEINE, 1, :IDGLOBAL)");
    // The recompute, prepared once for every lactation of the day.
    TIB_Query recompute;
    recompute.SetIB_Connection(aTransaction.IB_Connection());
    // The recompute shares the insert's transaction, so it sees the rows not yet committed and is
    // undone with them on an error.
    recompute.SetIB_Transaction(&aTransaction);
    recompute.SQL().SetText("EXECUTE PROCEDURE RECOMPUTELACTATIEDETAILS(:AIDLACTATIE)");
    auto recomputeLactatie = [&recompute](int aIDLactatie) {
      if (aIDLactatie < 1) return;
      recompute.ParamByName("AIDLACTATIE").SetAsInteger(aIDLactatie);
      recompute.ExecSQL();
    };
    const std::size_t fat = FatCell(aDay.rules);
    // The fraction of the day becomes a whole hour. The small addition guards against rounding:
    // 13:00 is 780 / 1440, and times 24 that could land just under 13 and be cut to 12.
    const bool seara =
        IsMulsoareSeara(static_cast<int>(std::floor((aDay.ora - std::floor(aDay.ora)) * 24.0 + 1e-9)));
    std::vector<int> lactatii;
    int written = 0;
    for (const TControlDayRow& row : aDay.rows) {
      // Blank and invalid rows are passed over without an error; Validate has already asked the
      // user about the invalid ones.
      if (!IsControlRowToWrite(row.cells, aDay.rules)) continue;
      ins.ParamByName("IDLACTATIE").SetAsInteger(row.idLactatie);
      ins.ParamByName("IDOPERATOR").SetAsInteger(aDay.idOperator);
      ins.ParamByName("NRCONTROL").SetAsString(aDay.nrControl);
      ins.ParamByName("DATAEVENIMENT").SetAsDateTime(std::floor(aDay.data));
      if (aDay.rules.single) {
        const double cantitate = ControlCellValue(row.cells[0]);
        ins.ParamByName("TIMEEVENIMENT").SetAsDateTime(aDay.ora - std::floor(aDay.ora));
        // The one quantity goes to the evening or the morning column and the other gets 0.
        ins.ParamByName("SEARA").SetAsFloat(seara ? cantitate : 0);
        ins.ParamByName("DIMINEATA").SetAsFloat(seara ? 0 : cantitate);
      } else {
        // Two milkings have no common time, so the column is left null.
        ins.ParamByName("TIMEEVENIMENT").Clear();
        ins.ParamByName("SEARA").SetAsFloat(ControlCellValue(row.cells[0]));
        ins.ParamByName("DIMINEATA").SetAsFloat(ControlCellValue(row.cells[1]));
      }
      // The cells are indexed without a check, so a row must carry its full set: three cells for a
      // single milking, four for two. RowCells delivers that. An empty percent is stored as 0.
      ins.ParamByName("PROCENTGRASIME").SetAsFloat(ControlCellValue(row.cells[fat]));
      ins.ParamByName("PROCENTPROTEINE").SetAsFloat(ControlCellValue(row.cells[fat + 1]));
      ins.ParamByName("IDGLOBAL").SetAsString(GetNewIDGLOBAL());
      ins.ExecSQL();
      ++written;
      // A single milking's quantity depends on the lactation's controls before it.
      if (aDay.rules.single)
        recomputeLactatie(row.idLactatie);
      else
        lactatii.push_back(row.idLactatie);
    }
    // Here one recompute per lactation is enough, after all inserts. The set removes repeats: ids
    // 7, 9, 7 give two calls.
    for (int id : std::set<int>(lactatii.begin(), lactatii.end())) recomputeLactatie(id);
    aTransaction.CommitRetaining();
    return written;
  } catch (const std::exception&) {
    // The error is raised again after the rollback so that Save can show its text.
    RollbackRetainingIfActive(aTransaction);
    throw;
  }
}

// ---- the window -------------------------------------------------------------------

TfrmControlLactatie::TfrmControlLactatie(bool aSingle, QWidget* aParent)
    : QDialog(aParent), ibtrInsert(&dmMain->dbSource()), trRead(&dmMain->dbSource()) {
  // Only the layout rule is known here; the two option rules stay false until Setup reads them.
  fRules.single = aSingle;
  setObjectName(aSingle ? QStringLiteral("frmControlLactatieSingle") : QStringLiteral("frmControlLactatie"));
  setWindowTitle(QStringLiteral("Control Lactatie"));
  ibtrInsert.SetIsolation(tiCommitted);
  trRead.SetIsolation(tiCommitted);
  trRead.SetReadOnly(true);
  qAnimale.SetIB_Connection(&dmMain->dbSource());
  qAnimale.SetIB_Transaction(&trRead);
  qAnimale.SQL().SetText(
      "SELECT GA.IDANIMAL, GA.IDLACTATIEACTIVA, GA.COD_ANIMAL, GA.MATRICOL, GA.NUMAR, GA.NUME, GA.LOT\n"
      "FROM GETANIMALELACTATIEBYPROPRIETAR(:IDPROPRIETAR) GA\n"
      "WHERE GA.IDANIMAL IS NOT NULL AND GA.IDLACTATIEACTIVA > 0\n"
      "ORDER BY GA.ORDERFIELD");

  auto* root = new QVBoxLayout(this);
  auto* header = new QFormLayout();
  edNumarControl = new QLineEdit(this);
  edNumarControl->setObjectName(QStringLiteral("edNumarControl"));
  header->addRow(QStringLiteral("Numar Control"), edNumarControl);
  edDataControl = new TnorvaDateEdit(this);
  edDataControl->setObjectName(QStringLiteral("edDataControl"));
  header->addRow(QStringLiteral("Data Control"), edDataControl);
  if (aSingle) {
    edOraControl = new QTimeEdit(QTime(0, 0), this);
    edOraControl->setObjectName(QStringLiteral("edOraControl"));
    edOraControl->setDisplayFormat(QStringLiteral("HH:mm"));
    header->addRow(QStringLiteral("Ora Control"), edOraControl);
  }
  root->addLayout(header);
  sgMain = new QTableWidget(this);
  sgMain->setObjectName(QStringLiteral("sgMain"));
  const QStringList titles =
      aSingle ? QStringList{QStringLiteral("ID"), QStringLiteral("Animal"), QStringLiteral("Cantitate"),
                            QStringLiteral("Grasime %"), QStringLiteral("Proteine %")}
              : QStringList{QStringLiteral("ID"),        QStringLiteral("Animal"),
                            QStringLiteral("Seara"),     QStringLiteral("Dimineata"),
                            QStringLiteral("Grasime %"), QStringLiteral("Proteine %")};
  sgMain->setColumnCount(static_cast<int>(titles.size()));
  sgMain->setHorizontalHeaderLabels(titles);
  // The hidden column holds the lactation id, which Save reads back. Input cells start at column 2
  // throughout this class.
  sgMain->setColumnHidden(0, true);
  sgMain->setColumnWidth(1, 180);
  for (int column = 2; column < sgMain->columnCount(); ++column) sgMain->setColumnWidth(column, 85);
  sgMain->horizontalHeader()->setStretchLastSection(true);
  sgMain->verticalHeader()->setVisible(false);
  sgMain->installEventFilter(this);
  // Numbers show with two decimals once typed.
  connect(sgMain, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* aItem) {
    if (!aItem || aItem->column() < 2) return;
    bool ok = false;
    const double value = aItem->text().trimmed().toDouble(&ok);
    if (!ok) return;
    // Without the blocker, setText would raise itemChanged again from inside its own handler.
    // Since Save reads the cell text, the rounding also reaches the database: 3.456 is stored as
    // 3.46. Text that is not a number stays as typed.
    const QSignalBlocker block(sgMain);
    aItem->setText(QString::number(value, 'f', 2));
  });
  root->addWidget(sgMain, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  sbtnSave = new QToolButton(this);
  sbtnSave->setObjectName(QStringLiteral("sbtnSave"));
  sbtnSave->setText(QStringLiteral("Salvare"));
  sbtnCancel = new QToolButton(this);
  sbtnCancel->setObjectName(QStringLiteral("sbtnCancel"));
  sbtnCancel->setText(QStringLiteral("Abandon"));
  buttons->addWidget(sbtnSave);
  buttons->addWidget(sbtnCancel);
  root->addLayout(buttons);
  connect(sbtnSave, &QToolButton::clicked, this, &TfrmControlLactatie::sbtnSaveClick);
  connect(sbtnCancel, &QToolButton::clicked, this, &QDialog::reject);
  resize(aSingle ? 520 : 600, 520);
}

TfrmControlLactatie::~TfrmControlLactatie() {
  // The query is closed before its transaction ends. Exceptions are caught below because one
  // leaving a destructor would end the program.
  qAnimale.Close();
  try {
    if (trRead.InTransaction()) trRead.Commit();
    if (ibtrInsert.InTransaction()) ibtrInsert.Rollback();
  } catch (const std::exception&) {
    // Nothing is pending here.
  }
}

void TfrmControlLactatie::Setup(int aIDProprietar) {
  fRules.validareGrasime = LactatieOptionBool(kOptValidareGrasime);
  fRules.validareProteine = LactatieOptionBool(kOptValidareProteine);
  edDataControl->SetDate(std::floor(dmMain->GetServerDate()));
  edDataControl->SetDataNull(false);
  // Filling the grid must not run the number formatting handler. Clearing the rows first lets
  // Setup be called again for another owner.
  const QSignalBlocker block(sgMain);
  sgMain->setRowCount(0);
  qAnimale.Close();
  qAnimale.ParamByName("IDPROPRIETAR").SetAsInteger(aIDProprietar);
  qAnimale.Open();
  for (qAnimale.First(); !qAnimale.Eof(); qAnimale.Next()) {
    const int row = sgMain->rowCount();
    sgMain->insertRow(row);
    auto* id = new QTableWidgetItem(QString::number(qAnimale.FieldByName("IDLACTATIEACTIVA").AsInteger()));
    auto* animal = new QTableWidgetItem(QString::fromStdString(GetFullCodAnimal(qAnimale)));
    // The id and the animal are read-only; the input cells keep the default editable flags.
    for (QTableWidgetItem* item : {id, animal}) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    sgMain->setItem(row, 0, id);
    sgMain->setItem(row, 1, animal);
    for (int column = 2; column < sgMain->columnCount(); ++column)
      sgMain->setItem(row, column, new QTableWidgetItem());
  }
  qAnimale.Close();
  // The grid now holds all it needs, so the read transaction is not kept open while the user
  // types.
  trRead.Commit();
  TranslateWindowCaptions(this);
}

std::vector<std::string> TfrmControlLactatie::RowCells(int aRow) const {
  std::vector<std::string> cells;
  for (int column = 2; column < sgMain->columnCount(); ++column) {
    const QTableWidgetItem* item = sgMain->item(aRow, column);
    // A missing item becomes an empty cell, so the result has one entry per input column and
    // positions stay fixed: grid column 4 is index 2, which is fat with two milkings and protein
    // with one.
    cells.push_back(item ? item->text().trimmed().toStdString() : std::string());
  }
  return cells;
}

bool TfrmControlLactatie::Validate() {
  if (edNumarControl->text().trimmed().isEmpty()) {
    ShowWarningMessage(kIntroducetiNumarulControlului);
    edNumarControl->setFocus();
    return false;
  }
  if (edDataControl->DataNull() || edDataControl->currentText().trimmed().isEmpty()) {
    ShowWarningMessage(kIntroducetiDataControlului);
    edDataControl->setFocus();
    return false;
  }
  // 00:00 is the value the edit starts with, so it counts as not entered. The pointer is set only
  // in the single layout, hence the test of that rule first.
  if (fRules.single && edOraControl->time() == QTime(0, 0)) {
    ShowWarningMessage(kIntroducetiOraControlului);
    edOraControl->setFocus();
    return false;
  }
  int invalid = 0;
  for (int row = 0; row < sgMain->rowCount(); ++row)
    if (!IsControlRowValid(RowCells(row), fRules)) ++invalid;
  if (invalid == 0) return CheckFormDateEdits(this);
  // Invalid rows do not block saving. If the user answers yes, SaveControlDay leaves them out and
  // writes the rest.
  return ShowConfirmMessage(FormatMsg(kRanduriInvalide, {std::to_string(invalid)}) + "\r\n" + kContinuati) ==
         kMessageResultYes;
}

bool TfrmControlLactatie::Save() {
  TControlDay day;
  day.nrControl = edNumarControl->text().trimmed().toStdString();
  day.data = std::floor(edDataControl->Date());
  if (fRules.single) {
    const QTime time = edOraControl->time();
    // Time as a fraction of a day: 14:30 is 870 / 1440, about 0.604. With two milkings it stays 0
    // and is not used.
    day.ora = (time.hour() * 60 + time.minute()) / 1440.0;
  }
  day.idOperator = Session().IDOperatorAUTH();
  day.rules = fRules;
  for (int row = 0; row < sgMain->rowCount(); ++row) {
    TControlDayRow r;
    const QTableWidgetItem* id = sgMain->item(row, 0);
    r.idLactatie = id ? id->text().toInt() : -1;
    r.cells = RowCells(row);
    day.rows.push_back(std::move(r));
  }
  try {
    SaveControlDay(ibtrInsert, day);
    return true;
  } catch (const std::exception& e) {
    ShowWarningMessage(e.what());
    return false;
  }
}

void TfrmControlLactatie::sbtnSaveClick() {
  // A cell still being typed in counts.
  if (QWidget* editor = sgMain->focusWidget(); editor && editor != sgMain) sgMain->setFocus();
  // Leaving the current cell makes the grid commit an open editor, so the text is in the item
  // before Validate and Save read it.
  sgMain->setCurrentCell(-1, -1);
  // Save runs only after Validate agrees, and the dialog stays open with its entries if either one
  // fails.
  if (Validate() && Save()) accept();
}

bool TfrmControlLactatie::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // Enter moves to the next input cell.
  if (aWatched == sgMain && aEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && sgMain->rowCount() > 0) {
      // With no current cell both indexes are -1, which leads to row 0 and, through the minimum
      // below, column 2.
      int row = std::max(0, sgMain->currentRow());
      int column = sgMain->currentColumn() + 1;
      if (column >= sgMain->columnCount()) {
        column = 2;
        // After the last column Enter goes to the first input cell of the next row. On the last
        // row it returns to the start of that same row.
        row = std::min(row + 1, sgMain->rowCount() - 1);
      }
      sgMain->setCurrentCell(row, std::max(column, 2));
      // Reporting the key as handled keeps it from the grid and from the dialog, where Enter could
      // press a default button.
      return true;
    }
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

}  // namespace bovaris
