// The report windows opened as a user opens them: the catalogue from its
// action, its buttons to the option dialog and the preview, the top-lactation
// selection to the report window and its mail dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "desktop/reports/option_dialogs.h"
#include "desktop/shell/framework/report_start.h"
#include "desktop/reports/report_catalogue.h"
#include "desktop/reports/report_setup.h"
#include "desktop/reports/report_windows.h"
#include "desktop/reports/tests/reports_fixture.h"
#include "desktop/shell/main_window/main_actions.h"
#include "desktop/shell/framework/window_host.h"

namespace bovaris::testing {
namespace {

// Opens the report windows through the program's own routes and follows them to the PDF text,
// saving pictures on the way. The usual path is the catalogue from its main action, a button
// click, an option dialog, then a preview or report window found by its type. A modal dialog
// blocks the click that opens it, so its handler is handed to WhenShown before the click and runs
// inside the dialog's event loop. TopLevel returns some visible window of a type, so a test closes
// one preview before it opens the next.
bool Picture(QWidget& aWindow, const std::string& aName) {
  aWindow.show();
  QApplication::processEvents();
  return aWindow.grab().save(QString::fromStdString(ScreenshotFolder() + "/" + aName + ".png"));
}

// Goes through the application's top-level widgets and takes the first visible one of type T, or
// nullptr when there is none. Hidden ones are passed over because a closed window can still be in
// the list. With two visible windows of one type the choice is left to the list's order.
template <typename T>
T* TopLevel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  return nullptr;
}

// Runs aAct on the modal dialog of type T once it shows.
template <typename T>
void WhenShown(std::function<void(T&)> aAct) {
  // The timer has to outlive this function, which returns before the dialog exists, so it lives on
  // the heap and removes itself after the first find. If no such dialog ever shows, aAct does not
  // run; several callers set a flag in it to notice that.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, aAct] {
    if (auto* d = TopLevel<T>()) {
      // Stopped before aAct runs: aAct may open windows or run an event loop, and a further tick
      // would start it a second time on the same dialog.
      timer->stop();
      // The timer is still sending its own signal here, so it cannot be deleted directly.
      timer->deleteLater();
      aAct(*d);
    }
  });
  timer->start();
}

// Adds the report windows' registration to the database and environment of the base fixture. The
// set-up is undone in reverse order.
class ReportsGui : public ReportsFixture {
 protected:
  void SetUp() override {
    ReportsFixture::SetUp();
    // Comes after the base set-up, which fills the environment and opens the database module.
    SetupReports();
  }
  void TearDown() override {
    // The viewers are closed while the environment and the data module still exist, since the base
    // TearDown removes those last. topLevelWidgets returns its own copy of the list, so closing
    // windows does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TReportViewer*>(w)) w->close();
    QApplication::processEvents();
    TearDownReports();
    ReportsFixture::TearDown();
  }
  // Goes from the action's name to its window type and from there to the factory. The checks are
  // EXPECT because ASSERT cannot be used in a function that returns a value. The result is nullptr
  // when the factory gives another kind of window, so the callers test it.
  TfrmRapoarte* OpenCatalogue() {
    const TActionDef* action = FindMainAction("actRapoarteZilnice");
    EXPECT_NE(action, nullptr);
    EXPECT_TRUE(WindowFactories().IsBuilt(action->windowType)) << "the action is enabled";
    return qobject_cast<TfrmRapoarte*>(WindowFactories().Open(action->windowType));
  }
  // The least that gives the event reports a row: a heat on 15.02.2024, 18 days before the
  // fixture's now, makes an insemination due on 05.03.2024.
  void Herd() {
    Owner(501, "Ferma Unu", "RO501");
    Animal(1, 501, 1);
    Heat(1, 18);
  }
};

