/*
 * Lets the user find an animal and returns its ID, IDGLOBAL and code through the Result fields,
 * which callers read once the dialog is accepted. Setup fixes the category and opens either one
 * given animal or an empty list. Filtering rebuilds the query through OpenWith, which also
 * rearranges the grid each time. The dialog ends by accepting the current row, by accepting an
 * animal newly created in the generic dialog, or by rejecting.
 */
#include "desktop/animals/register/frm_selectie_animal.h"
#include "core/database/name_matching.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "desktop/animals/animals_common.h"
#include "desktop/animals/register/frm_animal_generic.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/herd_data/lookups/herd_domain.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/window_placement.h"
#include "desktop/widgets/data_source.h"
#include "desktop/widgets/dataset_model.h"
#include "desktop/widgets/db_grid.h"

namespace bovaris {

namespace {
constexpr const char* kSearchKey = "rgTypeOfSearch";
// The group is already open on the returned object, so callers use bare keys. Each call builds a
// fresh object that lives only for the caller's expression.
std::unique_ptr<QSettings> Settings() {
  auto s = ProgramSettings();
  s->beginGroup(SettingsGroupOf(SetFormStorageInstanceSection("", "Selectie Animal")));
  return s;
}
}  // namespace

TfrmSelectieAnimal::TfrmSelectieAnimal(QWidget* aParent) : QDialog(aParent), fRead(&dmMain->dbSource()) {
  setObjectName(QStringLiteral("frmSelectieAnimal"));
  setWindowTitle(QStringLiteral("Selectie Animal"));
  resize(760, 420);
  qDetaliiBaza.SetIB_Connection(&dmMain->dbSource());
  qDetaliiBaza.SetIB_Transaction(&fRead);
  qDetaliiBaza.AddCalculatedField("FULLPROPRIETAR", ftString, 100);
  qDetaliiBaza.AddCalculatedField("STRINGANIMALTYPE", ftString, 30);
  qDetaliiBaza.AddCalculatedField("DATANASTERII_VARSTA", ftString, 26);
  qDetaliiBaza.AddCalculatedField("FULLMAMA", ftString, 62);
  qDetaliiBaza.AddCalculatedField("FULLTATA", ftString, 62);
  // Runs per row to build display text from the joined columns. These fields exist only in the
  // dataset, so SQL conditions can't refer to them.
  qDetaliiBaza.OnCalcFields = [](TNativeDataSet& d) {
    auto s = [&](const char* f) { return d.FieldByName(f).AsString(); };
    // A parent with code RO123 and name Joiana shows as "RO123(Joiana)"; when the name is empty or
    // only spaces, the code stands alone without brackets.
    auto parent = [&](const char* cod, const char* nume) {
      const std::string n = s(nume);
      return n.find_first_not_of(' ') == std::string::npos ? s(cod) : s(cod) + "(" + n + ")";
    };
    d.FieldByName("FULLPROPRIETAR").SetAsString(s("PROPRIETAR") + " (" + s("CODEXPLOATATIE") + ")");
    d.FieldByName("STRINGANIMALTYPE").SetAsString(GetTypeOfAnimalString(d.FieldByName("TYPEOF").AsInteger()));
    // An unknown birth date gives empty text rather than an age worked out from a null value.
    d.FieldByName("DATANASTERII_VARSTA")
        .SetAsString(d.FieldByName("DATANASTERII").IsNull()
                         ? ""
                         : GetDataNasteriiVarstaString(d.FieldByName("DATANASTERII").AsDateTime()));
    d.FieldByName("FULLMAMA").SetAsString(parent("COD_ANIMAL_MAMA", "NUME_MAMA"));
    d.FieldByName("FULLTATA").SetAsString(parent("COD_ANIMAL_TATA", "NUME_TATA"));
  };
  fSource = new TDataSource(&qDetaliiBaza, this);
  fSource->SetReadOnly(true);

  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  edSearch = new QLineEdit(this);
  top->addWidget(edSearch, 1);
  auto* group = new QGroupBox(this);
  auto* gl = new QHBoxLayout(group);
  // The order is a contract: the button's index is what gets stored in the settings and what picks
  // the SQL column in FiltrareClick, so both must change together.
  const char* items[] = {"Cod Animal", "Matricol", "Nume"};
  for (int i = 0; i < 3; ++i) {
    rgTypeOfSearch[i] = new QRadioButton(QString::fromUtf8(items[i]), group);
    gl->addWidget(rgTypeOfSearch[i]);
  }
  rgTypeOfSearch[0]->setChecked(true);
  top->addWidget(group);
  btnFiltrare = new QPushButton(QStringLiteral("Filtrare"), this);
  top->addWidget(btnFiltrare);
  root->addLayout(top);
  root->addWidget(new QLabel(QStringLiteral("Introduceti cel putin 4 (patru) caractere pentru filtrare!"), this));
  ibgMain = new TDBGrid(fSource, this);
  SetupReadOnlyGridView(ibgMain);
  root->addWidget(ibgMain, 1);
  auto* bottom = new QHBoxLayout();
  btnAdaugaGeneric = new QPushButton(QStringLiteral("Adauga Animal Generic"), this);
  bottom->addWidget(btnAdaugaGeneric);
  bottom->addWidget(new QLabel(QStringLiteral("Acest buton se foloseste cand mama sau tata nu exista \"fizic\" la "
                                              "proprietarii existenti."),
                               this),
                    1);
  btnSelectie = new QPushButton(QStringLiteral("Selectie"), this);
  btnAbandon = new QPushButton(QStringLiteral("Abandon"), this);
  bottom->addWidget(btnSelectie);
  bottom->addWidget(btnAbandon);
  root->addLayout(bottom);

  connect(btnFiltrare, &QPushButton::clicked, this, &TfrmSelectieAnimal::FiltrareClick);
  connect(edSearch, &QLineEdit::returnPressed, this, &TfrmSelectieAnimal::FiltrareClick);
  connect(btnSelectie, &QPushButton::clicked, this, &TfrmSelectieAnimal::SelectieClick);
  connect(btnAbandon, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnAdaugaGeneric, &QPushButton::clicked, this, &TfrmSelectieAnimal::AdaugaGenericClick);
  connect(ibgMain->View(), &QAbstractItemView::doubleClicked, this, &TfrmSelectieAnimal::SelectieClick);
  SetSearchColumn(Settings()->value(kSearchKey, 0).toInt());
}

// The data source is a child of the dialog and is deleted by the base destructor, after the query
// member has already gone. Detaching it here keeps it from holding a dead dataset.
TfrmSelectieAnimal::~TfrmSelectieAnimal() { fSource->SetDataSet(nullptr); }

int TfrmSelectieAnimal::SearchColumn() const {
  for (int i = 0; i < 3; ++i)
    if (rgTypeOfSearch[i]->isChecked()) return i;
  return 0;
}

// An index outside 0 to 2, such as a stored 7, falls back to the first button. Checking one button
// unchecks its siblings, as they share a parent.
void TfrmSelectieAnimal::SetSearchColumn(int aIndex) { rgTypeOfSearch[aIndex >= 0 && aIndex < 3 ? aIndex : 0]->setChecked(true); }

// Opens the list with the caller's conditions, which must start with a WHERE line because they are
// placed straight after the joins. An empty aParam means the conditions hold no parameter, and
// aValue is then ignored. Animals without a matching owner drop out through the inner join, while
// those with unknown parents stay thanks to the left joins.
void TfrmSelectieAnimal::OpenWith(const std::vector<std::string>& aConditions, const std::string& aParam,
                                  const std::string& aValue) {
  qDetaliiBaza.Close();
  std::vector<std::string> sql = {
      "SELECT A.ID, MAMA.COD_ANIMAL AS COD_ANIMAL_MAMA, MAMA.NUME AS NUME_MAMA, TATA.COD_ANIMAL AS COD_ANIMAL_TATA,",
      "       TATA.NUME AS NUME_TATA, TATA.MATRICOL AS MATRICOL_TATA, A.TYPEOF, A.IDGLOBAL, A.IDGLOBAL_MAMA,",
      "       A.IDGLOBAL_TATA, A.NUME AS NUME_ANIMAL, A.MATRICOL, A.NUMAR, A.COD_ANIMAL, A.LOT, A.DATANASTERII,",
      "       P.DENUMIRE AS PROPRIETAR, P.CODEXPLOATATIE, A.RASA_DENUMIRE",
      "FROM ANIMALE A",
      "JOIN PROPRIETARI P ON P.ID = A.IDPROPRIETAR",
      "LEFT JOIN ANIMALE MAMA ON MAMA.IDGLOBAL = A.IDGLOBAL_MAMA",
      "LEFT JOIN ANIMALE TATA ON TATA.IDGLOBAL = A.IDGLOBAL_TATA"};
  sql.insert(sql.end(), aConditions.begin(), aConditions.end());
  sql.push_back("ORDER BY A.MATRICOL");
  SetSQLLines(qDetaliiBaza, sql);
  if (!aParam.empty()) qDetaliiBaza.ParamByName(aParam).SetAsString(aValue);
  // Started on the first open and reused by later searches, which only close and reopen the query.
  if (!fRead.InTransaction()) fRead.StartTransaction();
  qDetaliiBaza.Open();
  SetupGrid();
}

// Called after each open, as it works on the columns of the current result. Columns missing from
// the list below are hidden, though their fields remain readable, which SelectieClick relies on
// for IDGLOBAL.
void TfrmSelectieAnimal::SetupGrid() {
  TDataSetModel* model = ibgMain->Model();
  const std::vector<std::pair<std::string, const char*>> shown = {{"NUME_ANIMAL", "Nume"},
                                                                   {"MATRICOL", "Matricol"},
                                                                   {"COD_ANIMAL", "Cod Animal"},
                                                                   {"RASA_DENUMIRE", "Rasa"},
                                                                   {"FULLPROPRIETAR", "Proprietar"}};
  for (int c = 0; c < model->ColumnCount(); ++c) {
    bool keep = false;
    for (const auto& [field, caption] : shown)
      if (model->Column(c).fieldName == field) {
        model->Column(c).caption = QString::fromUtf8(caption);
        keep = true;
      }
    if (!keep) HideGridDBColumn(ibgMain, c);
  }
  // List position becomes grid position, so NUME_ANIMAL goes to 0 and PROPRIETAR's combined column
  // to 4. A field absent from the model is skipped.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int c = model->ColumnOfField(shown[i].first);
    if (c >= 0) ibgMain->MoveColumnTo(c, static_cast<int>(i));
  }
}

