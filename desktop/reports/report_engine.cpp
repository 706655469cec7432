/*
 * Turns a set of bands and a row source into finished pages, then draws those pages to an image, a
 * PDF or a printer. Bands and groups are added first; Prepare then walks the rows, and PlaceBand
 * and PlaceOne turn each band into positioned elements, breaking pages as they go. NewPage and
 * PlaceOne share the cursor fY, the limit fBottom and the flag fPageFresh, so a page must exist
 * before a band is placed. Positions are in millimetres and line breaks are settled during layout,
 * so every output draws the same prepared list. Page footers and page tokens come last, because
 * they need the final page count.
 */
#include "desktop/reports/report_engine.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <map>
#include <mutex>

namespace bovaris {

namespace {

// Millimetres in one typographic point, about 0.353; text metrics come in points while the layout
// is in millimetres.
constexpr double kPointMM = 25.4 / 72.0;
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/liberation2/";

// The Liberation Sans family, loaded once from its files.
QString SansFamily() {
  // The static's initialiser runs on the first call only, so the font files are registered once
  // however many texts are measured.
  static QString family = [] {
    QString name;
    for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                             "LiberationSans-BoldItalic.ttf"}) {
      const int id = QFontDatabase::addApplicationFont(QString(kFontFolder) + file);
      // The first file that loads gives the family name; the others are still registered, so that
      // bold and italic find their real faces.
      if (id >= 0 && name.isEmpty()) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) name = families.front();
      }
    }
    // With no file loaded the name is still asked for, which leaves the choice to Qt's own font
    // matching.
    return name.isEmpty() ? QString("Liberation Sans") : name;
  }();
  return family;
}

// The device every text is measured on: 72 dots per inch, one dot a point.
const QImage& MeasureDevice() {
  // 72 / 0.0254 is 2834.6 dots per metre, rounded to 2835. At this density a metric of 100 units
  // is 100 points, or about 35.3 mm.
  static QImage image = [] {
    QImage i(4, 4, QImage::Format_ARGB32);
    i.setDotsPerMeterX(2835);  // 72 dpi
    i.setDotsPerMeterY(2835);
    return i;
  }();
  return image;
}

QFontMetricsF Metrics(const TReportFont& aFont) { return QFontMetricsF(ReportQFont(aFont), &MeasureDevice()); }

std::string ReplaceAll(std::string aText, const std::string& aFrom, const std::string& aTo) {
  // The search goes on behind the inserted text, so a replacement that contains aFrom is not
  // replaced again. aFrom must not be empty, as an empty string matches everywhere.
  for (size_t p = aText.find(aFrom); p != std::string::npos; p = aText.find(aFrom, p + aTo.size()))
    aText.replace(p, aFrom.size(), aTo);
  return aText;
}

// On page 2 of 5, "%P / %N" becomes "2 / 5".
std::string ResolveTokens(const std::string& aText, int aPage, int aCount) {
  return ReplaceAll(ReplaceAll(aText, "%P", std::to_string(aPage)), "%N", std::to_string(aCount));
}

}  // namespace

QFont ReportQFont(const TReportFont& aFont) {
  QFont f(SansFamily());
  f.setPointSizeF(aFont.size);
  f.setBold(aFont.bold);
  f.setItalic(aFont.italic);
  // Hinting would snap glyph widths to the pixels of each device; without it, widths measured at
  // 72 dpi hold at 600 dpi too.
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  return f;
}

double TextWidthMM(const TReportFont& aFont, const std::string& aText) {
  return Metrics(aFont).horizontalAdvance(QString::fromStdString(aText)) * kPointMM;
}

double LineHeightMM(const TReportFont& aFont) { return Metrics(aFont).height() * kPointMM; }

