/*
 * Drives a TImportWizard through a stacked set of pages: file choice, general data for milk
 * controls, preview and import. The wizard object holds the rows and rules, while the window
 * copies the user's choices into it through signal handlers. Leaving the last input page before
 * the preview loads the spreadsheet, and entering the final page starts the import at once. The
 * window owns the insert transaction and hands it to the wizard for the import. Choices are
 * restored at the end of construction and saved on destruction.
 */
#include "desktop/animals/imports/frm_import_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/database/ib_obj_components.h"
#include "desktop/animals/animals_common.h"
#include "desktop/herd_data/module/dm_main.h"
#include "desktop/shell/framework/message_boxes.h"
#include "desktop/shell/framework/modal_openers.h"
#include "desktop/shell/framework/shared_lookups.h"
#include "desktop/shell/exchange/utilities_excel.h"
#include "desktop/shell/framework/window_placement.h"

#include <QSettings>

namespace bovaris {

namespace {

QLabel* Heading(const QString& aText) {
  auto* l = new QLabel(aText);
  QFont f = l->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 4);
  l->setFont(f);
  return l;
}

// Hands the new page's layout back through aLayout, so the constructor can reuse one pointer and
// add widgets to whichever page was made last.
QWidget* Page(const char* aName, QVBoxLayout*& aLayout) {
  auto* w = new QWidget;
  w->setObjectName(aName);
  aLayout = new QVBoxLayout(w);
  return w;
}

}  // namespace

// Returns a reference to one function shared by all wizard windows, so an assignment to it lasts
// until it is replaced again. An empty result means that the user cancelled.
std::function<std::string(QWidget*)>& TfrmImportWizard::AskTemplateFile() {
  static std::function<std::string(QWidget*)> ask = [](QWidget* aParent) {
    return QFileDialog::getSaveFileName(aParent, "Salvare matrita fisier Import", {}, "*.xlsx").toStdString();
  };
  return ask;
}