TEST_F(ReportsGui, CatalogueButtonsFollowTheBuiltReportsAndInformationToggles) {
  TfrmRapoarte* w = OpenCatalogue();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Rapoarte");
  EXPECT_EQ(w->pcMain->count(), 4);
  EXPECT_EQ(w->pcMain->tabText(2), "Rapoarte de Analiza");
  EXPECT_TRUE(w->Button("imgbtnEvenimenteCurenteByProprietar")->isEnabled());
  EXPECT_TRUE(w->Button("imgbtnTopLactatii")->isEnabled());
  EXPECT_TRUE(w->Button("imgbtnDCFI")->isEnabled());
  EXPECT_FALSE(w->Button("imgbtnRegistruExploatatie")->isEnabled()) << "its form is not built";
  EXPECT_FALSE(w->Button("imgbtnDocumentFatari")->isEnabled());
  EXPECT_FALSE(w->Button("imgbtnCertificateOrigine")->isVisibleTo(w));
  EXPECT_EQ(w->Button("imgbtnTratamente")->text(), "Afectiuni si Tratamente");
  Picture(*w, "TfrmRapoarte");
  // isVisibleTo asks whether the label would be seen if the catalogue were shown, so the answer
  // rests on the label and the widgets between them, not on the window's own state.
  EXPECT_FALSE(w->lRaportName->isVisibleTo(w));
  // The first information button opens the description area and fills in both the title and the
  // text.
  w->InfoButton("lbInfoDCFI")->click();
  EXPECT_TRUE(w->lRaportName->isVisibleTo(w));
  EXPECT_EQ(w->lRaportName->text(), "Depisteaza caldurile FARA sa insamantezi");
  EXPECT_EQ(w->mDescriere->toPlainText().toStdString(),
            "Raport care ajuta la depistarea primelor calduri dupa fatare sau avort.\n"
            "Sunt animalele care au fatat si nu au calduri cel putin 60 zile, de la data fatarii!");
  Picture(*w, "TfrmRapoarte_info");
  w->InfoButton("lbInfoIntarcareVitei")->click();  // does nothing
  EXPECT_TRUE(w->lRaportName->isVisibleTo(w));
  w->pcMain->setCurrentIndex(2);
  w->InfoButton("LbSpeedButton4")->click();  // a second button hides the area, with its text loaded
  EXPECT_FALSE(w->lRaportName->isVisibleTo(w));
  EXPECT_EQ(w->lRaportName->text(), "Raport Evenimente Curente");
  EXPECT_NE(w->mDescriere->toPlainText().toStdString().find("Fiecare animal apare o singura data"), std::string::npos);
  // The catalogue's button-to-index table.
  std::map<std::string, int> indexes;
  // The map merges repeated codes, so the number of buttons is taken below from the list itself. A
  // missing code would read as 0, which is none of the expected indexes.
  for (const TCatalogueButton& b : CatalogueButtons()) indexes[b.code] = b.index;
  EXPECT_EQ(indexes["A7"], 20);
  EXPECT_EQ(indexes["C1"], 19);
  EXPECT_EQ(indexes["D3"], 154);
  EXPECT_EQ(indexes["B4"], 200);
  EXPECT_EQ(CatalogueButtons().size(), 50u);
  // Some information buttons share one text. Two such pairs are compared, then one pair whose
  // texts must differ.
  EXPECT_EQ(CatalogueInfo("LbSpeedButton6")->lines, CatalogueInfo("lbInfoDocumentInsamantari")->lines);
  EXPECT_EQ(CatalogueInfo("lbInfoEAD")->lines, CatalogueInfo("lbInfoEA")->lines);
  EXPECT_NE(CatalogueInfo("lbInfoJurnalEvenimente")->lines, CatalogueInfo("lbInfoSCV")->lines);
  w->close();
}