// Fills each line with as many words as fit. Each paragraph gives at least one line, so an empty
// text returns one empty line and blank lines inside a memo keep their height.
std::vector<std::string> WrapText(const TReportFont& aFont, const std::string& aText, double aWidthMM) {
  const QFontMetricsF fm = Metrics(aFont);
  const double width = aWidthMM / kPointMM;
  // The small tolerance keeps a text that is exactly as wide as the column from wrapping through
  // rounding.
  auto fits = [&](const QString& s) { return fm.horizontalAdvance(s) <= width + 0.01; };
  std::vector<std::string> lines;
  const QStringList paragraphs = QString::fromStdString(aText).remove('\r').split('\n');
  for (const QString& paragraph : paragraphs) {
    QString line;
    for (QString word : paragraph.split(' ')) {
      // Splitting on single spaces yields empty words for repeated spaces, so "a  b" keeps both of
      // them, while spaces at the start of a line are dropped.
      QString candidate = line.isEmpty() ? word : line + ' ' + word;
      if (fits(candidate)) {
        line = candidate;
        continue;
      }
      if (!line.isEmpty()) {
        lines.push_back(line.toStdString());
        line.clear();
      }
      // A word wider than the line is cut where it overflows.
      while (!word.isEmpty() && !fits(word)) {
        // At least one character is taken each time, so the loop ends even in a column narrower
        // than a single letter.
        int n = 1;
        while (n < word.size() && fits(word.left(n + 1))) ++n;
        lines.push_back(word.left(n).toStdString());
        word = word.mid(n);
      }
      // The rest of a cut word opens the next line, and the words after it may still join it.
      line = word;
    }
    lines.push_back(line.toStdString());
  }
  return lines;
}

// Returns the text unchanged when it fits, otherwise its longest beginning that fits together with
// an ellipsis. If not even one character fits beside the ellipsis, the result is empty.
std::string FitText(const TReportFont& aFont, const std::string& aText, double aWidthMM) {
  const QFontMetricsF fm = Metrics(aFont);
  const double width = aWidthMM / kPointMM + 0.01;
  const QString text = QString::fromStdString(aText);
  if (fm.horizontalAdvance(text) <= width) return aText;
  const QString ellipsis(QChar(0x2026));
  int n = static_cast<int>(text.size());
  while (n > 0 && fm.horizontalAdvance(text.left(n) + ellipsis) > width) --n;
  // Not to cut a surrogate pair in two.
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  return n > 0 ? (text.left(n) + ellipsis).toStdString() : std::string();
}

// aPage counts from 0 while the resolved page token counts from 1. A page outside the list gives
// no texts.
std::vector<std::string> TPageList::Texts(int aPage) const {
  std::vector<std::string> out;
  if (aPage < 0 || aPage >= Count()) return out;
  for (const TPageElement& e : pages[aPage].elements)
    for (const std::string& line : e.lines)
      out.push_back(e.pageTokens ? ResolveTokens(line, aPage + 1, Count()) : line);
  return out;
}

// ---- Bands -----------------------------------------------------------------

TBandItem& TReportBand::AddLabel(const std::string& aName, double aLeft, double aTop, double aWidth,
                                 double aHeight, const std::string& aText, TReportFont aFont, TTextAlign aAlign) {
  TBandItem item;
  item.name = aName;
  item.left = aLeft;
  item.top = aTop;
  item.width = aWidth;
  item.height = aHeight;
  item.text = aText;
  item.font = aFont;
  item.align = aAlign;
  items.push_back(item);
  return items.back();
}

TBandItem& TReportBand::AddField(const std::string& aName, double aLeft, double aTop, double aWidth,
                                 double aHeight, std::function<std::string()> aValue, TReportFont aFont,
                                 TTextAlign aAlign) {
  // The value function is stored, not called: PlaceOne calls it for each placement, so it reads
  // whichever row is current then.
  TBandItem& item = AddLabel(aName, aLeft, aTop, aWidth, aHeight, {}, aFont, aAlign);
  item.value = std::move(aValue);
  return item;
}

TBandItem& TReportBand::AddMemo(const std::string& aName, double aLeft, double aTop, double aWidth, double aHeight,
                                std::function<std::string()> aValue, TReportFont aFont) {
  TBandItem& item = AddField(aName, aLeft, aTop, aWidth, aHeight, std::move(aValue), aFont);
  // Word wrap is what lets PlaceOne grow the band to the text and split it across pages.
  item.wordWrap = true;
  return item;
}

void TReportBand::AddRule(double aLeft, double aTop, double aWidth) {
  TBandItem item;
  item.kind = TItemKind::HLine;
  item.left = aLeft;
  item.top = aTop;
  item.width = aWidth;
  items.push_back(item);
}