// Needs dmMain to exist, as the transaction is created on its database. The body reads fWizard and
// not aWizard, which is already moved from.
TfrmImportWizard::TfrmImportWizard(std::unique_ptr<TImportWizard> aWizard, QWidget* aParent)
    : QDialog(aParent), fWizard(std::move(aWizard)), ibtrInsert(std::make_unique<TIB_Transaction>(&dmMain->dbSource())) {
  setObjectName(QString::fromStdString(fWizard->ClassName()));
  setWindowTitle(QString::fromStdString(fWizard->Caption()));
  resize(820, 560);
  auto* main = new QVBoxLayout(this);
  pages = new QStackedWidget;
  main->addWidget(pages);

  // A wizard without date orders leaves cbFormatDate null, so later uses have to test the pointer
  // first.
  const std::vector<std::string> orders = fWizard->DateOrders();
  if (!orders.empty()) {
    cbFormatDate = new QComboBox;
    cbFormatDate->setObjectName("cbFormatDate");
    for (const auto& o : orders) cbFormatDate->addItem(QString::fromStdString(o));
    lFormatData = new QLabel("Zi Luna An");
    // The first order is set by hand because the combo was filled before its handler was
    // connected.
    fWizard->dateOrder = orders.front();
    connect(cbFormatDate, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
      fWizard->dateOrder = cbFormatDate->currentText().toStdString();
      if (aIndex == 0) lFormatData->setText("Zi Luna An");
      if (aIndex == 1) lFormatData->setText("Luna Zi An");
    });
  }
  // The date widgets exist once and go either on the file page or on the preview page, depending
  // on DateOrderOnFilePage.
  auto dateRow = [&](QVBoxLayout* aLayout) {
    if (!cbFormatDate) return;
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(fWizard->ClassName() == "TfrmImportAnimaleSNIA" ? "Formatare Data" : "Format Data"));
    row->addWidget(cbFormatDate);
    row->addWidget(lFormatData);
    row->addStretch();
    aLayout->addLayout(row);
  };
  std::vector<TImportWizard::TOptionBox> boxes = fWizard->Options();
  auto optionRows = [&](QVBoxLayout* aLayout, bool aFilePage) {
    for (const auto& b : boxes)
      if (b.onFilePage == aFilePage) {
        auto* box = new QCheckBox(QString::fromStdString(b.caption));
        // The pointer is copied out of b because boxes ends with the constructor while the handler
        // lives on. The bool it points to must last as long as the window.
        bool* value = b.value;
        box->setChecked(*value);
        connect(box, &QCheckBox::toggled, this, [this, value](bool aOn) {
          *value = aOn;
          // The legend is rebuilt in case the option changes what Columns returns.
          ShowLegend();
        });
        QLabel* note = nullptr;
        if (!b.note.empty()) {
          note = new QLabel(QString::fromStdString(b.note));
          note->setObjectName(QString::fromStdString(b.name + "Note"));
          note->setWordWrap(true);
          note->setStyleSheet(QStringLiteral("color: red;"));
        }
        // A value of 0 or more ties the option to one import kind, and a negative one shows it for
        // every kind. Hiding a box does not reset its value: it stays set in the wizard and is
        // still saved.
        const int only = b.onlyKind;
        if (only >= 0) {
          box->setVisible(fWizard->kind == only);
          if (note) note->setVisible(fWizard->kind == only);
          connect(this, &TfrmImportWizard::kindChanged, box, [box, note, only](int aKind) {
            box->setVisible(aKind == only);
            if (note) note->setVisible(aKind == only);
          });
        }
        // The object name is also the settings key, so renaming an option loses its saved state.
        // Boxes with an empty name are not stored.
        box->setObjectName(QString::fromStdString(b.name));
        options.push_back(box);
        aLayout->addWidget(box);
        if (note) aLayout->addWidget(note);
      }
  };

  // File page.
  QVBoxLayout* l = nullptr;
  pages->addWidget(Page("pageStep1", l));
  l->addWidget(Heading("PAS 1"));
  auto* intro = new QLabel(
      "In acest pas trebuie sa selectati un fisier de import valid. Doar dupa ce acest lucru este validat puteti "
      "trece la pasul urmator.");
  intro->setWordWrap(true);
  l->addWidget(intro);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel("Fisier Import"));
  edFilePath = new QLineEdit;
  edFilePath->setObjectName("edFilePath");
  fileRow->addWidget(edFilePath, 1);
  auto* browse = new QPushButton("...");
  fileRow->addWidget(browse);
  fileRow->addWidget(new QLabel("(Fisier Excell)"));
  l->addLayout(fileRow);
  connect(edFilePath, &QLineEdit::textChanged, this, [this] { edFilePathChange(); });
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, "Fisier Import", {}, "*.xls *.xlsx");
    // A cancelled dialog returns an empty string, and the path already entered is kept.
    if (!f.isEmpty()) edFilePath->setText(f);
  });
  const std::vector<std::string> kinds = fWizard->Kinds();
  if (!kinds.empty()) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Tip Import"));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      auto* r = new QRadioButton(QString::fromStdString(kinds[i]));
      r->setChecked(static_cast<int>(i) == fWizard->kind);
      connect(r, &QRadioButton::toggled, this, [this, i](bool aOn) {
        // Switching kinds fires toggled twice, once for the button going off and once for the one
        // going on. Only the second carries the new kind.
        if (!aOn) return;
        fWizard->kind = static_cast<int>(i);
        ShowLegend();
        // Sent after fWizard->kind is updated, so option boxes tied to a kind switch while the
        // wizard already holds the new value.
        emit kindChanged(fWizard->kind);
      });
      rgTypeOfEvent.push_back(r);
      row->addWidget(r);
    }
    row->addStretch();
    l->addLayout(row);
  }
  if (fWizard->DateOrderOnFilePage()) dateRow(l);
  optionRows(l, true);
  l->addWidget(Heading("Format fisier si Legenda:"));
  lLegend = new QLabel;
  lLegend->setWordWrap(true);
  lLegend->setTextFormat(Qt::PlainText);
  lLegend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->addWidget(lLegend, 1);
  btnSaveMatrita = new QPushButton("Salvare fisier Matrita");
  connect(btnSaveMatrita, &QPushButton::clicked, this, [this] { btnSaveMatritaClick(); });
  l->addWidget(btnSaveMatrita, 0, Qt::AlignLeft);

  // General data of a milk control.
  if (fWizard->HasGeneralDataPage()) {
    pages->addWidget(Page("pageStep2", l));
    l->addWidget(Heading("PAS 2"));
    l->addWidget(new QLabel("Va rugam sa introduceti cu ATENTIE datele de import generale"));
    edDataControl = new QDateEdit;
    edDataControl->setDisplayFormat("dd.MM.yyyy");
    // The 00:00 start counts as not entered: ValidateControlLactatie refuses a time of 0, so the
    // user has to set one.
    edOraControl = new QTimeEdit(QTime(0, 0));
    edOraControl->setDisplayFormat("HH:mm");
    edNumarControl = new QLineEdit;
    for (auto [caption, widget] : {std::pair<const char*, QWidget*>{"Data Control", edDataControl},
                                   {"Ora Control", edOraControl}, {"Numar Control", edNumarControl}}) {
      auto* row = new QHBoxLayout;
      row->addWidget(new QLabel(caption));
      row->addWidget(widget);
      row->addStretch();
      l->addLayout(row);
    }
    l->addStretch();
  }

  // Preview.
  const bool milk = fWizard->HasGeneralDataPage();
  // Page names and step numbers shift with the optional page: the preview is pageStep3 for milk
  // controls but pageStep2 otherwise. A name alone therefore does not tell what a page holds.
  pages->addWidget(Page(milk ? "pageStep3" : "pageStep2", l));
  l->addWidget(Heading(milk ? "PAS 3" : "PAS 2"));
  l->addWidget(new QLabel("In acest pas se prezinta datele din fisier pentru o validare a informatiilor gasite."));
  if (!fWizard->DateOrderOnFilePage()) dateRow(l);
  optionRows(l, false);
  lProgres = new QLabel;
  lProgres->setObjectName("lProgres");
  l->addWidget(lProgres);
  advgMain = new QTableWidget;
  advgMain->setObjectName("advgMain");
  advgMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Lowers the header's minimum so that the width of 1 that ColumnWidths gives hidden columns is
  // not raised.
  advgMain->horizontalHeader()->setMinimumSectionSize(1);
  l->addWidget(advgMain, 1);
  lErrorMessage = new QLabel("Eroare: ");
  lErrorMessage->setObjectName("lErrorMessage");
  lErrorMessage->setVisible(false);
  l->addWidget(lErrorMessage);
  connect(advgMain, &QTableWidget::cellClicked, this, [this](int aRow, int) {
    const std::string reason = fWizard->Reason(aRow);
    lErrorMessage->setText(QString::fromStdString("Eroare: " + reason));
    lErrorMessage->setVisible(!reason.empty());
  });

  // Import.
  pages->addWidget(Page(milk ? "pageStep4" : "pageStep3", l));
  l->addWidget(Heading(milk ? "PAS 4" : "PAS 3"));
  l->addWidget(new QLabel("Se efectueaza importul informatiilor in program..."));
  gpMain = new QProgressBar;
  gpMain->setObjectName("gpMain");
  l->addWidget(gpMain);
  mDebugOperatii = new QPlainTextEdit;
  mDebugOperatii->setObjectName("mDebugOperatii");
  mDebugOperatii->setReadOnly(true);
  l->addWidget(mDebugOperatii, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnBack = new QPushButton("< I&napoi");
  btnFwd = new QPushButton("&Inainte >");
  btnFwd->setDefault(true);
  buttons->addWidget(btnBack);
  buttons->addWidget(btnFwd);
  main->addLayout(buttons);
  connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
  connect(btnFwd, &QPushButton::clicked, this, [this] { btnFwdClick(); });
  // Runs after all widgets are built and connected, so restored values reach the wizard through
  // the same handlers as user input. ShowLegend follows because those handlers stay silent when
  // nothing changes.
  RestoreSettings();
  ShowLegend();
  UpdateButtons();
}

