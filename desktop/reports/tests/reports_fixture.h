// A farm database, the shell doubles and the report environment for the
// report tests, with a small fixture herd written in SQL.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>

#include <string>

#include "core/text/types.h"
#include "desktop/herd_data/tests/herd_fixture.h"
#include "desktop/reports/report_environment.h"
#include "desktop/reports/report_form.h"
#include "desktop/reports/tests/report_test_support.h"
#include "desktop/shell/framework/general_error_handler.h"
#include "desktop/widgets/tests/widgets_test_support.h"
#include "desktop/shell/startup/program_settings.h"

namespace bovaris::testing {

class ReportsFixture : public HerdDataFixture {
 protected:
  void SetUp() override {
    EnsureApplication();
    InstallGeneralErrorHandler();
    // What the program sets at start: its formats and Qt's texts in Romanian.
    ApplyProgramSettings("RO");
    // Window placement and kept window values go to the test's folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(out.Path() + "/settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(out.Path() + "/settings"));
    ASSERT_NO_FATAL_FAILURE(SetUpModule(NewDatabase()));
    shell->messages.Clear();
    TReportEnvironment& env = ReportEnvironment();
    env.programText = [] { return std::string("Bovaris 8 - versiune program 8.0.0.1"); };
    env.userName = [] { return std::string("Ion Pop"); };
    env.idOperator = [this] { return operatorId; };
    env.idUser = [] { return -1; };
    env.writingPathPDF = [this] { return out.Path() + "/"; };
    env.now = [this] { return now; };
    env.isSyncronize = [this] { return syncronize; };
    env.useAfectiuniTratamenteDetaliat = [] { return true; };
    env.useBuletinMontaA5 = [] { return false; };
    env.data = [this] { return module.get(); };
  }
  void TearDown() override {
    ResetReportEnvironment();
    HerdDataFixture::TearDown();
  }

  std::string N(int aValue) { return std::to_string(aValue); }
  std::string D(TDateTime aDay) {
    const TDateTimeParts p = DecodeDateTime(aDay);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
  }
  void Owner(int aID, const std::string& aName, const std::string& aCode, int aCheck = 1) {
    Exec("INSERT INTO PROPRIETARI (ID, DENUMIRE, CODEXPLOATATIE, ISCHECKRAPORT) VALUES (" + N(aID) + ", '" + aName +
         "', '" + aCode + "', " + N(aCheck) + ")");
  }
  void Animal(int aID, int aOwner, int aTypeOf, const std::string& aExtraCols = "", const std::string& aExtraVals = "") {
    const std::string s = N(aID);
    Exec("INSERT INTO ANIMALE (ID, IDPROPRIETAR, TYPEOF, NUME, COD_ANIMAL, MATRICOL, NUMAR, DATANASTERII, IDGLOBAL" +
         aExtraCols + ") VALUES (" + s + ", " + N(aOwner) + ", " + N(aTypeOf) + ", 'Nume" + s + "', 'RO" + s +
         "', 'M" + s + "', 'F" + s + "', DATE '2020-01-01', 'g" + s + "'" + aExtraVals + ")");
  }
  // A heat aDaysAgo days before now: an insemination falls due 19 days after it.
  void Heat(int aAnimal, int aDaysAgo) {
    Exec("INSERT INTO CALDURI (ID, IDANIMAL, IDOPERATOR, DATACALDURII) VALUES (0, " + N(aAnimal) + ", 1, DATE '" +
         D(now - aDaysAgo) + "')");
  }
  std::string OutFile(const std::string& aName) { return out.File(aName); }

  TempDir out{"reports_out"};
  TDateTime now = EncodeDateTime(2024, 3, 4, 10, 0, 0);
  int operatorId = 1;
  bool syncronize = false;
};

// All the texts of a page list, one per line.
inline std::string PagesText(const TPageList& aList) {
  std::string t;
  for (int p = 0; p < aList.Count(); ++p)
    for (const std::string& s : aList.Texts(p)) t += s + "\n";
  return t;
}

// Every line of every text stays inside its column (nothing prints over the next one).
inline void ExpectTextsFitTheirColumns(const TPageList& aList) {
  for (int p = 0; p < aList.Count(); ++p)
    for (const TPageElement& e : aList.pages[p].elements) {
      if (e.kind != TItemKind::Text || e.pageTokens) continue;
      for (const std::string& line : e.lines) {
        EXPECT_LE(TextWidthMM(e.font, line), e.rect.width() + 0.05) << "page " << p + 1 << ": " << line;
      }
    }
}

// The lines of the first text element of the pages whose lines, joined by
// blanks, hold aPart ("" when none does).
inline std::string ElementHolding(const TPageList& aList, const std::string& aPart) {
  for (const TReportPage& page : aList.pages)
    for (const TPageElement& e : page.elements) {
      std::string joined;
      for (const std::string& line : e.lines) joined += (joined.empty() ? "" : " ") + line;
      if (joined.find(aPart) != std::string::npos) return joined;
    }
  return "";
}

inline bool Has(const std::string& aText, const std::string& aPart) { return aText.find(aPart) != std::string::npos; }

// The words of the pdftotext line holding aPart, blanks collapsed ("" when none).
inline std::string LineWords(const std::string& aText, const std::string& aPart) {
  const auto p = aText.find(aPart);
  if (p == std::string::npos) return "";
  const auto b = aText.rfind('\n', p);
  const size_t from = b == std::string::npos ? 0 : b + 1;
  const auto e = aText.find('\n', p);
  const std::string line = aText.substr(from, e == std::string::npos ? std::string::npos : e - from);
  std::string out;
  bool blank = false;
  for (char c : line) {
    if (c == ' ') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// The text of the form's PDF (its first page kept as a picture), checked to
// have nothing cut short and to come out the same, pages included, at a
// second preparation.
inline std::string FormPdfText(TfrmRaportBovarisMaster& aForm, const std::string& aFile, const std::string& aName) {
  EXPECT_EQ(PagesText(aForm.Prepare()).find("\u2026"), std::string::npos) << PagesText(aForm.Prepare());
  EXPECT_TRUE(aForm.ExportRaportToPDF(aFile));
  SavePdfFirstPage(aFile, aName);
  const int pages = PdfPageCount(aFile);
  const std::string text = PdfText(aFile);
  EXPECT_TRUE(aForm.ExportRaportToPDF(aFile));
  EXPECT_EQ(PdfPageCount(aFile), pages);
  EXPECT_EQ(PdfText(aFile), text) << "a second preparation prints the same";
  return text;
}

}  // namespace bovaris::testing