void TReportBand::AddVRule(double aLeft, double aTop, double aHeight) {
  TBandItem item;
  item.kind = TItemKind::VLine;
  item.left = aLeft;
  item.top = aTop;
  item.height = aHeight;
  items.push_back(item);
}

void TReportBand::AddFrame(double aLeft, double aTop, double aWidth, double aHeight) {
  TBandItem item;
  item.kind = TItemKind::Frame;
  item.left = aLeft;
  item.top = aTop;
  item.width = aWidth;
  item.height = aHeight;
  items.push_back(item);
}

TBandItem* TReportBand::Find(const std::string& aName) {
  for (TBandItem& i : items)
    if (i.name == aName) return &i;
  return nullptr;
}

// ---- Report ----------------------------------------------------------------

TBandReport::TBandReport() {
  // Prepare calls setRow without testing it, so it starts as a function that does nothing; a
  // report with no data source simply has zero rows.
  rowCount = [] { return 0; };
  setRow = [](int) {};
}

TReportBand* TBandReport::AddBand(TBandKind aKind, const std::string& aName, double aHeight) {
  // fBands owns the band, and the pointers in the slots, children and groups only refer to it.
  // Holding each band by unique_ptr keeps those pointers valid as more bands are added.
  fBands.push_back(std::make_unique<TReportBand>(aKind, aName, aHeight));
  TReportBand* band = fBands.back().get();
  // A second band of the same kind takes over the slot. Kinds without a slot are placed only
  // through their parent or their group.
  switch (aKind) {
    case TBandKind::PageHeader: pageHeader = band; break;
    case TBandKind::Title: title = band; break;
    case TBandKind::Detail: detail = band; break;
    case TBandKind::Summary: summary = band; break;
    case TBandKind::PageFooter: pageFooter = band; break;
    default: break;
  }
  return band;
}

TReportBand* TBandReport::AddChild(TReportBand* aParent, const std::string& aName, double aHeight) {
  TReportBand* band = AddBand(TBandKind::Child, aName, aHeight);
  aParent->children.push_back(band);
  return band;
}

TBandReport::TGroup& TBandReport::AddGroup(TReportBand* aHeader, std::function<std::string()> aExpression,
                                          TReportBand* aFooter) {
  // The order of the calls is the nesting: Prepare treats the first group as the outermost.
  groups.push_back(TGroup{aHeader, aFooter, std::move(aExpression)});
  return groups.back();
}

double TBandReport::PageWidthMM() const {
  const double shortSide = paper == TPaperSize::A4 ? 210 : 148;
  const double longSide = paper == TPaperSize::A4 ? 297 : 210;
  return orientation == TOrientation::Portrait ? shortSide : longSide;
}

double TBandReport::PageHeightMM() const {
  const double shortSide = paper == TPaperSize::A4 ? 210 : 148;
  const double longSide = paper == TPaperSize::A4 ? 297 : 210;
  return orientation == TOrientation::Portrait ? longSide : shortSide;
}

namespace {
// Adds up the designed heights of a band and its descendants; growth from memos and bands skipped
// by beforePrint are not taken into account.
double TreeHeight(const TReportBand* aBand) {
  if (!aBand) return 0;
  double h = aBand->height;
  for (const TReportBand* c : aBand->children) h += TreeHeight(c);
  return h;
}
}  // namespace

double TBandReport::FooterReserve() const { return TreeHeight(pageFooter); }

void TBandReport::NewPage() {
  fList.pages.emplace_back();
  fPageNumber = fList.Count();
  fY = ContentTop();
  // Body bands must end above the space kept for the footer, which is filled only after all the
  // rows. On portrait A4 with a margin of 10 and a footer of 8, the limit is 297 - 10 - 8 = 279
  // mm.
  fBottom = PageHeightMM() - margin - FooterReserve();
  fPageFresh = true;
  if (pageHeader) PlaceBand(pageHeader);
  // Child bands of the page header clear the flag when placed. It is set again so that the first
  // body band counts as being at the top of the page.
  fPageFresh = true;
}

void TBandReport::PlaceBand(TReportBand* aBand) {
  // When beforePrint returns false only this band is skipped; its children are still placed and
  // decide for themselves.
  if (!aBand->beforePrint || aBand->beforePrint()) PlaceOne(aBand);
  for (TReportBand* child : aBand->children) PlaceBand(child);
}