namespace {
// The group is left open on purpose: callers read and write keys relative to it, and it ends with
// the returned object. The section is either shared or placed under the instance, as the wizard's
// storage asks.
std::unique_ptr<QSettings> WizardSettings(const TImportWizard::TStorage& aStorage) {
  auto s = ProgramSettings();
  s->beginGroup(SettingsGroupOf(aStorage.underInstance ? SetFormStorageInstanceSection("", aStorage.section)
                                                       : aStorage.section));
  return s;
}
}  // namespace

// Each flag in Storage selects what is restored, and the keys must match those in SaveSettings.
// Saved positions are range-checked because the lists may have changed since they were written.
void TfrmImportWizard::RestoreSettings() {
  const TImportWizard::TStorage st = fWizard->Storage();
  auto s = WizardSettings(st);
  if (cbFormatDate && st.dateItem) {
    const int item = s->value("cbFormatDate.ItemIndex", 0).toInt();
    if (item >= 0 && item < cbFormatDate->count()) cbFormatDate->setCurrentIndex(item);
  }
  if (cbFormatDate && st.dateText) {
    // findText gives -1 for a text no longer offered, and the current order then stays.
    const int item = cbFormatDate->findText(s->value("cbFormatDate.Text").toString());
    if (item >= 0) cbFormatDate->setCurrentIndex(item);
  }
  if (st.kind) {
    const int kind = s->value("rgTypeOfEvent.ItemIndex", fWizard->kind).toInt();
    if (kind >= 0 && kind < static_cast<int>(rgTypeOfEvent.size())) rgTypeOfEvent[static_cast<std::size_t>(kind)]->setChecked(true);
  }
  if (st.path) edFilePath->setText(s->value("edFilePath.Text").toString());
  // A box without a saved value is switched off, even if the wizard's option began as true.
  if (st.boxes)
    for (QCheckBox* box : options)
      if (!box->objectName().isEmpty()) box->setChecked(s->value(box->objectName() + ".Checked", false).toBool());
}