TEST_F(ReportsGui, CurrentEventsFromTheCatalogueToThePreview) {
  Herd();
  TfrmRapoarte* w = OpenCatalogue();
  ASSERT_NE(w, nullptr);
  bool dialogSeen = false;
  WhenShown<TfrmSelectieOptiuniRaport>([&](TfrmSelectieOptiuniRaport& d) {
    dialogSeen = true;
    EXPECT_EQ(d.windowTitle(), "Selectati Optiunile Raportului");
    // The dialog's height comes from its model, which works out the space its visible parts need.
    EXPECT_EQ(d.height(), d.model.ClientHeight());
    Picture(d, "TfrmSelectieOptiuniRaport_19");
    d.imgbtnViewRaport->click();
  });
  // Returns only after the dialog has closed; the handler above runs during this call, which is
  // why dialogSeen can be checked right after it.
  w->Button("imgbtnEvenimenteCurenteByProprietar")->click();
  EXPECT_TRUE(dialogSeen);
  auto* preview = TopLevel<TfrmNorvaBasePreview>();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->pLabel->text(), " Pagina 1 din 1");
  // With a single page there is nowhere to go, so all four page buttons are off.
  for (QToolButton* b : {preview->imgbtnFirst, preview->imgbtnPrev, preview->imgbtnNext, preview->imgbtnLast})
    EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(preview->windowTitle(), "Evenimente Curente");
  // The debug panel: Ctrl+Alt+D shows it; S shows the kept query text, which the preview has none of.
  QTest::keyClick(preview, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(preview->DebugMemo->isVisibleTo(preview));
  EXPECT_EQ(preview->DebugMemo->toPlainText(), "Press: S = SQL, P = Params");
  QTest::keyClick(preview, Qt::Key_S);
  EXPECT_EQ(preview->DebugMemo->toPlainText(), "");
  QTest::keyClick(preview, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(preview->DebugMemo->isVisibleTo(preview));
  Picture(*preview, "TfrmNorvaBasePreview_19");
  const std::string pdf = preview->SaveToPDF();
  // The file name starts with "Raport", although the window is titled "Evenimente Curente".
  EXPECT_NE(pdf.find("/PDF/Raport "), std::string::npos) << pdf;
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("M1"), std::string::npos) << text;
  // Nothing was changed in the dialog, so this is its default period: from the day before the
  // fixture's now, 04.03.2024, to six days after it.
  EXPECT_NE(text.find("Perioada 03.03.2024 - 10.03.2024"), std::string::npos) << text;
  w->close();
}

// The work lists and statistics from their catalogue buttons, through the
// option dialog, to the preview and its PDF.
TEST_F(ReportsGui, ListsFromTheCatalogueToThePreview) {
  Herd();
  TfrmRapoarte* w = OpenCatalogue();
  ASSERT_NE(w, nullptr);
  struct Case {
    const char* button;
    const char* title;
  } cases[] = {
      {"imgbtnDCFI", "Depisteaza caldurile FARA sa insamantezi"}, {"imgbtnDCSI", "Depisteaza caldurile SI insamanteaza"},
      {"imgbtnCG", "Control Gestatie"},          {"imgbtnIntarcari", "Intarcari Vaci (lasat de la muls)"},
      {"imgbtnIntroducereMaternitate", "Introducere in Maternitate"}, {"imgbtnFatari", "Urmarire Fatari"},
      {"imgbtnAM", "Anoestrus Monta"},           {"imgbtnAF", "Anoestrus Fatare/Avort"},
      {"imgbtnAC", "Anoestrus Calduri"},         {"imgbtnListaMonteFecunde", "Monte Fecunde"},
      {"imgbtnListaMonteRepetate", "Monte Repetate"}, {"imgbtnMontePerTaur", "Monte per Taur"},
      {"imgbtnSintezaInsamantari", "Insamantari"}, {"imgbtnSintezaFatari", "Fatari"},
      {"imgbtnSintezaAvorturi", "Avorturi"},     {"imgbtnJurnalEvenimente", "Jurnal Evenimente"},
      {"imgbtnCalvingInterval", "Calving Interval"}, {"imgbtnServicePeriodDetails", "Service Period"},
      {"imgbtnServicePeriodCentralizator", "Centralizator Service Period"},
      {"imgbtnVarstaPrimeiMonte", "Varsta primei monte"}, {"imgbtnListeCantar", "Liste Cantar"},
      {"imgbtnEfectiveAnimale", "Efectiv Animale"},
      {"imgbtnStructuraCategoriiVarsta", "Structura pe Categorii de Varsta"},
      {"imgbtnEfectiveAnimaleDetaliat", "Efectiv Animale Detaliat"},
      {"imgbtnEvidentaLactatii", "Efectiv Animale Detaliat + Lactatie"},
  };
  for (const Case& c : cases) {
    bool dialogSeen = false;
    // A handler serves one dialog only, so every round needs its own, set before the click.
    WhenShown<TfrmSelectieOptiuniRaport>([&](TfrmSelectieOptiuniRaport& d) {
      dialogSeen = true;
      d.imgbtnViewRaport->click();
    });
    ASSERT_TRUE(w->Button(c.button)->isEnabled()) << c.button;
    w->Button(c.button)->click();
    EXPECT_TRUE(dialogSeen) << c.button;
    auto* preview = TopLevel<TfrmNorvaBasePreview>();
    ASSERT_NE(preview, nullptr) << c.button;
    const std::string text = PdfText(preview->SaveToPDF());
    // The title is looked for in the PDF's text, which shows that the right report was printed and
    // not merely that some window opened.
    EXPECT_NE(text.find(c.title), std::string::npos) << c.button << "\n" << text;
    if (std::string(c.button) == "imgbtnDCSI") Picture(*preview, "TfrmNorvaBasePreview_2");
    // Closing hides this preview, so TopLevel in the next round cannot return it in place of the
    // new one.
    preview->close();
    QApplication::processEvents();
  }
  w->close();
}