void TBandReport::PlaceOne(TReportBand* aBand) {
  struct TLaid {
    const TBandItem* item;
    std::vector<std::string> lines;
    double lineHeight;
  };
  // The texts are evaluated and measured once, before any page break, because the full height
  // decides whether the band moves to a new page. Later parts of a split band reuse these lines.
  std::vector<TLaid> laid;
  double height = aBand->height;
  for (const TBandItem& item : aBand->items) {
    if (item.visible && !item.visible()) continue;
    TLaid l{&item, {}, 0};
    if (item.kind == TItemKind::Text) {
      const std::string text = item.value ? item.value() : item.text;
      l.lineHeight = LineHeightMM(item.font);
      if (item.wordWrap) {
        l.lines = WrapText(item.font, text, item.width);
        // A memo at top 2 with three lines of 4 mm needs 14 mm, so a band designed at 10 mm grows
        // to 14.
        height = std::max(height, item.top + l.lines.size() * l.lineHeight);
      } else if (item.pageTokens) {
        // Tokens are still unresolved and the page count unknown, so the final width cannot be
        // checked here; the text is left whole.
        l.lines = {text};
      } else {
        // One line never runs into the next column.
        l.lines = {FitText(item.font, text, item.width)};
      }
    }
    laid.push_back(std::move(l));
  }
  const bool pageBand = aBand->kind == TBandKind::PageHeader || aBand->kind == TBandKind::PageFooter;
  // A band already at the top of a page is not moved, since another page would offer no more room
  // and the current one would hold nothing but its header.
  if (!pageBand && !fPageFresh && fY + height > fBottom) NewPage();

  // A band taller than what is left is split between its memo lines.
  size_t firstLine = 0;
  bool firstPart = true;
  for (;;) {
    const double available = pageBand ? height : fBottom - fY;
    double partHeight = aBand->height;
    bool more = false;
    // Looked up on each turn because NewPage appends to the list. fTargetPage is -1 while the body
    // is laid out and names an existing page during the footer pass.
    TReportPage& page = fTargetPage >= 0 ? fList.pages[fTargetPage] : fList.pages.back();
    std::vector<TPageElement> elements;
    for (const TLaid& l : laid) {
      const TBandItem& item = *l.item;
      TPageElement e;
      e.kind = item.kind;
      e.font = item.font;
      e.align = item.align;
      e.lineWidth = item.lineWidth;
      e.pageTokens = item.pageTokens;
      e.lineHeight = l.lineHeight;
      const double top = firstPart ? item.top : 0;
      if (item.kind == TItemKind::Text && item.wordWrap) {
        const size_t from = firstPart ? 0 : firstLine;
        size_t fit = l.lines.size() - std::min(from, l.lines.size());
        if (!pageBand && l.lineHeight > 0) {
          // With 20 mm available, a top of 2 and lines of 4 mm, 18 / 4 leaves room for 4 lines.
          // The 1e-6 saves a line that fits exactly but comes out as 3.9999999.
          const size_t room = static_cast<size_t>(std::max(0.0, (available - top) / l.lineHeight + 1e-6));
          if (fit > room) {
            // One line is placed even where none fits, so that each page makes progress and the
            // loop ends.
            fit = std::max<size_t>(room, 1);
            more = true;
          }
        }
        e.lines.assign(l.lines.begin() + std::min(from, l.lines.size()),
                       l.lines.begin() + std::min(from + fit, l.lines.size()));
        e.rect = QRectF(margin + item.left, fY + top, item.width,
                        std::max(item.height, e.lines.size() * l.lineHeight));
        partHeight = std::max(partHeight, top + e.lines.size() * l.lineHeight);
        if (more) firstLine = from + fit;
      } else {
        // Labels, rules and other items that do not wrap belong to the first part and are not
        // repeated on continuation pages.
        if (!firstPart) continue;
        e.lines = l.lines;
        e.rect = QRectF(margin + item.left, fY + item.top, item.width, item.height);
      }
      elements.push_back(std::move(e));
    }
    // Each part gets its own frame, as wide as the content and as high as that part.
    if (aBand->frame) {
      TPageElement f;
      f.kind = TItemKind::Frame;
      f.rect = QRectF(margin, fY, ContentWidthMM(), partHeight);
      elements.push_back(f);
    }
    page.elements.insert(page.elements.end(), elements.begin(), elements.end());
    fY += partHeight;
    if (!pageBand) fPageFresh = false;
    if (!more) break;
    NewPage();
    firstPart = false;
  }
}