void TfrmImportWizard::SaveSettings() {
  const TImportWizard::TStorage st = fWizard->Storage();
  auto s = WizardSettings(st);
  if (cbFormatDate && st.dateItem) s->setValue("cbFormatDate.ItemIndex", cbFormatDate->currentIndex());
  if (cbFormatDate && st.dateText) s->setValue("cbFormatDate.Text", cbFormatDate->currentText());
  if (st.kind) s->setValue("rgTypeOfEvent.ItemIndex", fWizard->kind);
  if (st.path) s->setValue("edFilePath.Text", edFilePath->text());
  if (st.boxes)
    for (QCheckBox* box : options)
      if (!box->objectName().isEmpty()) s->setValue(box->objectName() + ".Checked", box->isChecked());
}



// Settings are saved however the window is closed, including on cancel. The child widgets can
// still be read here because QObject deletes them later, in the base destructor. An open
// transaction is rolled back, and errors are swallowed since a destructor must not throw.
TfrmImportWizard::~TfrmImportWizard() {
  SaveSettings();
  try {
    if (ibtrInsert->InTransaction()) ibtrInsert->Rollback();
  } catch (...) {
  }
}

int TfrmImportWizard::PageIndex(const char* aName) const {
  for (int i = 0; i < pages->count(); ++i)
    if (pages->widget(i)->objectName() == aName) return i;
  return -1;
}

void TfrmImportWizard::ShowLegend() {
  std::string text;
  for (const auto& c : fWizard->Columns()) text += c.header + "  -  " + c.legend + "\n";
  lLegend->setText(QString::fromStdString(text));
}

// On the last page the forward button disappears, as no step follows it. Called after each page
// change and again after loading or importing, to bring the buttons back in line with the page.
void TfrmImportWizard::UpdateButtons() {
  const int page = pages->currentIndex();
  btnBack->setEnabled(page > 0);
  const bool last = page == pages->count() - 1;
  btnFwd->setVisible(!last);
  btnFwd->setEnabled(!last);
}

void TfrmImportWizard::edFilePathChange() {
  const QString text = edFilePath->text();
  // Quotes come along when a path is pasted in quoted form. setText fires textChanged again, but
  // the second pass finds no quotes and the recursion stops there.
  if (text.contains('"')) edFilePath->setText(QString(text).remove('"'));
}

