// The five registers through the main window's management menu: the entries
// that open them, their lists and captions, the dialogs' checks, the kind
// names and a row just added kept in view.
#include <gtest/gtest.h>

#include <QTest>

#include "desktop/management/lists/grid_columns.h"
#include "desktop/management/lists/option_controls.h"
#include "desktop/management/partners/partner_windows.h"
#include "desktop/management/tests/management_gui.h"
#include "desktop/widgets/core_ui_functions.h"

namespace bovaris {
namespace {

using mgtest::OnModal;
using mgtest::SavePicture;
using mgtest::World;
using testing::TMessageKind;

// Drives the five register windows through the main window's menu actions and checks lists,
// dialogs and saved rows against the farm's database. Trigger opens a window, which the tests then
// reach through the variables in MainManagementWindows(). Message boxes are recorded in boxes
// instead of being shown, and modal dialogs are answered by a callback queued beforehand with
// OnModal. The fixture closes the windows after each test, but database rows are committed and
// stay for the tests that follow, so inserted IDs and names must not collide.
class PartnerWindows : public mgtest::ManagementGui {};

TEST_F(PartnerWindows, TheManagementMenuOpensTheBuiltWindowsOnly) {
  // The supplier and client lists each get a row here because the loop below expects a current
  // record in every list. The other three registers rely on rows the database already holds.
  World().Sql("INSERT INTO SUPPLIERS (ID, NAME, PHONE, IDUSER_CREATED) VALUES (950, 'Agro Est', '0740', 1)");
  World().Sql("INSERT INTO CLIENTS (ID, NAME, IDUSER_CREATED) VALUES (950, 'Lactate Est', 1)");
  // Entries whose windows exist are on; the rest of the menu stays off.
  for (const char* on : {"actManagementVAT_RATES", "actManagementUM", "actManagementDocumentsTYPEOF",
                         "actManagementClienti", "actManagementFurnizori"})
    EXPECT_TRUE(Main().Action(on)->isEnabled()) << on;
  for (const char* off : {"actManagementOptions", "actManagementRaportGestiune", "actManagementProductionCost",
                          "actManagementProductSuppliers", "actManagementImports",
                          "actManagementImport_CF_TOP_CON", "actManagementGeneralCost"})
    EXPECT_FALSE(Main().Action(off)->isEnabled()) << off;

  struct Case {
    const char* action;
    // A pointer to member lets one loop reach a different window variable for each case.
    QPointer<TfrmHBDB_Master> TManagementWindows::*window;
    const char* caption;
    // Captions are compared by position, so the empty first caption counts and the client list may
    // show "Nume" twice.
    std::vector<std::string> columns;
    const char* picture;
  };
  using W = TManagementWindows;
  const std::vector<Case> cases = {
      {"actManagementFurnizori", &W::frmHBDB_FURNIZORI, "MASTER DATA - FURNIZORI",
       {"", "Nume", "Nume Persoana de Contact", "Prenume Persoana de Contact", "Telefon", "Cod Fiscal",
        "Registrul Comertului"},
       "management_suppliers_list"},
      {"actManagementClienti", &W::frmHBDB_CLIENTI, "MASTER DATA - CLIENTI",
       {"", "Nume", "Telefon", "Prenume", "Nume", "CUI", "Tip Cod Fiscal", "Email"},
       "management_clients_list"},
      {"actManagementVAT_RATES", &W::frmHBDB_VAT, "MASTER DATA - COTE TVA",
       {"", "Litera cotei de TVA", "Procent TVA"},
       "management_vat_list"},
      {"actManagementUM", &W::frmHBDB_UM, "MASTER DATA - UNITATI DE MASURA", {"", "Nume", "Alte Informatii"},
       "management_units_register"},
      {"actManagementDocumentsTYPEOF", &W::frmHBDB_DOCUMENTS_TYPEOF, "MASTER DATA - TIPURI DE DOCUMENTE",
       {"", "Document", "Alte Informatii", "Tip Document"},
       "management_document_kinds_list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    Trigger(c.action);
    // Taken by reference, so the checks after the second trigger and after the close see the
    // variable's current state and not a copy.
    QPointer<TfrmHBDB_Master>& var = MainManagementWindows().*c.window;
    ASSERT_TRUE(var);
    auto* list = dynamic_cast<TfrmHBDB_MasterData*>(var.data());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle().toStdString(), c.caption);
    EXPECT_TRUE(list->isMaximized());
    EXPECT_EQ(VisibleColumnCaptions(list->gtvMain), c.columns);
    EXPECT_GT(list->RECORD_ID(), 0);
    SavePicture(*list, c.picture);
    // The same window again; closed, the variable is cleared and a new one comes.
    TfrmHBDB_Master* first = var.data();
    Trigger(c.action);
    EXPECT_EQ(var.data(), first);
    first->close();
    QApplication::processEvents();
    // processEvents does not by itself carry out deletions deferred at this loop level, so they
    // are delivered explicitly. The QPointer becomes null once the window is really destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(var);
  }
  // The VAT list has no text filter.
  Trigger("actManagementVAT_RATES");
  // Visibility is asked relative to the list window, so the result does not depend on whether that
  // window is itself on screen.
  EXPECT_FALSE(static_cast<TfrmHBDB_MasterData*>(MainManagementWindows().frmHBDB_VAT.data())
                   ->frmFilterText->isVisibleTo(MainManagementWindows().frmHBDB_VAT));
}

// Each dialog's checks in order: what the user typed, and the warning.
TEST_F(PartnerWindows, DialogChecks) {
  // The case "VAT of zero" below saves a new rate of 0 % and should not meet this one.
  World().Sql("DELETE FROM VAT_RATES WHERE ID = 3");  // the seeded rate of 0 %
  struct Case {
    const char* name;
    // A factory, because every case needs a new dialog with no input or result left from the one
    // before.
    std::function<std::unique_ptr<TfrmHBDB_CustomModify>()> make;
    std::function<void(TfrmHBDB_CustomModify&)> fill;
    std::string warning;  // "" saves
  };
  // Builds a step that types into the edit named "ed" plus the field, so "NAME" reaches edNAME.
  // The captured pointers refer to string literals, which outlive the returned lambda. A missing
  // edit records a failure and ends this step only.
  auto edit = [](const char* field, const char* value) {
    return [=](TfrmHBDB_CustomModify& d) {
      auto* e = d.findChild<QLineEdit*>(QString("ed") + field);
      ASSERT_NE(e, nullptr) << field;
      mgtest::TypeInto(e, value);
    };
  };
  // Runs two steps in the order given. Both are captured by value because the parameters are gone
  // by the time the returned step runs.
  auto both = [](std::function<void(TfrmHBDB_CustomModify&)> a, std::function<void(TfrmHBDB_CustomModify&)> b) {
    return [=](TfrmHBDB_CustomModify& d) {
      a(d);
      b(d);
    };
  };
  // The cast is unchecked, so this step may only be paired with the vat factory; kind below is
  // tied to kinds in the same way.
  auto letter = [](const char* l) {
    return [=](TfrmHBDB_CustomModify& d) {
      static_cast<TfrmHBDB_VAT_Modify&>(d).cbVAT_LETTER->setCurrentText(QString::fromLatin1(l));
    };
  };
  auto kind = [](int code) {
    return [=](TfrmHBDB_CustomModify& d) {
      SelectComboItemByID(static_cast<TfrmHBDB_DOCUMENTS_TYPEOF_Modify&>(d).cbTYPEOF, code);
    };
  };
  auto supplier = [] { return std::unique_ptr<TfrmHBDB_CustomModify>(new TfrmHBDB_FURNIZORI_Modify()); };
  auto client = [] { return std::unique_ptr<TfrmHBDB_CustomModify>(new TfrmHBDB_CLIENTI_Modify()); };
  auto vat = [] { return std::unique_ptr<TfrmHBDB_CustomModify>(new TfrmHBDB_VAT_Modify()); };
  auto unit = [] { return std::unique_ptr<TfrmHBDB_CustomModify>(new TfrmHBDB_UM_Modify()); };
  auto kinds = [] { return std::unique_ptr<TfrmHBDB_CustomModify>(new TfrmHBDB_DOCUMENTS_TYPEOF_Modify()); };
  // Every refused case breaks one rule, and the texts must match exactly, including the small n in
  // the unit's "numele". Three blanks count as no name. For the percentage the limit lies at zero:
  // -1 is refused and 0 is saved.
  const std::vector<Case> cases = {
      {"supplier of blanks", supplier, edit("NAME", "   "), "Introduceti Numele!"},
      {"supplier", supplier, edit("NAME", "Agro Vest"), ""},
      {"client without name", client, edit("PHONE", "0744"), "Introduceti Numele!"},
      {"client", client, edit("NAME", "Lactate SRL"), ""},
      {"unit without name", unit, edit("OTHER_INFO", "x"), "Introduceti numele!"},
      {"unit", unit, edit("NAME", "Sac50"), ""},
      {"VAT without letter", vat, edit("VAT_PERCENT", "9"), "Selectati litera!"},
      {"VAT negative", vat, both(letter("D"), edit("VAT_PERCENT", "-1")),
       "procentul TVA trebuie sa fie o valoare pozitiva (sau zero)!"},
      {"VAT of zero", vat, both(letter("D"), edit("VAT_PERCENT", "0")), ""},
      {"kind without name", kinds, kind(32), "Introduceti Numele!"},
      {"kind without class", kinds, edit("NAME", "Consum Paie"), "Selectati tipul de document!"},
      {"kind", kinds, both(edit("NAME", "Consum Paie"), kind(32)), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The warnings are compared as a whole list, so those of the previous case have to go first.
    boxes.Clear();
    auto d = c.make();
    // With -1 the dialog starts a new record, and a successful save then gives it a positive
    // ResultID.
    d->Setup(-1);
    c.fill(*d);
    // The handler is called directly and the dialog is never run modally, so no timer is needed to
    // answer it.
    d->SaveClicked();
    if (c.warning.empty()) {
      EXPECT_EQ(d->result(), QDialog::Accepted);
      EXPECT_EQ(boxes.Of(TMessageKind::Warning), std::vector<std::string>{});
      EXPECT_GT(d->ResultID(), 0);
    } else {
      EXPECT_NE(d->result(), QDialog::Accepted);
      // Exactly one warning is expected: a refused save reports a single problem and stops.
      EXPECT_EQ(boxes.Of(TMessageKind::Warning), std::vector<std::string>{c.warning});
    }
  }
  // What the VAT and kind dialogs wrote besides the edits.
  EXPECT_EQ(World().Text("SELECT VAT_LETTER || ' ' || IS_DEFAULT FROM VAT_RATES WHERE VAT_PERCENT = 0 AND VAT_LETTER = 'D'"),
            "D 0");
  EXPECT_EQ(World().Text("SELECT TYPEOF FROM DOCUMENTS_TYPEOF WHERE NAME = 'Consum Paie'"), "32");
}

TEST_F(PartnerWindows, DocumentKindsShowTheirClassNames) {
  World().Sql("INSERT INTO DOCUMENTS_TYPEOF (ID, TYPEOF, NAME, IDUSER_CREATED) VALUES (60, 80, 'Energie', 1)");
  // Class 99 has no name of its own and must show as "None", whereas 80 in the row above gives
  // "Cost General".
  World().Sql("INSERT INTO DOCUMENTS_TYPEOF (ID, TYPEOF, NAME, IDUSER_CREATED) VALUES (61, 99, 'Altceva', 1)");
  Trigger("actManagementDocumentsTYPEOF");
  auto* w = static_cast<TfrmHBDB_MasterData*>(MainManagementWindows().frmHBDB_DOCUMENTS_TYPEOF.data());
  // Kinds 1 and 17 are not inserted here; they come with the database.
  for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
           {60, "Cost General"}, {61, "None"}, {1, "Intrare furnizor"}, {17, "Iesire consum"}}) {
    ASSERT_TRUE(w->qMain().Locate("ID", TVariant(id), 0)) << id;
    EXPECT_EQ(w->qMain().FieldByName("TYPEOF_STRING").AsString(), text) << id;
  }
  // Editing a kind shows its class in the list of fourteen.
  w->LocateDocument(60);
  // Queued before EditClicked, which does not return while its dialog is open. The timer fires
  // inside the dialog's own event loop, and the click on Cancel lets the call return.
  OnModal<TfrmHBDB_DOCUMENTS_TYPEOF_Modify>([](TfrmHBDB_DOCUMENTS_TYPEOF_Modify& d) {
    EXPECT_EQ(d.cbTYPEOF->count(), 14);
    EXPECT_EQ(d.cbTYPEOF->currentText(), "Cost General");
    SavePicture(d, "management_document_kind_dialog", {420, 220});
    d.buttons.btnCancel->click();
  });
  w->EditClicked();
}

TEST_F(PartnerWindows, ASupplierJustAddedStaysInViewDespiteTheFilter) {
  Trigger("actManagementFurnizori");
  auto* w = static_cast<TfrmHBDB_MasterData*>(MainManagementWindows().frmHBDB_FURNIZORI.data());
  w->frmFilterText->SetFILTER_TEXT("nimic asemanator");
  w->FilterClicked();
  // No supplier matches the filter text, and an empty list reports -1 as its record.
  EXPECT_EQ(w->RECORD_ID(), -1);
  OnModal<TfrmHBDB_FURNIZORI_Modify>([](TfrmHBDB_FURNIZORI_Modify& d) {
    EXPECT_EQ(d.windowTitle(), "Furnizor");
    EXPECT_EQ(d.focusWidget(), d.edNAME);
    // Typed without setting focus first, since the dialog opens with the name edit focused, as
    // just checked. The phone edit needs its focus set.
    QTest::keyClicks(d.edNAME, "Agro Sud");
    d.edPHONE->setFocus();
    QTest::keyClicks(d.edPHONE, "0722");
    SavePicture(d, "management_supplier_dialog", {460, 420});
    d.buttons.btnSave->click();
  });
  w->AddClicked();
  // Had the save failed, Text would return "(null)" and stoi would throw, which fails the test.
  const int id = std::stoi(World().Text("SELECT ID FROM SUPPLIERS WHERE NAME = 'Agro Sud'"));
  EXPECT_EQ(w->RECORD_ID(), id);
  // The filter still hides all other suppliers; the new one is the only row let through.
  EXPECT_EQ(w->qMain().RecordCount(), 1);
  // The details show the row.
  auto* phone = w->findChild<QLineEdit*>("dbPHONE");
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->text(), "0722");
}

