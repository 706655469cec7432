// Receipts and production entries: the receipt line's check boxes and
// checks, the milk production commands, the e-invoice PDF, the text filter.
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "desktop/management/tests/documents/document_test_support.h"

namespace bovaris {
namespace {

using mgtest::Choose;
using mgtest::kFeed;
using mgtest::OnModal;
using mgtest::SavePicture;
using mgtest::TypeInto;
using mgtest::World;
using testing::TMessageKind;
using TItem = TfrmHBDB_INTRARI_RECEPTIE_FURNIZORI_ITEMS_Modify;

// Covers what is particular to entries: the receipt line dialog, the milk production command and
// the PDF of an e-invoice. Dialog tests register their answers before the command that opens the
// dialog, then compare the newest line in the database with values worked out by hand. The PDF
// test builds one receipt for each outcome and reads the warnings in the order in which the
// receipts were tried.
class EntryDocuments : public mgtest::DocumentGui {};

// Returns the line with the highest id, so after each added line the test sees that line and not
// an earlier one. IS_FREE goes through COALESCE because a null would turn the whole joined text
// into null; a missing value shows as -1 and differs from a plain 0.
std::string LineRow(int aReceipt) {
  return World().Text(
      "SELECT QTY_SCRIPTIC || ' ' || QTY_FAPTIC || ' ' || ACQ_PRICE_NO_VAT || ' ' || COALESCE(IS_FREE, -1) || ' ' ||"
      " ACQ_TOTAL_VALUE_NO_VAT || ' ' || SALE_TOTAL_VALUE_WITH_VAT FROM MANAGEMENT_INTRARI_ITEMS WHERE IDINTRARE = " +
      std::to_string(aReceipt) + " ORDER BY ID DESC ROWS 1");
}

TEST_F(EntryDocuments, ReceiptLineDialog) {
  const int id = Receipt(5101, "2024-03-01", {});
  auto& w = Receipts();
  w.LocateDocument(id);

  // Without a product the dialog says so itself, before the database would.
  OnModal<TItem>([this](TItem& d) {
    EXPECT_EQ(d.windowTitle(), "Receptie Produs");
    // The physical quantity and the VAT choice stay hidden until their check boxes ask for them.
    EXPECT_FALSE(d.edQTY_FAPTIC->isVisibleTo(&d));
    EXPECT_FALSE(d.frmBovarisSelectVAT->isVisibleTo(&d));
    TypeInto(d.edQTY_SCRIPTIC, "7");
    TypeInto(d.edACQ_PRICE_NO_VAT, "2");
    d.buttons.btnSave->click();
    EXPECT_EQ(boxes.Of(TMessageKind::Warning), std::vector<std::string>{"Selectati produsul!"});
    EXPECT_TRUE(d.isVisible());
    // With it, the physical quantity copies the document's.
    Choose(d.frmBovarisSelectPRODUCT, "Furaj");
    SavePicture(d, "management_receipt_line_dialog", {520, 420});
    d.buttons.btnSave->click();
  });
  w.AddItemClicked();
  // 7 x 2 gives 14 as acquisition value, and 7 x 2.42 gives 16.94 as sale value with VAT.
  EXPECT_EQ(LineRow(id), "7.000 7.000 2.00000 0 14.00000 16.94");

  // A difference declared: a physical quantity of 0 is accepted.
  OnModal<TItem>([](TItem& d) {
    Choose(d.frmBovarisSelectPRODUCT, "Furaj");
    // Clicked before the quantities are typed, because it is what brings up the edit for the
    // physical one.
    d.ckDIFF->click();
    EXPECT_TRUE(d.edQTY_FAPTIC->isVisibleTo(&d));
    TypeInto(d.edQTY_SCRIPTIC, "5");
    TypeInto(d.edQTY_FAPTIC, "0");
    TypeInto(d.edACQ_PRICE_NO_VAT, "3");
    d.buttons.btnSave->click();
  });
  w.AddItemClicked();
  // Both totals follow the physical quantity: 0 x 3 gives 0 although the supplier's document says
  // 5.
  EXPECT_EQ(LineRow(id), "5.000 0.000 3.00000 0 0.00000 0.00");

  // A free line: its price goes to 0 and is not asked for.
  boxes.Clear();
  OnModal<TItem>([](TItem& d) {
    Choose(d.frmBovarisSelectPRODUCT, "Furaj");
    TypeInto(d.edQTY_SCRIPTIC, "2");
    // A price is typed first to show that ticking the free box discards it. The stored price is 0
    // and not 9.
    TypeInto(d.edACQ_PRICE_NO_VAT, "9");
    d.ckIS_FREE->click();
    EXPECT_FALSE(d.edACQ_PRICE_NO_VAT->isEnabled());
    d.buttons.btnSave->click();
  });
  w.AddItemClicked();
  EXPECT_TRUE(boxes.Of(TMessageKind::Warning).empty());
  // Only the acquisition side becomes zero. The goods keep their sale value, 2 x 2.42 = 4.84.
  EXPECT_EQ(LineRow(id), "2.000 2.000 0.00000 1 0.00000 4.84");

  // The checks in their order.
  struct Check {
    const char *qty, *price;
    std::string warning;
  };
  // Each case has one bad field and a valid other one, so exactly one warning is expected. The
  // free line above had no price either and passed, so the price check depends on the free box.
  for (const Check& c : {Check{"0", "2", "cantitatea document trebuie sa fie o valoare pozitiva!"},
                         Check{"3", "0", "pretul de achizitie trebuie sa fie o valoare pozitiva!"}}) {
    boxes.Clear();
    OnModal<TItem>([&c](TItem& d) {
      Choose(d.frmBovarisSelectPRODUCT, "Furaj");
      TypeInto(d.edQTY_SCRIPTIC, c.qty);
      TypeInto(d.edACQ_PRICE_NO_VAT, c.price);
      d.buttons.btnSave->click();
      EXPECT_TRUE(d.isVisible());
      // The refused dialog has to be cancelled, or AddItemClicked would never return.
      d.buttons.btnCancel->click();
    });
    w.AddItemClicked();
    EXPECT_EQ(boxes.Of(TMessageKind::Warning), std::vector<std::string>{c.warning});
  }
}

// Quantities are kept with three decimals: a stored difference of 0.001 is
// no difference for the dialog, 0.002 is one.
TEST_F(EntryDocuments, AnExistingLineShowsItsDifference) {
  // Two equal lines, with the ids 51020 and 51021 derived from the receipt's id.
  const int id = Receipt(5102, "2024-03-01", {{kFeed, 10, 2}, {kFeed, 10, 2}});
  World().Sql("UPDATE MANAGEMENT_INTRARI_ITEMS SET QTY_FAPTIC = 10.001 WHERE ID = 51020");
  // This line differs in all three respects at once: quantity, acquisition VAT 2 against sale VAT
  // 1, and the free mark. That is why a single flag can serve for the three check boxes and the
  // VAT choice in the loop below.
  World().Sql("UPDATE MANAGEMENT_INTRARI_ITEMS SET QTY_FAPTIC = 10.002, ACQ_IDVAT = 2, IS_FREE = 1 WHERE ID = 51021");
  for (const auto& [line, diff] : std::vector<std::pair<int, bool>>{{51020, false}, {51021, true}}) {
    TItem d;
    d.SetupMaster(line, id);
    EXPECT_EQ(d.ckDIFF->isChecked(), diff) << line;
    EXPECT_EQ(d.ckCOTA_ACQ->isChecked(), diff) << line;
    EXPECT_EQ(d.ckIS_FREE->isChecked(), diff) << line;
    EXPECT_EQ(d.frmBovarisSelectVAT->isVisibleTo(&d), diff) << line;
  }
}

TEST_F(EntryDocuments, MilkProductionOfYesterdayOnTheFirstOfMarch) {
  auto& w = Production();
  OnModal<TfrmHBDB_InputLapte_QTY>([](TfrmHBDB_InputLapte_QTY& d) {
    EXPECT_EQ(d.windowTitle(), "Cantitate Lapte");
    SavePicture(d, "management_milk_quantity_dialog", {300, 140});
    d.edQTY_FAPTIC->setValue(310.5);
    d.buttons.btnSave->click();
  });
  // One day before 1 March 2024 is 29 February in a leap year, so going back a day crosses the end
  // of the month correctly.
  w.AddProductieLapte(-1, EncodeDate(2024, 3, 1));
  EXPECT_EQ(boxes.Of(TMessageKind::Info), std::vector<std::string>{"Operatie realizata cu succes."});
  const int id = w.RECORD_ID();
  ASSERT_GT(id, 0);
  // The new entry becomes the included row and stays listed even when the date filter would leave
  // it out.
  EXPECT_EQ(w.INCLUDED_ID, id);
  EXPECT_EQ(World().Text("SELECT INT_DOC_DATE || ' ' || TYPEOF FROM MANAGEMENT_INTRARI WHERE ID = " + std::to_string(id)),
            "2024-02-29 4");
  EXPECT_EQ(World().Text("SELECT IDPRODUCT || ' ' || QTY_FAPTIC || ' ' || ACQ_PRICE_NO_VAT FROM MANAGEMENT_INTRARI_ITEMS"
                         " WHERE IDINTRARE = " + std::to_string(id)),
            "2 310.500 1.00000");
  SavePicture(w, "management_production_window");
}

// Both options are read before the quantity is asked for, so the user does not type a figure that
// cannot be saved.
TEST_F(EntryDocuments, MissingMilkOptionsAreSaidBeforeAnyDialog) {
  auto& w = Production();
  SetOption(300, "0");
  WithoutDialog([&] { w.AddProductieLapte(0, EncodeDate(2024, 3, 1)); });
  // The product is put back to 2 so that the second call passes the first check and reaches the
  // one for the price, option 301.
  SetOption(300, "2");
  SetOption(301, "0");
  WithoutDialog([&] { w.AddProductieLapte(0, EncodeDate(2024, 3, 1)); });
  EXPECT_EQ(boxes.Of(TMessageKind::Error),
            (std::vector<std::string>{
                "Nu aveti definit corect produsul \"productie lapte\" in optiunile programului de management!",
                "Nu aveti definit corect pretul implicit pentru produsul \"productie lapte\" in optiunile programului "
                "de management!"}));
  // Counts the production entries in the whole table, so it also relies on none being left by
  // another test.
  EXPECT_EQ(World().Text("SELECT COUNT(*) FROM MANAGEMENT_INTRARI WHERE TYPEOF = 4"), "0");
}

TEST_F(EntryDocuments, TheReceiptsEInvoicePdf) {
  const int plain = Receipt(5103, "2024-03-02", {{kFeed, 1, 1}});
  const int waiting = Receipt(5104, "2024-03-02", {{kFeed, 1, 1}});
  const int ready = Receipt(5105, "2024-03-02", {{kFeed, 1, 1}});
  const int lost = Receipt(5106, "2024-03-02", {{kFeed, 1, 1}});
  // The first receipt is missing here on purpose, as it has no link to an e-invoice. The last one
  // names a file that is never written to the server's folder.
  const std::vector<std::tuple<int, int, const char*, const char*>> links = {
      {1, waiting, "4400123", ""}, {2, ready, "4400124", "factura_4400124.pdf"}, {3, lost, "4400125", "lipsa.pdf"}};
  for (const auto& [adi, receipt, index, pdf] : links) {
    World().Sql("INSERT INTO ANAF_DOCUMENTS_INBOUND (ID, DATAEVENT_INBOUND, INDEX_ANAF, DOCUMENT_PDF, IDSUPPLIER)"
                " VALUES (?, CURRENT_TIMESTAMP, ?, ?, 900)",
                {TVariant(adi), TVariant(std::string(index)), TVariant(std::string(pdf))});
    // The link table ties a receipt to its e-invoice. The same number serves as id of the
    // e-invoice and of the link, which works because each belongs to one receipt only.
    World().Sql("INSERT INTO MANAGEMENT_INTRARI_ANAF (ID, IDINTRARE, IDADI) VALUES (?, ?, ?)",
                {TVariant(adi), TVariant(receipt), TVariant(adi)});
  }
  const std::string files = World().dir.File("server_files");
  std::filesystem::create_directories(files);
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // server is asked for it.
  std::ofstream(files + "/factura_4400124.pdf") << "%PDF-1.4\n%%EOF\n";
  World().farm->Management().SetFilesFolder(files);

  auto& w = Receipts();
  QAction* pdf = w.MainMenuAction("Vezi PDF ANAF");
  ASSERT_NE(pdf, nullptr);
  // The order of the ids fixes the order of the warnings below. The receipt with a usable file is
  // left for later because it opens a window instead.
  for (int id : {plain, waiting, lost}) {
    w.LocateDocument(id);
    pdf->trigger();
  }
  EXPECT_EQ(boxes.Of(TMessageKind::Warning),
            (std::vector<std::string>{"Acest document nu provine din sistemul ANAF!",
                                      "Acest document provine din sistemul ANAF dar nu are inca PDF-ul extras!\r\n"
                                      "Va rugam incercati din nou mai tarziu.",
                                      "Fisierul nu a putut fi adus pentru vizualizare!"}));
  w.LocateDocument(ready);
  pdf->trigger();
  auto* view = qobject_cast<TfrmHBDB_PDF_VIEW*>(TMG_Helper::LastPDFView.data());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->windowTitle(), "Vizualizare PDF");
  // Only the file name is compared, since the window shows a local copy whose folder is not known
  // in advance.
  EXPECT_EQ(std::filesystem::path(view->LocalPath()).filename(), "factura_4400124.pdf");
  EXPECT_TRUE(std::filesystem::exists(view->LocalPath()));
  view->close();

  // The e-invoice's index and the internal number both find the receipt.
  World().Sql("UPDATE MANAGEMENT_INTRARI SET INT_DOC_NUMBER = 'NIR-77' WHERE ID = 5105");
  // The stored number is NIR-77, so the second text also shows that the search ignores case.
  for (const char* text : {"4400124", "nir-77"}) {
    // LocateDocument left this receipt as the included row, which is listed whatever the filter
    // says. Without the reset, finding it would prove nothing about the text search.
    w.INCLUDED_ID = -1;
    w.frmFilterDate->SetEVENT_BEGIN(EncodeDate(2024, 1, 1));
    w.frmFilterText->SetFILTER_TEXT(text);
    w.FilterClicked();
    EXPECT_EQ(w.qMain().RecordCount(), 1) << text;
    EXPECT_EQ(w.RECORD_ID(), ready) << text;
    EXPECT_EQ(w.qMain().FieldByName("FULL_EXT_INFO").AsString(), "Factura F5105") << text;
  }
}

}  // namespace
}  // namespace bovaris