// Checks only that a path was entered. A file that is missing or has the wrong layout shows up
// later, in LoadDataFromFile.
bool TfrmImportWizard::ValidateStep1() {
  if (edFilePath->text().trimmed().isEmpty()) {
    edFilePath->setFocus();
    ShowWarningMessage("Selectati un fisier valid pentru import!");
    return false;
  }
  return true;
}

void TfrmImportWizard::btnBackClick() {
  if (pages->currentIndex() > 0) pages->setCurrentIndex(pages->currentIndex() - 1);
  UpdateButtons();
}

// With three pages the path is 0, load, 1, import, 2. With the general data page it is 0, 1, load,
// 2, import, 3. The test for the page before last must come ahead of the general data branch,
// because page 1 is the preview in the shorter form.
void TfrmImportWizard::btnFwdClick() {
  const int page = pages->currentIndex();
  const int last = pages->count() - 1;
  if (page == last) {
    accept();
    return;
  }
  if (page == last - 1) {
    // The page is shown before the import starts, since ImportaFisier runs to its end inside this
    // call and reports progress on that page.
    pages->setCurrentIndex(last);
    UpdateButtons();
    ImportaFisier();
    return;
  }
  if (page == 0) {
    if (!ValidateStep1()) return;
    if (fWizard->HasGeneralDataPage()) {
      // Set on each pass from the file page, so a date typed before going back is replaced by
      // today's.
      edDataControl->setDate(QDate::currentDate());
      pages->setCurrentIndex(1);
      UpdateButtons();
      return;
    }
  } else {
    // The general data of a milk control.
    TControlLactatie c;
    // Reached just in the four-page form: with three pages, page 1 is last - 1 and has already
    // returned above.
    c.numar = edNumarControl->text().toStdString();
    const QDate d = edDataControl->date();
    // An invalid date becomes 0, which ValidateControlLactatie reports as missing.
    c.data = d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0;
    const QTime t = edOraControl->time();
    c.ora = EncodeTime(t.hour(), t.minute(), 0);
    const std::string error = ValidateControlLactatie(c);
    if (!error.empty()) {
      if (c.numar.empty() || Trim(c.numar).empty()) edNumarControl->setFocus();
      ShowWarningMessage(error);
      return;
    }
    if (ShowConfirmMessage("Sunteti sigur ca datele afisate sunt corecte?\r\nEle nu vor putea fi modificate ulterior!") !=
        6)
      return;
    // The wizard receives the general data once it is both valid and confirmed. Any earlier return
    // leaves the user on this page.
    SetControlLactatie(*fWizard, c);
  }
  pages->setCurrentIndex(page + 1);
  UpdateButtons();
  LoadDataFromFile();
}

// Row 0 of the wizard's grid becomes the table's header and row r becomes table row r - 1, so 11
// grid rows give 10 table rows. An empty grid gives none, not -1.
void TfrmImportWizard::ShowGrid() {
  const TImportWizard& w = *fWizard;
  advgMain->clear();
  advgMain->setRowCount(w.RowCount() > 0 ? w.RowCount() - 1 : 0);
  advgMain->setColumnCount(w.ColCount());
  QStringList headers;
  for (int c = 0; c < w.ColCount(); ++c) headers << QString::fromStdString(w.Cell(0, c));
  advgMain->setHorizontalHeaderLabels(headers);
  for (int r = 1; r < w.RowCount(); ++r) {
    for (int c = 0; c < w.ColCount(); ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(w.Cell(r, c)));
      advgMain->setItem(r - 1, c, item);
    }
    const TLineMark mark = w.Mark(r);
    // Only the verdict cell is coloured: red for a Red mark, yellow for any other mark that is
    // set.
    if (mark != TLineMark::None)
      if (QTableWidgetItem* s = advgMain->item(r - 1, w.VerdictColumn()))
        s->setBackground(mark == TLineMark::Red ? Qt::red : Qt::yellow);
  }
  const std::vector<int> widths = w.ColumnWidths();
  for (int c = 0; c < static_cast<int>(widths.size()) && c < w.ColCount(); ++c)
    advgMain->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
  for (int c : w.HiddenColumns()) advgMain->setColumnHidden(c, true);
  // The verdict right after the line mark: seen without scrolling past every column.
  QHeaderView* header = advgMain->horizontalHeader();
  // Moves the column on screen only. Logical indexes stay as they were, so items and widths are
  // still addressed by the wizard's column numbers. The visualIndex test keeps a second load from
  // moving it again.
  const int verdict = w.VerdictColumn();
  if (verdict > 1 && verdict < w.ColCount() && header->visualIndex(verdict) != 1)
    header->moveSection(header->visualIndex(verdict), 1);
}

