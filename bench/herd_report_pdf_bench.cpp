// The top-lactations report of a generated herd (5,000 animals, ten years of
// events; every lactation at day 100) laid out by the report engine and
// written to PDF, against the engine's own page list of the same report
// (same texts, positions and fonts) drawn by a bare QPainter loop on a
// QPdfWriter.
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <cstdlib>
#include "db/fresh_farm_db.h"
#include <string>

#include "bench/bench_support.h"
#include "bench/herd_bench_support.h"
#include "bench/herd_generator.h"
#include "core/database/ib_obj_components.h"
#include "desktop/reports/report_engine.h"
#include "desktop/reports/top_lactations.h"

namespace bovaris::bench {
namespace {

// The page list drawn element by element with plain calls.
void DrawBare(const TPageList& aList, const std::string& aFile) {
  QPdfWriter writer(QString::fromStdString(aFile));
  writer.setResolution(600);
  // Page size and margins are set before the painter opens, so the first page already has them.
  writer.setPageSize(QPageSize(QSizeF(aList.widthMM, aList.heightMM), QPageSize::Millimeter));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  // Declared after the writer, so it is destroyed first and finishes the document while the writer
  // still exists.
  QPainter p(&writer);
  // Element rectangles are in millimetres. At 600 dots per inch one millimetre is 23.62 dots, so
  // 210 mm become about 4961; the 600 has to equal the resolution set above.
  const double s = 600 / 25.4;
  for (int page = 0; page < aList.Count(); ++page) {
    // The painter already stands on the first page, so a new one is started from the second on.
    if (page > 0) writer.newPage();
    for (const TPageElement& e : aList.pages[page].elements) {
      const QRectF r(e.rect.x() * s, e.rect.y() * s, e.rect.width() * s, e.rect.height() * s);
      if (e.kind == TItemKind::Frame) {
        p.drawRect(r);
      } else if (e.kind == TItemKind::HLine) {
        p.drawLine(r.topLeft(), r.topRight());
      } else if (e.kind == TItemKind::VLine) {
        p.drawLine(r.topLeft(), r.bottomLeft());
      } else {
        QFont f("Liberation Sans");
        f.setPointSizeF(e.font.size);
        f.setBold(e.font.bold);
        f.setItalic(e.font.italic);
        p.setFont(f);
        const int align = e.align == TTextAlign::Left ? Qt::AlignLeft : e.align == TTextAlign::Right ? Qt::AlignRight
                                                                                                    : Qt::AlignHCenter;
        // Line i starts i line heights below the top: at 5 mm per line the third begins 10 mm, or
        // 236 dots, lower. Text taller than its line is not cut.
        for (size_t i = 0; i < e.lines.size(); ++i)
          p.drawText(QRectF(r.x(), r.y() + i * e.lineHeight * s, r.width(), e.lineHeight * s),
                     align | Qt::AlignTop | Qt::TextDontClip, QString::fromStdString(e.lines[i]));
      }
    }
  }
}

}  // namespace
}  // namespace bovaris::bench

int main(int argc, char** argv) {
  using namespace bovaris;
  using namespace bovaris::bench;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt picks its platform plugin here, so the variable has to be set before; offscreen needs no
  // display.
  QApplication app(argc, argv);
  THerdBenchModule bench("herd_report_pdf_bench");
  GenerateHerd(bench.Module().dbSource(), THerdGeneratorOptions{});
  {
    TIB_Transaction tr(&bench.Module().dbSource());
    TIB_Query q;
    q.SetIB_Connection(&bench.Module().dbSource());
    q.SetIB_Transaction(&tr);
    // Derives the partial totals from CANTITATE in proportions that agree: 20 gives 600 of milk,
    // 18 of protein and 24 of fat, which are the 3 and 4 percent stored beside them. A missing
    // quantity counts as 0.
    q.SQL().SetText(
        "UPDATE LACTATIEDETAILS LD SET DAYSELAPSEDPARTIAL = (SELECT LD.DATAEVENIMENT - L.DATALACTATIE FROM LACTATIE L "
        "WHERE L.ID = LD.IDLACTATIE), CANTITATELAPTEPARTIAL = COALESCE(LD.CANTITATE, 0) * 30, "
        "CANTITATEPROTEINEPARTIAL = COALESCE(LD.CANTITATE, 0) * 0.9, CANTITATEGRASIMEPARTIAL = "
        "COALESCE(LD.CANTITATE, 0) * 1.2, PROCENTPROTEINEMEDIU = 3, PROCENTGRASIMEMEDIU = 4");
    tr.StartTransaction();
    q.ExecSQL();
    tr.Commit();
  }
  TTopLactatiiModel model;
  model.Setup(&bench.Module().ibtrRead());
  model.lists.ownerIndex = 0;
  TRaportTopLactatii report;
  report.internalCustomData = model.Compute();
  report.Setup();
  const TPageList list = report.Prepare();
  std::printf("report: %d pages\n", list.Count());
  const testing::TempDir out("report_pdf_bench");
  const std::string folder = out.Path();
  // The bare way draws the list prepared once above, while the other calls Prepare again in each
  // round, so its time includes the layout.
  const TInterleaved r = RunInterleaved(
      1, 7, [&] { DrawBare(list, folder + "/bare.pdf"); },
      [&] { WriteReportPdf(report.Prepare(), folder + "/ours.pdf", report.ReportTitle); });
  return PrintInterleaved("herd_report_pdf_top_lactatii", r);
}
