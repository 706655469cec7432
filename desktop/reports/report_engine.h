// The banded report engine: a report is a set of bands (page header, title,
// group headers and footers, detail, summary, page footer, child bands) whose
// items read the current row when the report is laid out. Prepare() lays the
// whole report out once into a page list; the same list is then drawn by
// QPainter on a PDF writer, a printer or a preview image, so every device
// shows the same pages and the page count is known before page 1 is drawn.
// Geometry is in millimetres; text is measured once at a fixed resolution
// with hinting off, so line breaks do not depend on the device.
#pragma once

#include <QFont>
#include <QRectF>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPrinter;
class QImage;

namespace bovaris {

enum class TPaperSize { A4, A5 };
enum class TOrientation { Portrait, Landscape };
enum class TTextAlign { Left, Center, Right };

struct TReportFont {
  std::string family = "Tahoma";
  double size = 8;  // points
  bool bold = false;
  bool italic = false;
};

enum class TItemKind { Text, Frame, HLine, VLine };

// One element of a band. Positions are millimetres from the band's top left.
struct TBandItem {
  TItemKind kind = TItemKind::Text;
  std::string name;
  double left = 0, top = 0, width = 0, height = 0;
  std::string text;                    // caption, used when value is empty
  std::function<std::string()> value;  // read when the band is laid out
  TReportFont font;
  TTextAlign align = TTextAlign::Left;
  bool wordWrap = false;  // a memo: breaks into lines, the band stretches
  double lineWidth = 0.25;
  // "%P" and "%N" in the text become the page number and the page count
  // when the page is drawn.
  bool pageTokens = false;
  // Asked when the band is laid out; the item is left out when false.
  std::function<bool()> visible;
};

enum class TBandKind { PageHeader, Title, GroupHeader, Detail, GroupFooter, Summary, PageFooter, Child };

class TReportBand {
 public:
  TReportBand(TBandKind aKind, std::string aName, double aHeight)
      : kind(aKind), name(std::move(aName)), height(aHeight) {}
  TBandKind kind;
  std::string name;
  double height;  // millimetres
  bool frame = false;
  std::vector<TBandItem> items;
  // The band's own print decision, asked each time the band is offered.
  std::function<bool()> beforePrint;
  // Printed after this band, each deciding for itself, also when this band
  // was suppressed.
  std::vector<TReportBand*> children;

  TBandItem& AddLabel(const std::string& aName, double aLeft, double aTop, double aWidth, double aHeight,
                      const std::string& aText, TReportFont aFont = {}, TTextAlign aAlign = TTextAlign::Left);
  TBandItem& AddField(const std::string& aName, double aLeft, double aTop, double aWidth, double aHeight,
                      std::function<std::string()> aValue, TReportFont aFont = {},
                      TTextAlign aAlign = TTextAlign::Left);
  TBandItem& AddMemo(const std::string& aName, double aLeft, double aTop, double aWidth, double aHeight,
                     std::function<std::string()> aValue, TReportFont aFont = {});
  void AddRule(double aLeft, double aTop, double aWidth);
  void AddVRule(double aLeft, double aTop, double aHeight);
  void AddFrame(double aLeft, double aTop, double aWidth, double aHeight);
  TBandItem* Find(const std::string& aName);
};

// What ends up on a page: text lines, frames and rules, in page millimetres.
struct TPageElement {
  TItemKind kind = TItemKind::Text;
  QRectF rect;
  std::vector<std::string> lines;
  double lineHeight = 0;
  TReportFont font;
  TTextAlign align = TTextAlign::Left;
  double lineWidth = 0.25;
  bool pageTokens = false;
};

struct TReportPage {
  std::vector<TPageElement> elements;
};

struct TPageList {
  double widthMM = 210, heightMM = 297;
  std::vector<TReportPage> pages;
  int Count() const { return static_cast<int>(pages.size()); }
  // Every text of the pages, page tokens resolved, one line each.
  std::vector<std::string> Texts(int aPage) const;
};

// The Liberation face standing in for a family name ("Tahoma", "Arial").
QFont ReportQFont(const TReportFont& aFont);
// Text width and line height in millimetres at the fixed measuring resolution.
double TextWidthMM(const TReportFont& aFont, const std::string& aText);
double LineHeightMM(const TReportFont& aFont);
// The text, cut and ended with "…" when it is wider than aWidthMM.
std::string FitText(const TReportFont& aFont, const std::string& aText, double aWidthMM);
// Greedy word wrap into lines no wider than aWidthMM.
std::vector<std::string> WrapText(const TReportFont& aFont, const std::string& aText, double aWidthMM);

class TBandReport {
 public:
  TBandReport();
  TPaperSize paper = TPaperSize::A4;
  TOrientation orientation = TOrientation::Portrait;
  double margin = 10;  // millimetres on every side
  bool printIfEmpty = true;

  TReportBand* pageHeader = nullptr;
  TReportBand* title = nullptr;
  TReportBand* detail = nullptr;
  TReportBand* summary = nullptr;
  TReportBand* pageFooter = nullptr;
  struct TGroup {
    TReportBand* header = nullptr;
    TReportBand* footer = nullptr;
    std::function<std::string()> expression;
  };
  std::vector<TGroup> groups;

  // The data: the number of rows and how to make a row current.
  std::function<int()> rowCount;
  std::function<void(int)> setRow;
  // Runs at the start of every preparation.
  std::function<void()> beforePrepare;
  // Called after each row is laid out, with the rows done and the row count.
  std::function<void(int, int)> onRow;

  TReportBand* AddBand(TBandKind aKind, const std::string& aName, double aHeight);
  TReportBand* AddChild(TReportBand* aParent, const std::string& aName, double aHeight);
  TGroup& AddGroup(TReportBand* aHeader, std::function<std::string()> aExpression,
                   TReportBand* aFooter = nullptr);

  double PageWidthMM() const;
  double PageHeightMM() const;
  double ContentWidthMM() const { return PageWidthMM() - 2 * margin; }

  // Lays the report out into pages.
  TPageList Prepare();

  // During preparation: the page being laid out (1-based), the detail line
  // number (1-based) and, while the page footer is placed, the page count.
  int PageNumber() const { return fPageNumber; }
  int PageCount() const { return fPageCount; }
  bool IsLastPage() const { return fPageCount > 0 && fPageNumber == fPageCount; }
  int DetailNumber() const { return fDetailNumber; }

 private:
  void NewPage();
  void PlaceBand(TReportBand* aBand);
  void PlaceOne(TReportBand* aBand);
  double FooterReserve() const;
  double ContentTop() const { return margin; }

  std::vector<std::unique_ptr<TReportBand>> fBands;
  TPageList fList;
  double fY = 0;
  double fBottom = 0;
  bool fPageFresh = true;
  int fPageNumber = 0;
  int fPageCount = 0;
  int fDetailNumber = 0;
  int fTargetPage = -1;  // page footers go onto a given page
};

// Draws one page of the list; the painter's device gives the resolution.
void DrawReportPage(QPainter& aPainter, const TPageList& aList, int aPage);
// The page as an image at aDotsPerMM.
QImage RenderReportPage(const TPageList& aList, int aPage, double aDotsPerMM);
// Writes every page into a PDF file; false when the file cannot be written.
bool WriteReportPdf(const TPageList& aList, const std::string& aFileName, const std::string& aTitle);
// Prints every page on the printer (its page size set to the list's).
bool PrintReport(const TPageList& aList, QPrinter& aPrinter);

}  // namespace bovaris