// What the animal, afflictions and feed-product windows' buttons call.
TEST_F(ReportsGui, EntityReportsOpenThroughTheProgramsStarter) {
  Owner(501, "Ferma Unu", "RO501");
  Animal(1, 501, 1);
  Exec("INSERT INTO PRODUSE (ID, DENUMIRE) VALUES (1, 'Furaj')");
  // ISPUBLISHED 0 makes the recipe an unvalidated one, which the window title must say further
  // down.
  Exec("INSERT INTO RETETE_PRODUSE (ID, IDPRODUS, ISPUBLISHED, IDOPERATOR_INSERT, IDOPERATOR_UPDATE, IDGLOBAL) "
       "VALUES (7, 1, 0, 1, 1, 'r7')");
  IReportStarter* starter = ReportStarter();
  ASSERT_NE(starter, nullptr);
  // Availability belongs to the pair of dispatch and index, not to the index alone: 19 is asked
  // for under both Direct and New.
  for (auto [dispatch, index] : {std::pair{TReportDispatch::AditionalOptions, 14},
                                 std::pair{TReportDispatch::AditionalOptions, 105}, std::pair{TReportDispatch::Direct, 92},
                                 std::pair{TReportDispatch::Direct, 19}, std::pair{TReportDispatch::New, 19},
                                 std::pair{TReportDispatch::CustomData, 97}})
    EXPECT_TRUE(IsReportAvailable(dispatch, index)) << index;
  EXPECT_FALSE(IsReportAvailable(TReportDispatch::AditionalOptions, 53));
  // With false as last argument the options are taken as they stand, so no WhenShown handler is
  // needed and the preview is there when the call returns.
  starter->StartReportAditionalOptions(14, 1, false);  // the dialog stays hidden
  auto* pedigree = TopLevel<TfrmNorvaBasePreview>();
  ASSERT_NE(pedigree, nullptr);
  EXPECT_EQ(pedigree->windowTitle(), "PEDIGREE");
  EXPECT_NE(PdfText(pedigree->SaveToPDF()).find("RO1 / Nume1"), std::string::npos);
  pedigree->close();
  QApplication::processEvents();
  starter->StartReportAditionalOptions(105, 7, false);
  auto* recipe = TopLevel<TfrmNorvaBasePreview>();
  ASSERT_NE(recipe, nullptr);
  // The title is put together from the report's name, the product's name and the mark for an
  // unvalidated recipe.
  EXPECT_EQ(recipe->windowTitle(), "Reteta Furaj - Furaj - NEVALIDATA");
  Picture(*recipe, "TfrmNorvaBasePreview_105");
  recipe->close();
  QApplication::processEvents();
  TRaportBovarisRecord r;
  r.ValueInteger1 = 1;
  r.ValueInteger2 = 1;
  // The filled record takes the place of an option dialog, so the preview opens directly.
  starter->StartReportWithSettings(92, r);
  auto* affliction = TopLevel<TfrmNorvaBasePreview>();
  ASSERT_NE(affliction, nullptr);
  EXPECT_EQ(affliction->windowTitle(), "Raport Afectiune");
  affliction->close();
}

