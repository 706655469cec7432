// "Import/Export" of the medicines, afflictions and treatments windows: the
// chooser's export writes the whole table as XML and sends it through the
// program's FTP window to the backup FTP server of the options.
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "desktop/herd_data/module/terminal_info.h"
#include "desktop/registers/nomenclatures/tests/registers_test_support.h"
#include "desktop/shell/ftp/data_exchange.h"
#include "desktop/shell/ftp/ftp_upload.h"
#include "desktop/shell/tests/ftp_upload_test_servers.h"

namespace bovaris::testing {
namespace {

class NomenclatureXmlExport : public RegistersFixture {
 protected:
  void SetUp() override {
    RegistersFixture::SetUp();
    fSavedTerminal = ProcessTerminalInfo();
    ProcessTerminalInfo().OA_USERNAME = "T9";
    shell->options.byTag[kTagBackupFTPServer] = "127.0.0.1";
    shell->options.byTag[kTagBackupFTPUser] = "bovaris";
    shell->options.byTag[kTagBackupFTPPass] = "ftp-secret";
    shell->options.byTag[kTagBackupFTPLocatie] = "Nomenclatoare";
  }
  void TearDown() override {
    ProcessTerminalInfo() = fSavedTerminal;
    RegistersFixture::TearDown();
  }
  // The chooser answered: aExport picks "Export catre Server Web".
  TDialogScript Choose(bool aExport, std::string aShot = {}) {
    return [aExport, aShot](QDialog& aDialog) {
      auto& chooser = dynamic_cast<TfrmImportExportXML&>(aDialog);
      // Only the export can be chosen.
      EXPECT_TRUE(chooser.rbExportWeb()->isEnabled());
      EXPECT_FALSE(chooser.rbImportXML_Local()->isEnabled());
      EXPECT_FALSE(chooser.rbImportWeb()->isEnabled());
      EXPECT_FALSE(chooser.rbImportDataSnap()->isEnabled());
      if (aExport) chooser.rbExportWeb()->click();
      if (!aShot.empty()) SaveScreenshot(&aDialog, aShot);
      chooser.btnOkClick();
      return chooser.result();
    };
  }
  TTerminalInfo fSavedTerminal;
};

TEST_F(NomenclatureXmlExport, TheWindowsButtonSendsTheTableToTheFtpServer) {
  TempDir work("xml_export_window");
  TFtpTestServer server(work.Path(), TFtpTestMode::Plain);
  shell->options.byTag[kTagBackupFTPPort] = std::to_string(server.Port());
  Exec("INSERT INTO AFECTIUNI (ID, DENUMIRE, COD, IDGLOBAL) VALUES (9701, 'Mamita Ș', 'M1', 'AX9701')");
  Exec("INSERT INTO TRATAMENTE (ID, DENUMIRE, COD, IDGLOBAL) VALUES (9702, 'Spalare', 'S1', 'TX9702')");
  Exec("INSERT INTO MEDICAMENTE (ID, DENUMIRE, COD, IDGLOBAL) VALUES (9703, 'Penicilina', 'P1', 'MX9703')");
  struct Case {
    const char* action;
    const char* file;
    const char* row;
  };
  for (const Case& c : {Case{"actAfectiuni", "A_EXP_T9.XML", "<DENUMIRE>Mamita Ș</DENUMIRE>"},
                        Case{"actTratamente", "T_EXP_T9.XML", "<DENUMIRE>Spalare</DENUMIRE>"},
                        Case{"actMedicamente", "M_EXP_T9.XML", "<DENUMIRE>Penicilina</DENUMIRE>"}}) {
    SCOPED_TRACE(c.action);
    shell->messages.Clear();
    auto* window = OpenByAction<TfrmNomenclature>(c.action);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->bbtnImportExport, nullptr);
    scripts.push_back(Choose(true, std::string("xml_export_chooser_") + c.action));
    window->bbtnImportExport->click();
    EXPECT_EQ(Texts(TMessageKind::Info), std::vector<std::string>{"Operatie incheiata cu succes!"});
    EXPECT_TRUE(Texts(TMessageKind::Error).empty());
    const std::string sent = ReadWholeFile(server.Root() + "/Nomenclatoare/" + c.file);
    EXPECT_NE(sent.find(c.row), std::string::npos) << sent;
    EXPECT_NE(sent.find("<ID>T9</ID>"), std::string::npos) << sent;
    EXPECT_EQ(sent, ReadWholeFile(FTPMaster().Core().WritingPathExport + c.file));
  }
  // OK without a choice sends nothing.
  std::filesystem::remove(server.Root() + "/Nomenclatoare/A_EXP_T9.XML");
  shell->messages.Clear();
  auto* afectiuni = OpenByAction<TfrmNomenclature>("actAfectiuni");
  scripts.push_back(Choose(false));
  afectiuni->bbtnImportExport->click();
  EXPECT_TRUE(shell->messages.Boxes().empty());
  EXPECT_FALSE(std::filesystem::exists(server.Root() + "/Nomenclatoare/A_EXP_T9.XML"));
}

// A server that cannot be reached: the export's error reaches the general
// error handler and the window stays.
TEST_F(NomenclatureXmlExport, AnUnreachableServerIsShownAsTheExportsError) {
  shell->options.byTag[kTagBackupFTPPort] = "1";
  Exec("INSERT INTO TRATAMENTE (ID, DENUMIRE, COD, IDGLOBAL) VALUES (9712, 'Dezinfectare', 'D1', 'TX9712')");
  auto* window = OpenByAction<TfrmNomenclature>("actTratamente");
  ASSERT_NE(window, nullptr);
  scripts.push_back(Choose(true));
  // As a click arrives: through the event loop, where the general error handler is.
  ClickThroughEventLoop(window->bbtnImportExport);
  const auto errors = Texts(TMessageKind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Eroare interna a functiei DoExportTratamente!\r\n", 0), 0u) << errors[0];
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace bovaris::testing