// Call before showing the dialog: the category kept here narrows later searches and is passed on
// to the generic dialog. A non-blank aIDGLOBAL lists that animal whatever its category; a blank
// one opens a query that matches no row, so the grid still has its columns.
void TfrmSelectieAnimal::Setup(int aTypeOf, const std::string& aIDGLOBAL) {
  fTypeOf = aTypeOf;
  setWindowTitle(aTypeOf == 1 ? QStringLiteral("Selectie Animal - VACA")
                              : aTypeOf == 4 ? QStringLiteral("Selectie Animal - TAUR")
                                             : QStringLiteral("Selectie Animal"));
  if (aIDGLOBAL.find_first_not_of(' ') != std::string::npos)
    OpenWith({"WHERE A.IDGLOBAL = :AIDGLOBAL"}, "AIDGLOBAL", aIDGLOBAL);
  else
    OpenWith({"WHERE 1 = 0"}, "", "");
}

bool TfrmSelectieAnimal::FiltrareClick() {
  const std::string text = edSearch->text().toStdString();
  // Counted on the Qt string, not on the UTF-8 copy, where a letter with a diacritic takes more
  // than one byte. A shorter text leaves the current list as it was and returns false.
  if (edSearch->text().length() < 4) {
    ShowWarningMessage("Introduceti cel putin 4(patru) caractere pentru filtrare!");
    edSearch->setFocus();
    return false;
  }
  // True for any stored animal; it only supplies the WHERE so that the following conditions can
  // all begin with AND.
  std::vector<std::string> conditions = {"WHERE A.ID IS NOT NULL"};
  // Another category is listed by that category.
  if (fTypeOf >= 1) conditions.push_back("AND A.TYPEOF = " + std::to_string(fTypeOf));
  static const char* kColumns[] = {"A.COD_ANIMAL", "A.MATRICOL", "A.NUME"};
  // Column and parameter go through matching folding helpers so that they compare alike. With
  // category 4 and Matricol chosen, the search is on A.TYPEOF = 4 and A.MATRICOL containing the
  // text; typing 1234 binds "%1234%". EscapeLike must use the same backslash that the ESCAPE
  // clause names.
  conditions.push_back("AND " + SqlFoldedUpper(kColumns[SearchColumn()]) + " LIKE " +
                       SqlFoldedUpperParam("ASEARCH") + " ESCAPE '\\'");
  OpenWith(conditions, "ASEARCH", "%" + EscapeLike(text) + "%");
  return true;
}