TEST_F(ReportsGui, OptionDialogsOfOtherIndexes) {
  for (int index : {3, 201, 16}) {
    TfrmSelectieOptiuniRaport d;
    d.Setup(index);
    EXPECT_EQ(d.height(), d.model.ClientHeight()) << index;
    EXPECT_TRUE(d.Panel("pProprietariGrupare")) << index;
    Picture(d, "TfrmSelectieOptiuniRaport_" + std::to_string(index));
  }
  // Report 200: the days since calving, in their own spin, read as typed.
  TfrmSelectieOptiuniRaport multi(TOptionsDialogKind::MultiEvent);
  multi.Setup(200);
  Picture(multi, "TfrmSelectieOptiuniMultiEventRaport");
  QWidget* days = multi.Panel("pNumarZile");
  ASSERT_NE(days, nullptr);
  EXPECT_NE(days->findChild<QLabel*>(), nullptr);
  EXPECT_EQ(days->findChild<QLabel*>()->text(), "Numar de zile de la fatare");
  auto* fatare = multi.Control<QSpinBox>("edNumarZileFatare");
  ASSERT_NE(fatare, nullptr);
  // There are two spins for days, and for this report only edNumarZileFatare shows. The 45 typed
  // there must arrive in ValueInteger2.
  EXPECT_TRUE(fatare->isVisibleTo(&multi));
  EXPECT_FALSE(multi.Control<QSpinBox>("edNumarZile")->isVisibleTo(&multi));
  fatare->setValue(45);
  TRaportBovarisRecord multiRecord;
  multi.FillRaportSettings(multiRecord);
  EXPECT_EQ(multiRecord.ValueInteger2, 45);
  TfrmSelectieOptiuniRaport doc(TOptionsDialogKind::Document);
  doc.Setup(153);
  auto* in = doc.Control<QCheckBox>("ckIsIntrari");
  ASSERT_NE(in, nullptr);
  // Sets a known state first, so that the click after it certainly unchecks the box, whatever
  // Setup left there.
  in->setChecked(true);
  in->click();  // unchecked: its kinds are disabled but still reach the record
  EXPECT_FALSE(doc.Control<QCheckBox>("ckIsNastere")->isEnabled());
  TRaportBovarisRecord r;
  doc.FillRaportSettings(r);
  // The value is still true although the box that heads the group is unchecked and ckIsNastere is
  // disabled: being disabled does not clear a choice.
  EXPECT_TRUE(r.ValueBoolean1);
  Picture(doc, "TfrmSelectieOptiuniDocumentRaport");
  TfrmSelectieAditionalOptions add;
  add.Setup(14);
  Picture(add, "TfrmSelectieAditionalOptions_14");
  EXPECT_TRUE(add.Panel("pCertificatOrigine"));
}