TPageList TBandReport::Prepare() {
  // All layout state is reset, so the same report can be prepared again after its data or settings
  // change.
  fList = TPageList{};
  fList.widthMM = PageWidthMM();
  fList.heightMM = PageHeightMM();
  fPageCount = 0;
  fDetailNumber = 0;
  fTargetPage = -1;
  // Runs before the rows are counted, so it can still load or filter the data.
  if (beforePrepare) beforePrepare();
  const int rows = rowCount ? rowCount() : 0;
  // The result then has a paper size but no pages.
  if (rows == 0 && !printIfEmpty) return fList;
  NewPage();
  if (title) PlaceBand(title);
  std::vector<std::string> keys(groups.size());
  for (int r = 0; r < rows; ++r) {
    setRow(r);
    std::vector<std::string> now(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) now[g] = groups[g].expression ? groups[g].expression() : "";
    // Finds the outermost group whose key changed; all groups inside it restart too, even with
    // equal keys. The first row opens every group, and a value of groups.size() means that no
    // group changed.
    size_t changed = groups.size();
    for (size_t g = 0; g < groups.size(); ++g)
      if (r == 0 || now[g] != keys[g]) {
        changed = g;
        break;
      }
    if (r > 0 && changed < groups.size()) {
      // The footers close the previous group, so the source steps back to that group's last row
      // while they print, then returns to the current row for the headers.
      setRow(r - 1);
      // Footers run from the innermost group outwards: with three groups and changed at 1, this
      // visits 2 and then 1. Headers below run the other way.
      for (size_t g = groups.size(); g-- > changed;)
        if (groups[g].footer) PlaceBand(groups[g].footer);
      setRow(r);
    }
    for (size_t g = changed; g < groups.size(); ++g)
      if (groups[g].header) PlaceBand(groups[g].header);
    keys = now;
    ++fDetailNumber;
    if (detail) PlaceBand(detail);
    if (onRow) onRow(r + 1, rows);
  }
  // The source still stands on the last row, which is what the closing footers and the summary
  // read.
  if (rows > 0) {
    for (size_t g = groups.size(); g-- > 0;)
      if (groups[g].footer) PlaceBand(groups[g].footer);
  }
  if (summary) PlaceBand(summary);
  // The page footers, once the count is known.
  fPageCount = fList.Count();
  if (pageFooter) {
    for (int p = 0; p < fPageCount; ++p) {
      fPageNumber = p + 1;
      fTargetPage = p;
      // Starts exactly where NewPage stopped the body, so footer and rows do not overlap.
      // fPageNumber and fTargetPage move together, one counting from 1 and the other from 0.
      fY = PageHeightMM() - margin - FooterReserve();
      fBottom = PageHeightMM() - margin;
      fPageFresh = true;
      PlaceBand(pageFooter);
    }
    fTargetPage = -1;
  }
  return fList;
}

// ---- Drawing ---------------------------------------------------------------