// Accepts even when the list is empty, with ID 0 and empty strings, so callers must check the
// result and not just the dialog's return code. The search column is remembered only on this path.
void TfrmSelectieAnimal::SelectieClick() {
  Settings()->setValue(kSearchKey, SearchColumn());
  if (qDetaliiBaza.Active() && !qDetaliiBaza.IsEmpty()) {
    ResultID = qDetaliiBaza.FieldByName("ID").AsInteger();
    ResultIDGLOBAL = qDetaliiBaza.FieldByName("IDGLOBAL").AsString();
    ResultCODANIMAL = qDetaliiBaza.FieldByName("COD_ANIMAL").AsString();
  } else {
    ResultID = 0;
    ResultIDGLOBAL.clear();
    ResultCODANIMAL.clear();
  }
  accept();
}

// The new animal becomes the result at once, without being looked up in the list. Cancelling the
// inner dialog leaves this one open with its results untouched.
void TfrmSelectieAnimal::AdaugaGenericClick() {
  TfrmAnimalGeneric dialog(this);
  // Set ahead of Setup, so the category is already in place when the inner dialog prepares its new
  // record.
  dialog.fTypeOf = fTypeOf;
  dialog.Setup(dssInsert, -1);
  if (RunAnimalsModal(dialog) != QDialog::Accepted) return;
  ResultID = dialog.GetResultID();
  ResultIDGLOBAL = dialog.ResultIDGLOBAL;
  ResultCODANIMAL = dialog.ResultCODANIMAL;
  accept();
}

}  // namespace bovaris