// A report that cannot be started after "Calculeaza si Afiseaza Raportul":
// its error is shown, the selection stays open and the program goes on.
TEST_F(ReportsGui, TopLactationsWhoseReportFailsIsShownAndTheSelectionStays) {
  // Stands in front of the real starter and passes every call on, except StartReport with custom
  // data, which throws. The catalogue and the selection therefore work as usual up to the last
  // step. It does not own the real starter.
  struct TFailingStart : IReportStarter {
    explicit TFailingStart(IReportStarter* aReal) : real(aReal) {}
    bool IsReportBuilt(TReportDispatch d, int i) const override { return real->IsReportBuilt(d, i); }
    void StartReportNew(int i) override { real->StartReportNew(i); }
    void StartReportByID(int i, int id) override { real->StartReportByID(i, id); }
    void StartReportAditionalOptions(int i, int id, bool f) override { real->StartReportAditionalOptions(i, id, f); }
    void StartRaportDocument(int i) override { real->StartRaportDocument(i); }
    void StartRaportMultiEvent(int i) override { real->StartRaportMultiEvent(i); }
    void StartReport(int, const TRaportCustomData&) override {
      throw std::runtime_error("Raportul nu a putut fi pregatit");
    }
    void StartReportWithSettings(int i, const TRaportBovarisRecord& s) override {
      real->StartReportWithSettings(i, s);
    }
    IReportStarter* real;
  } failing(ReportStarter());
  // From here the whole program starts reports through the local object, so the real starter has
  // to be put back before that object goes out of scope.
  SetReportStarter(&failing);
  Owner(501, "Ferma Unu", "RO501");
  Session().Update([](TSessionValues& v) { v.idProprietar = 501; });
  TfrmRapoarte* w = OpenCatalogue();
  ASSERT_NE(w, nullptr);
  bool stayed = false;
  WhenShown<TfrmSelectieRaportTopLactatii>([&](TfrmSelectieRaportTopLactatii& d) {
    // An exception that leaves a slot would come straight back into this lambda after a plain
    // click(), so the click goes through the event loop instead.
    ClickThroughEventLoop(d.btnCalculeaza);
    // Read before reject, which hides the dialog in any case.
    stayed = d.isVisible();
    d.reject();
  });
  w->Button("imgbtnTopLactatii")->click();
  SetReportStarter(failing.real);
  EXPECT_TRUE(stayed);
  // The comparison is with the whole list: exactly one error, carrying the exception's own text.
  EXPECT_EQ(shell->messages.Of(TMessageKind::Error), std::vector<std::string>{"Raportul nu a putut fi pregatit"});
}

// The grouping part of the option dialogs: the level's refresh button, the
// check-all pop-up, the token frame's captions, and report 4's end date.
TEST_F(ReportsGui, GroupingRefreshPopupsAndTokenCaptions) {
  // Two classification levels are switched on and named before Setup, because the dialog's
  // captions are made from them.
  shell->options.nrClasificari = 2;
  Exec("UPDATE CLASIFICAREMASTER SET DENUMIRE = 'Zona' WHERE ID = 1");
  Exec("UPDATE CLASIFICAREMASTER SET DENUMIRE = 'Asociatie' WHERE ID = 2");
  TfrmSelectieOptiuniRaport d;
  d.Setup(4);
  auto* list = d.Control<QListWidget>("rxClasificare");
  auto* refresh = d.Control<QToolButton>("imgRefresh");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(refresh, nullptr);
  d.Control<QRadioButton>("rbCategorii")->setChecked(true);
  EXPECT_TRUE(refresh->isEnabled());
  // The list's length depends on the database's own rows, so later checks compare with this count
  // and not with a fixed number.
  const int before = list->count();
  ASSERT_GT(before, 0);
  // The pop-up menu of the list.
  ASSERT_EQ(list->actions().size(), 2);
  EXPECT_EQ(list->actions()[0]->text(), "Selecteaza tot");
  EXPECT_EQ(list->actions()[1]->text(), "Deselecteaza tot");
  list->actions()[0]->trigger();
  for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
  list->actions()[1]->trigger();
  for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked);
  // A classification added meanwhile comes with the refresh; the checks go.
  list->item(0)->setCheckState(Qt::Checked);
  // The new row belongs to level 1, the one being listed, so the refresh must show exactly one
  // more entry.
  Exec("INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (901, 1, 'Zona Noua', 'c901')");
  refresh->click();
  EXPECT_EQ(list->count(), before + 1);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
  // The token frame: its group captions, and a double click appends a token.
  for (auto [name, caption] : {std::pair{"lProprietar", "Proprietar:"}, std::pair{"lClasificare1", "Clasificare 1 -> Zona:"},
                               std::pair{"lClasificare2", "Clasificare 2 -> Asociatie:"}}) {
    // The caption joins the level's number with its name from the table: level 1 named 'Zona'
    // gives "Clasificare 1 -> Zona:".
    auto* l = d.Control<QLabel>(name);
    ASSERT_NE(l, nullptr) << name;
    EXPECT_EQ(l->text(), caption);
  }
  EXPECT_EQ(d.Control<QLabel>("lOperator"), nullptr) << "report 4 has no operator tokens";
  auto* keywords = d.Control<QLineEdit>("edRaportKeywords");
  keywords->setText("P_NUME");
  // The token labels are found under the token's own name. The double click appends to the
  // existing text with a comma and a blank instead of replacing it.
  QTest::mouseDClick(d.Control<QLabel>("1_DENUMIRE"), Qt::LeftButton);
  EXPECT_EQ(keywords->text(), "P_NUME, 1_DENUMIRE");
  // Report 4: the end date follows "Arata doar ce se incadreaza in intervalul selectat" at every click.
  QApplication::processEvents();
  auto* only = d.Control<QCheckBox>("ckIsShowOnlyInterval");
  auto* end = d.Control<QDateEdit>("dateEnd");
  ASSERT_NE(only, nullptr);
  ASSERT_NE(end, nullptr);
  // The box's first state is not assumed: the end date must agree with it at the start, change
  // with the first click and return with the second.
  const bool start = only->isChecked();
  EXPECT_EQ(end->isEnabled(), start);
  only->click();
  EXPECT_EQ(end->isEnabled(), !start);
  only->click();
  EXPECT_EQ(end->isEnabled(), start);
  Picture(d, "TfrmSelectieOptiuniRaport_4_grupare");
  // The top-lactation selection: its own refresh button and pop-up.
  TfrmSelectieRaportTopLactatii top;
  top.Setup();
  top.rbCategorii->setChecked(true);
  // This dialog has its own wording for the same two commands, so its captions are checked apart
  // from those above.
  ASSERT_EQ(top.rxClasificare->actions().size(), 2);
  EXPECT_EQ(top.rxClasificare->actions()[0]->text(), "Selectare Tot");
  EXPECT_EQ(top.rxClasificare->actions()[1]->text(), "Deselectare");
  top.rxClasificare->actions()[0]->trigger();
  for (int i = 0; i < top.rxClasificare->count(); ++i) EXPECT_EQ(top.rxClasificare->item(i)->checkState(), Qt::Checked);
  const int topBefore = top.rxClasificare->count();
  // The row has to belong to the level chosen in the combo box, or the list would not grow; its ID
  // is read from the model at the combo's current index.
  Exec("INSERT INTO CLASIFICARE (ID, IDCLASIFICAREMASTER, DENUMIRE, IDGLOBAL) VALUES (902, " +
       N(top.model.lists.levels[static_cast<size_t>(top.iblcCategorie->currentIndex())].id) + ", 'Alta', 'c902')");
  top.imgRefresh->click();
  EXPECT_EQ(top.rxClasificare->count(), topBefore + 1);
  top.reject();
}