void DrawReportPage(QPainter& aPainter, const TPageList& aList, int aPage) {
  if (aPage < 0 || aPage >= aList.Count()) return;
  QPaintDevice* device = aPainter.device();
  // Device dots per millimetre: at 600 dpi, 600 / 25.4 is about 23.6.
  const double sx = device->logicalDpiX() / 25.4;
  const double sy = device->logicalDpiY() / 25.4;
  auto toDevice = [&](const QRectF& r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };
  aPainter.save();
  for (const TPageElement& e : aList.pages[aPage].elements) {
    QPen pen(Qt::black);
    pen.setWidthF(e.lineWidth * sx);
    aPainter.setPen(pen);
    aPainter.setBrush(Qt::NoBrush);
    const QRectF r = toDevice(e.rect);
    switch (e.kind) {
      case TItemKind::Frame: aPainter.drawRect(r); break;
      case TItemKind::HLine: aPainter.drawLine(r.topLeft(), QPointF(r.right(), r.top())); break;
      case TItemKind::VLine: aPainter.drawLine(r.topLeft(), QPointF(r.left(), r.bottom())); break;
      case TItemKind::Text: {
        aPainter.setFont(ReportQFont(e.font));
        const int align = (e.align == TTextAlign::Left    ? Qt::AlignLeft
                           : e.align == TTextAlign::Right ? Qt::AlignRight
                                                          : Qt::AlignHCenter) |
                          Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
        for (size_t i = 0; i < e.lines.size(); ++i) {
          const std::string line = e.pageTokens ? ResolveTokens(e.lines[i], aPage + 1, aList.Count()) : e.lines[i];
          // Lines are spaced by the height measured during layout, not by the device's own font
          // metrics, so they stay inside the space reserved for them.
          const QRectF lr = toDevice(QRectF(e.rect.x(), e.rect.y() + i * e.lineHeight, e.rect.width(), e.lineHeight));
          aPainter.drawText(lr, align, QString::fromStdString(line));
        }
        break;
      }
    }
  }
  aPainter.restore();
}

QImage RenderReportPage(const TPageList& aList, int aPage, double aDotsPerMM) {
  QImage image(static_cast<int>(aList.widthMM * aDotsPerMM), static_cast<int>(aList.heightMM * aDotsPerMM),
               QImage::Format_RGB32);
  // The density must be set before painting, because DrawReportPage takes its scale from it: 4
  // dots per mm become 4000 per metre.
  image.setDotsPerMeterX(static_cast<int>(aDotsPerMM * 1000));
  image.setDotsPerMeterY(static_cast<int>(aDotsPerMM * 1000));
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  DrawReportPage(p, aList, aPage);
  return image;
}

namespace {
QPageLayout ListLayout(const TPageList& aList) {
  const bool landscape = aList.widthMM > aList.heightMM;
  // The page size is given upright and turned by the orientation: a 297 x 210 list becomes 210 x
  // 297 in landscape. Margins are zero because the element positions already include the report's
  // own.
  const QSizeF portrait(std::min(aList.widthMM, aList.heightMM), std::max(aList.widthMM, aList.heightMM));
  return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
}
}  // namespace

bool WriteReportPdf(const TPageList& aList, const std::string& aFileName, const std::string& aTitle) {
  QPdfWriter writer(QString::fromStdString(aFileName));
  writer.setResolution(600);
  writer.setTitle(QString::fromStdString(aTitle));
  writer.setCreator("Bovaris");
  writer.setPageLayout(ListLayout(aList));
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  // An empty list still gives one blank page, as DrawReportPage draws nothing for a page that does
  // not exist.
  for (int p = 0; p < std::max(1, aList.Count()); ++p) {
    if (p > 0) writer.newPage();
    DrawReportPage(painter, aList, p);
  }
  return painter.end();
}

bool PrintReport(const TPageList& aList, QPrinter& aPrinter) {
  // The report's own paper and orientation; the printer, the pages and the
  // copies as the print settings chose them.
  aPrinter.setFullPage(true);
  aPrinter.setPageLayout(ListLayout(aList));
  int from = 1, to = aList.Count();
  // The range counts from 1 and is held to the pages that exist: 2 to 9 in a report of 5 prints 2
  // to 5. An end of 0 means the last page.
  if (aPrinter.printRange() == QPrinter::PageRange && aPrinter.fromPage() > 0) {
    from = std::max(1, aPrinter.fromPage());
    to = std::min(aList.Count(), aPrinter.toPage() > 0 ? aPrinter.toPage() : aList.Count());
  }
  // Copies the printing system cannot make are printed one after the other.
  const int copies = aPrinter.supportsMultipleCopies() ? 1 : std::max(1, aPrinter.copyCount());
  QPainter painter;
  if (!painter.begin(&aPrinter)) return false;
  bool first = true;
  for (int c = 0; c < copies; ++c)
    for (int p = from; p <= to; ++p) {
      // The painter opens on a first page, so a new one is asked for before each later page,
      // including the first page of a further copy.
      if (!first) aPrinter.newPage();
      first = false;
      DrawReportPage(painter, aList, p - 1);
    }
  return painter.end();
}

}  // namespace bovaris