void TfrmImportWizard::LoadDataFromFile() {
  // Both buttons are disabled before processEvents, which would otherwise let a click start
  // another step in the middle of loading.
  btnBack->setEnabled(false);
  btnFwd->setEnabled(false);
  advgMain->clear();
  advgMain->setRowCount(0);
  lProgres->setText("Deschidere Fisier Excel...");
  QApplication::processEvents();
  try {
    TXLSFile file;
    OpenExcelFile(file, edFilePath->text().toStdString());
    // A returned text means the wizard refused the file. The table was emptied beforehand, so no
    // rows from an earlier file stay on view.
    const std::string warning = fWizard->Load(file);
    if (!warning.empty()) {
      lProgres->clear();
      ShowWarningMessage(warning);
    } else {
      ShowGrid();
      lProgres->setText(QString::fromStdString(fWizard->TotalsText()));
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  }
  UpdateButtons();
}

void TfrmImportWizard::ImportaFisier() {
  gpMain->setValue(0);
  // Row 0 is the header, so 11 rows give a maximum of 10. At least 1 is kept because a
  // QProgressBar with both ends at 0 shows a busy indicator.
  gpMain->setMaximum(std::max(1, fWizard->RowCount() - 1));
  mDebugOperatii->clear();
  try {
    const std::string closing = fWizard->Import(
        *ibtrInsert,
        [this](int aRow, int) {
          gpMain->setValue(aRow);
          // The import runs on the window's own thread, so pending events are handled after each
          // line to repaint the bar and let a request to quit arrive.
          QApplication::processEvents();
        },
        [] {
          IApplicationControl* app = ShellServices().application;
          // Without an application service the import is never asked to stop.
          return app && app->IsTerminateRequested();
        });
    for (const auto& line : fWizard->Log()) mDebugOperatii->appendPlainText(QString::fromStdString(line));
    if (fWizard->Count() > 0) NotifyAnimalsChanged();
    ShowInfoMessage(closing);
  } catch (const std::exception& e) {
    // The log is shown on failure as well, so the user can see which lines were reported before
    // the import broke off.
    for (const auto& line : fWizard->Log()) mDebugOperatii->appendPlainText(QString::fromStdString(line));
    try {
      // Commits instead of rolling back, to keep the lines written before the failure. An error
      // from this commit is dropped so that the original one is shown.
      if (ibtrInsert->InTransaction()) ibtrInsert->Commit();
    } catch (...) {
    }
    if (fWizard->Count() > 0) NotifyAnimalsChanged();
    ShowErrorMessage(e.what());
  }
  UpdateButtons();
}

void TfrmImportWizard::btnSaveMatritaClick() {
  const std::string file = AskTemplateFile()(this);
  if (file.empty()) return;
  try {
    fWizard->WriteTemplate(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
    // Leaves before the file is opened, as the template was not written successfully.
    return;
  }
  OpenWithAssociatedProgram(file);
}

void RegisterImportWizards() {
  // The name is captured by value because the opener outlives this loop. Each opening builds a new
  // wizard and window, so no rows carry over from one import to the next.
  for (const std::string& name : ImportWizardClasses())
    ModalOpeners().Register(name, [name](TModalOpenArgs& aArgs) {
      TfrmImportWizard dialog(CreateImportWizard(name), aArgs.parent);
      return RunAnimalsModal(dialog);
    });
}

}  // namespace bovaris