TEST_F(ReportsGui, TopLactationsFromTheCatalogueToTheReportWindowAndItsMailDialog) {
  Owner(501, "Ferma Unu", "RO501");
  Session().Update([](TSessionValues& v) { v.idProprietar = 501; });
  Animal(1, 501, 1);
  Exec("INSERT INTO LACTATIE (ID, IDANIMAL, NRLACTATIE, DATALACTATIE, TYPEOFMASTEREVENT, IDGLOBAL) VALUES "
       "(11, 1, 1, DATE '2023-09-01', 13, 'l11')");
  Exec("INSERT INTO LACTATIEDETAILS (ID, IDLACTATIE, IDOPERATOR, DATAEVENIMENT, IDGLOBAL) VALUES (1, 11, 1, "
       "DATE '2023-12-01', 'ld1')");
  // The figures agree with each other: 120 of fat and 90 of protein in 3000 of milk are 4 and 3
  // percent. The 100 elapsed days match the report at 100 days checked below.
  Exec("UPDATE LACTATIEDETAILS SET DAYSELAPSEDPARTIAL = 100, CANTITATELAPTEPARTIAL = 3000, "
       "CANTITATEGRASIMEPARTIAL = 120, CANTITATEPROTEINEPARTIAL = 90, PROCENTGRASIMEMEDIU = 4, "
       "PROCENTPROTEINEMEDIU = 3 WHERE ID = 1");
  TfrmRapoarte* w = OpenCatalogue();
  ASSERT_NE(w, nullptr);
  // Declared outside the handler because the report window stays open after the criteria dialog
  // has gone.
  TfrmRaportMaster* report = nullptr;
  WhenShown<TfrmSelectieRaportTopLactatii>([&](TfrmSelectieRaportTopLactatii& d) {
    EXPECT_EQ(d.windowTitle(), "Selectie Criterii Raport Top Lactatii");
    Picture(d, "TfrmSelectieRaportTopLactatii");
    // Unlike the catalogue's click, this one returns while the window it opened is still up, so
    // the window can be examined at once.
    d.btnCalculeaza->click();
    report = TopLevel<TfrmRaportMaster>();
    ASSERT_NE(report, nullptr);
    // The report window takes the input over the still open criteria.
    EXPECT_EQ(QApplication::activeModalWidget(), report);
    EXPECT_TRUE(report->bCancel->isEnabled());
    d.reject();
  });
  w->Button("imgbtnTopLactatii")->click();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->windowTitle(), "Top Lactatii la 100 zile");
  // Asked again after the criteria have closed: the report window must still be usable on its own.
  EXPECT_TRUE(report->bCancel->isEnabled());
  EXPECT_EQ(report->pLabel->text(), " Pagina 1 din 1");
  Picture(*report, "TfrmRaportTopLactatii");
  QTest::keyClick(report, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(report, Qt::Key_S);
  // In this window S brings up a query text, while the plain preview had none to show.
  EXPECT_NE(report->DebugMemo->toPlainText().toStdString().find("FROM TEMP_TABLE T"), std::string::npos);
  QTest::keyClick(report, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  // The options panel: closing it unchanged prepares nothing; the note's box forces it.
  const int before = report->previews;
  report->ToggleOptions();
  Picture(*report, "TfrmRaportTopLactatii_options");
  report->ToggleOptions();
  EXPECT_EQ(report->previews, before);
  report->ToggleOptions();
  report->mOperatorNote->setPlainText("Nota de test");
  report->cbOperatorNote->click();
  report->ToggleOptions();
  EXPECT_EQ(report->previews, before + 1);
  // The note is looked for in the prepared first page, which shows that the new preparation used
  // it.
  std::string noteText;
  for (const std::string& t : report->QRPreviewMain->Pages().Texts(0)) noteText += t + "\n";
  EXPECT_NE(noteText.find("Nota de test"), std::string::npos) << noteText;
  // The mail dialog with the PDF attached.
  WhenShown<TfrmSendMail>([&](TfrmSendMail& d) {
    EXPECT_EQ(d.edSubject->text(), "Report - Top Lactatii la 100 zile");
    EXPECT_EQ(d.mBody->toPlainText(), "Body - Top Lactatii la 100 zile");
    // The PDF has to be written before the dialog opens, since its path already stands in the
    // attachment field.
    EXPECT_TRUE(std::filesystem::exists(d.edAttach->text().toStdString()));
    EXPECT_NE(PdfText(d.edAttach->text().toStdString()).find("Nume1"), std::string::npos);
    Picture(d, "TfrmSendMail_97");
    d.reject();
  });
  report->RunCommand("miSendbyeMail");
  WhenShown<TfrmSendMailOptions>([&](TfrmSendMailOptions& d) {
    EXPECT_EQ(d.windowTitle(), "Optiuni Email");
    d.btnEdit->click();
    d.edHost->setText("smtp.example.ro");
    // Saving without a port leaves the dialog open and sends a message to the shell's list, which
    // is read after the command returns.
    d.btnSave->click();  // the port is missing
    Picture(d, "TfrmSendMailOptions");
    d.reject();
  });
  report->RunCommand("miOptions");
  EXPECT_NE(MessagesText().find("Introduceti Port!"), std::string::npos) << MessagesText();
  TfrmProgressExportXLS progress;
  // Setup gives the total and StepIt moves the count on by one, so a single step of three reads
  // "[1 / 3]".
  progress.Setup(3);
  progress.StepIt();
  EXPECT_EQ(progress.lInfoProgress->text(), "Inregistrare [1 / 3]");
  Picture(progress, "TfrmProgressExportXLS");
  report->close();
  w->close();
}

}  // namespace
}  // namespace bovaris::testing