TEST_F(PartnerWindows, UnitsFilteredByTextStayOrderedByName) {
  // Inserted out of alphabetical order, so a list in insertion order would not pass.
  for (const char* n : {"Zkg", "Akg", "Mkg"})
    World().Sql(std::string("INSERT INTO UNITS_OF_MEASURE (NAME, IDUSER_CREATED) VALUES ('") + n + "', 1)");
  Trigger("actManagementUM");
  auto* w = static_cast<TfrmHBDB_MasterData*>(MainManagementWindows().frmHBDB_UM.data());
  w->frmFilterText->SetFILTER_TEXT("KG");
  // Return in the filter edit applies the filter, with no call to FilterClicked.
  QTest::keyClick(w->frmFilterText->edFilter, Qt::Key_Return);
  std::vector<std::string> names;
  for (w->qMain().First(); !w->qMain().Eof(); w->qMain().Next()) names.push_back(w->qMain().FieldByName("NAME").AsString());
  // "KG" matches without regard to case, which also brings in "KGM" and "Kg" from the database.
  // The order is case-sensitive: "KGM" precedes "Kg" because capital G sorts before small g.
  EXPECT_EQ(names, (std::vector<std::string>{"Akg", "KGM", "Kg", "Mkg", "Zkg"}));
}

}  // namespace
}  // namespace bovaris
