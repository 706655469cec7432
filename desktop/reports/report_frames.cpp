/*
 * Builds the SQL statement of a list report line by line, binds its values, and lays out the two
 * page frames that print the result. A derived form fills the protected settings and adds its
 * columns in its constructor; Setup then turns those settings and the user's choices into numbered
 * statement lines, applies them to qMain and opens it. The band callbacks run later, during
 * preparation and printing, and read the settings copy, the current row and the isPrinted flag
 * through this. Line order matters throughout, because the lot condition is worded from the text
 * already written.
 */
#include "desktop/reports/report_frames.h"

#include <cmath>

#include "core/database/ib_obj_components.h"
#include "core/text/types.h"
#include "desktop/herd_data/exchange/herd_reports.h"

namespace bovaris {

// ---- Template ------------------------------------------------------------------

void TReportTemplate::SetDesign(std::vector<std::string> aDesign) {
  fLines = std::move(aDesign);
  // Bindings belong to one design. Clearing them keeps a lot or date bound by an earlier Setup
  // from lingering, and means SetDesign has to run before any Bind call.
  fParams.clear();
}

void TReportTemplate::SetLine(int aLine, const std::string& aText) {
  if (aLine < 0) return;
  if (aLine >= Count()) fLines.resize(aLine + 1);
  fLines[aLine] = aText;
}

std::string TReportTemplate::Line(int aLine) const {
  return aLine >= 0 && aLine < Count() ? fLines[aLine] : std::string();
}

std::string TReportTemplate::Text() const {
  std::string t;
  for (size_t i = 0; i < fLines.size(); ++i) t += (i ? "\n" : "") + fLines[i];
  return t;
}

namespace {
// Finds the parameter by name or appends a new one, so each name occurs once and binding it again
// overwrites the value. The reference points into the vector and is good only until the next
// parameter is appended.
TReportParam& Slot(std::vector<TReportParam>& aParams, const std::string& aName) {
  for (TReportParam& p : aParams)
    if (p.name == aName) return p;
  aParams.push_back(TReportParam{});
  aParams.back().name = aName;
  return aParams.back();
}
}  // namespace

void TReportTemplate::BindInteger(const std::string& aName, int aValue) {
  TReportParam& p = Slot(fParams, aName);
  p.kind = TReportParam::Integer;
  p.i = aValue;
}
void TReportTemplate::BindText(const std::string& aName, const std::string& aValue) {
  TReportParam& p = Slot(fParams, aName);
  p.kind = TReportParam::Text;
  p.s = aValue;
}
void TReportTemplate::BindDate(const std::string& aName, TDateTime aValue) {
  TReportParam& p = Slot(fParams, aName);
  p.kind = TReportParam::Date;
  p.d = aValue;
}

// The pointer refers to the template's own storage, so a later Bind of a new name or a SetDesign
// can invalidate it; null means the name is not bound.
const TReportParam* TReportTemplate::Param(const std::string& aName) const {
  for (const TReportParam& p : fParams)
    if (p.name == aName) return &p;
  return nullptr;
}

void TReportTemplate::ApplyTo(TIB_Query& aQuery) const {
  TReportStatement st;
  st.sql = Text();
  // Only the parameters the statement still names (a line written empty
  // drops its own).
  for (const TReportParam& p : fParams)
    if (st.sql.find(":" + p.name) != std::string::npos) st.params.push_back(p);
  BindReportStatement(aQuery, st);
}

// ---- Lines -----------------------------------------------------------------------

int WriteStandardArguments(TReportTemplate& aTemplate, int aFirstLine, const TRaportBovarisRecord& aRecord,
                           const TStandardArgs& aArgs) {
  int line = aFirstLine;
  aTemplate.SetLine(line++, ":ATYPEOF");
  aTemplate.BindInteger("ATYPEOF", aRecord.TypeOfRaport);
  aTemplate.SetLine(line++, ", :AIDMASTER");
  aTemplate.BindInteger("AIDMASTER", aRecord.IDMaster);
  aTemplate.SetLine(line++, ", :ASTRIMPUT");
  aTemplate.BindText("ASTRIMPUT", aRecord.ClasificareString);
  if (aArgs.showInactive) {
    aTemplate.SetLine(line++, ", :AISSHOWINACTIVE");
    aTemplate.BindInteger("AISSHOWINACTIVE", aRecord.IsShowInactive);
  }
  for (const TReportArg& a : aArgs.extra) {
    aTemplate.SetLine(line++, ", :" + a.name);
    aTemplate.BindInteger(a.name, a.value);
  }
  if (aArgs.period) {
    aTemplate.SetLine(line++, ", :" + aArgs.beginName);
    // The whole part of a TDateTime is the day and the fraction the time, so 45000.75 is bound as
    // 45000, midnight of that day. Both ends of the period are cut the same way.
    aTemplate.BindDate(aArgs.beginName, std::floor(aRecord.DataBegin));
    aTemplate.SetLine(line++, ", :" + aArgs.endName);
    aTemplate.BindDate(aArgs.endName, std::floor(aRecord.DataEnd));
  }
  for (const TReportArg& a : aArgs.after) {
    aTemplate.SetLine(line++, ", :" + a.name);
    aTemplate.BindInteger(a.name, a.value);
  }
  return line;
}

std::string TypeFilterLine(const TRaportBovarisRecord& aRecord, const std::string& aAlias,
                           const std::string& aKeyword) {
  // Only -1 means no filter; 0 is a category like the others and gives "WHERE A.TYPEOF = 0" for
  // alias A. The number goes into the text itself, so this line needs no parameter.
  if (aRecord.TypeOfAnimal == -1) return "";
  return aKeyword + " " + aAlias + ".TYPEOF = " + std::to_string(aRecord.TypeOfAnimal);
}

std::string OperatorFilterLine(const TRaportBovarisRecord& aRecord, const std::string& aAlias) {
  if (aRecord.IDOPERATORAUTORIZAT == -1) return "";
  return "AND " + aAlias + ".IDOPERATOR = " + std::to_string(aRecord.IDOPERATORAUTORIZAT);
}

std::string LotFilterLine(TReportTemplate& aTemplate, const TRaportBovarisRecord& aRecord,
                          const std::string& aAlias) {
  // AddLotFilterSQL works on a copy of the statement, so the template's lines stay as they are and
  // the caller has to write the returned line. Call this after the other conditions are in place,
  // since their presence decides between WHERE and AND.
  TTextLines lines;
  lines.SetText(aTemplate.Text());
  const std::string lot = AddLotFilterSQL(aRecord, lines, aAlias);
  // The parameter is bound only together with a condition that uses it.
  if (!lot.empty()) aTemplate.BindText(kLotFilterParam, aRecord.LOT);
  return lot;
}

namespace {
// "A.PROPRIETAR" or "A.CLASIFICAREn"; empty for a level outside 1 to 3.
std::string GroupColumn(const TRaportBovarisRecord& aRecord, const std::string& aAlias) {
  // Type 0 groups by owner whatever the classification level says. For another type, level 2 with
  // alias A gives "A.CLASIFICARE2".
  if (aRecord.TypeOfRaport == 0) return aAlias + ".PROPRIETAR";
  if (aRecord.IDCLASIFICARE >= 1 && aRecord.IDCLASIFICARE <= 3)
    return aAlias + ".CLASIFICARE" + std::to_string(aRecord.IDCLASIFICARE);
  return "";
}
std::string Tail(const TRaportBovarisRecord& aRecord, const std::vector<std::string>& aTails) {
  const int i = aRecord.ordonareRaportIndex;
  return i >= 0 && i < static_cast<int>(aTails.size()) ? aTails[i] : std::string();
}
// Tails may come with or without a leading blank (see SortTails). Trimming lets the callers add
// their own separator, and turns a tail of blanks into an empty one.
std::string TrimLeft(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}
}  // namespace

// Without a usable grouping column there is no ORDER BY at all, not even by MATRICOL, unlike the
// two forms below, which fall back to the tail.
std::string OrdonareFixed(const TRaportBovarisRecord& aRecord, const std::string& aAlias) {
  const std::string group = GroupColumn(aRecord, aAlias);
  if (group.empty()) return "";
  return "ORDER BY " + group + ", " + aAlias + ".MATRICOL";
}

std::string OrdonareWithSort(const TRaportBovarisRecord& aRecord, const std::string& aAlias,
                             const std::vector<std::string>& aTails) {
  const std::string group = GroupColumn(aRecord, aAlias);
  const std::string tail = TrimLeft(Tail(aRecord, aTails));
  if (group.empty()) return tail.empty() ? "" : "ORDER BY " + tail;
  if (tail.empty()) return "ORDER BY " + group + " ASC";
  // The grouping key leads so that rows with the same key arrive together. Alias A, level 2 and
  // index 1 of the usual tails give "ORDER BY A.CLASIFICARE2 ASC, A.MATRICOL DESC".
  return "ORDER BY " + group + " ASC, " + tail;
}

std::string OrdonareGroupThenSort(const TRaportBovarisRecord& aRecord, const std::string& aAlias,
                                  const std::vector<std::string>& aTails) {
  std::string group = GroupColumn(aRecord, aAlias);
  const std::string tail = TrimLeft(Tail(aRecord, aTails));
  if (group.empty()) return tail.empty() ? "" : "ORDER BY " + tail;
  // The owner key is left without ASC; SQL sorts ascending by default, so only the text differs
  // from OrdonareWithSort, not the row order.
  if (aRecord.TypeOfRaport != 0) group += " ASC";
  return "ORDER BY " + group + (tail.empty() ? "" : ", " + tail);
}

// The positions are the contract: ordonareRaportIndex 0 to 3 picks from this list by index, so
// reordering the entries changes what a stored choice sorts by.
std::vector<std::string> SortTails(const std::string& aAlias, const std::string& aDateColumn, bool aLeadingBlank) {
  const std::string b = aLeadingBlank ? " " : "";
  return {b + aAlias + ".MATRICOL ASC", b + aAlias + ".MATRICOL DESC", b + aAlias + "." + aDateColumn + " ASC",
          b + aAlias + "." + aDateColumn + " DESC"};
}

// ---- Grouped work lists ---------------------------------------------------------

namespace {
// What SetupRaportGroup sets, kept by the form.
struct TGroupAdapter : IReportGroupBand, IReportDataText, IReportLabel {
  // One object stands in for the group band, its data text and its label, so SetupRaportGroup can
  // write its choices into plain strings. Positions are ignored here because SetupGroup places the
  // text itself.
  std::string expression, dataField, caption;
  void SetExpression(const std::string& aExpression) override { expression = aExpression; }
  void SetDataField(const std::string& aFieldName) override { dataField = aFieldName; }
  void SetLeft(int) override {}
  void SetCaption(const std::string& aCaption) override { caption = aCaption; }
  int Left() const override { return 0; }
  int Width() const override { return 0; }
};
}  // namespace

TfrmRaportGrupatMaster::TfrmRaportGrupatMaster(bool aLandscape) {
  // The orientation is set before Width() is read, since the rules and the group text are sized
  // from w.
  if (aLandscape) SetLandscape();
  const double w = Width();
  qrbTitle->height = 26;
  qrbTitle->AddField("qrlPerioada", 0, 20, 140, 5, [this] { return qrlPerioada; }, TReportFont{"Tahoma", 10});
  qrgProprietar = report.AddBand(TBandKind::GroupHeader, "qrgProprietar", 7);
  TBandItem& sep = qrgProprietar->items.emplace_back();
  sep.kind = TItemKind::HLine;
  sep.name = "qrsp1";
  sep.left = 0;
  sep.top = 0.5;
  sep.width = w;
  // No line above the first group.
  sep.visible = [this] { return report.DetailNumber() >= 1; };
  qrgProprietar->AddField("qrlGrupLabel", 0, 1.5, 40, 5, [this] { return qrlGrupLabel; }, Small(true));
  qrgProprietar->AddField("qrdbGrupClasificare", 25, 1.5, w - 25, 5, [this] { return GroupText(); }, Small(true));
  // headerHeight still has its initial 9 at this point, because derived constructors run later, so
  // the rule below lands at 8.5.
  qrcbHeader = report.AddChild(qrgProprietar, "qrcbHeader", headerHeight);
  qrcbHeader->AddRule(0, headerHeight - 0.5, w);
  qrcbHeader->beforePrint = [this] {
    // With the print-once setting, the first group prints the captions and sets isPrinted, and
    // later groups return false here. Without it, the flag is not consulted.
    if (!workRaportSettings.isHeaderPrintOnlyOnce) return true;
    if (isPrinted) return false;
    isPrinted = true;
    return true;
  };
  // The field name is looked up at each call, so the grouping SetupGroup chooses after
  // construction takes effect.
  report.AddGroup(qrgProprietar, [this] { return Field(groupExpressionField); });
  qrbDetails->height = 5.5;
  // Moves to the first row before the captions are built, since an override may read fields. The
  // virtual call happens at preparation time and therefore reaches the derived form's version.
  report.beforePrepare = [this] {
    if (report.rowCount() > 0) report.setRow(0);
    QuickRepBeforePrint();
  };
}

// An override should call this one: without the reset, a second preparation of a print-once report
// would find isPrinted still true and print no column header.
void TfrmRaportGrupatMaster::QuickRepBeforePrint() {
  isPrinted = false;
  qrlMatricol = workRaportSettings.isShowCodAnimal ? "Cod Animal" : "Matricol";
}

void TfrmRaportGrupatMaster::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  // The copy is made before the statement is built because GetOrdonareClause, SetupGroup and the
  // print callbacks read the settings from the form, not from the argument.
  workRaportSettings = workSettings;
  ReportTitle = fTitle;
  qMain.Close();
  qMainSQL.SetDesign({"SELECT * FROM " + fProcedure + "("});
  const int next = WriteStandardArguments(qMainSQL, 1, workRaportSettings, fArgs);
  qMainSQL.SetLine(next, ") " + fAlias);
  const int first = fWhereLine.empty() ? next + 1 : next + 2;
  if (!fWhereLine.empty()) qMainSQL.SetLine(next + 1, fWhereLine);
  lineType = fTypeLine ? first : -1;
  lineLot = fTypeLine ? first + 1 : first;
  lineOrder = lineLot + 1;
  // The condition line already brings the WHERE, so the category has to continue it with AND.
  const std::string keyword = fWhereLine.empty() ? fTypeKeyword : "AND";
  // A switched-off filter still writes an empty line, which keeps the numbers of the lines after
  // it unchanged.
  if (fTypeLine) qMainSQL.SetLine(lineType, fTypeFilter ? TypeFilterLine(workRaportSettings, fAlias, keyword) : "");
  // The lot line is blank while LotFilterLine reads the statement, so the choice of WHERE or AND
  // rests only on the lines before it.
  qMainSQL.SetLine(lineLot, "");
  qMainSQL.SetLine(lineLot, LotFilterLine(qMainSQL, workRaportSettings, fAlias));
  qMainSQL.SetLine(lineOrder, GetOrdonareClause());
  SetupGroup();
  qMainSQL.ApplyTo(qMain);
  OpenMain();
}

void TfrmRaportGrupatMaster::SetupGroup() {
  TGroupAdapter group;
  // Owner grouping is the starting value and stays wherever SetupRaportGroup sets nothing else.
  group.expression = "qMain.IDPROPRIETAR";
  group.dataField = "PROPRIETARFULL";
  SetupRaportGroup(workRaportSettings, group, group, group);
  const std::string prefix = "qMain.";
  // Field() takes a bare column name, so "qMain.IDPROPRIETAR" becomes "IDPROPRIETAR"; an
  // expression without the prefix is kept whole.
  groupExpressionField =
      group.expression.rfind(prefix, 0) == 0 ? group.expression.substr(prefix.size()) : group.expression;
  groupDataField = group.dataField;
  qrlGrupLabel = group.caption;
  if (TBandItem* text = qrgProprietar->Find("qrdbGrupClasificare")) {
    const TBandItem* label = qrgProprietar->Find("qrlGrupLabel");
    // The group text starts 3 mm after the caption, but never further right than the label's own
    // width allows: a caption 18 mm wide puts it at 21, while one wider than the 40 mm label puts
    // it at 43. The width then takes up the rest of the line.
    text->left = std::min(label->width, TextWidthMM(label->font, qrlGrupLabel)) + 3;
    text->width = Width() - text->left;
  }
}

std::string TfrmRaportGrupatMaster::GroupText() {
  if (groupDataField == "PROPRIETARFULL") return GetProprietarFullString(qMain, workRaportSettings);
  return Field(groupDataField);
}

std::string TfrmRaportGrupatMaster::DetaliiRaport() { return GetDetaliiRaportString(qMain, workRaportSettings); }

std::string TfrmRaportGrupatMaster::MatricolValue() {
  return Field(workRaportSettings.isShowCodAnimal ? "COD_ANIMAL" : "MATRICOL");
}

void TfrmRaportGrupatMaster::AddCaption(const TReportColumn& aColumn) {
  // A single caption sits at 2.5, midway between the two rows at 0.5 and 4.3 used when there is a
  // bottom text. Item names come from the top text, so columns sharing it also share names.
  const double top = aColumn.bottom.empty() ? 2.5 : 0.5;
  qrcbHeader->AddLabel("h_" + aColumn.top, aColumn.left, top, aColumn.width, 4, aColumn.top, Small(true),
                       aColumn.align);
  if (!aColumn.bottom.empty())
    qrcbHeader->AddLabel("h2_" + aColumn.top, aColumn.left, 4.3, aColumn.width, 4, aColumn.bottom, Small(true),
                         aColumn.align);
}

void TfrmRaportGrupatMaster::AddColumn(const TReportColumn& aColumn, std::function<std::string()> aValue) {
  AddCaption(aColumn);
  qrbDetails->AddField("d_" + aColumn.top, aColumn.left, 0.5, aColumn.width, 4, std::move(aValue), Small(),
                       aColumn.align);
}

void TfrmRaportGrupatMaster::AddNrCrt(double aLeft, double aWidth) {
  AddColumn({"Nr Crt", "", aLeft, aWidth}, [this] { return std::to_string(report.DetailNumber()); });
}

void TfrmRaportGrupatMaster::AddMatricolColumn(double aLeft, double aWidth) {
  // The caption is a field, not a fixed label as in AddColumn, because its text depends on
  // isShowCodAnimal, known only after Setup. MatricolValue tests the same flag, so caption and
  // value switch together.
  qrcbHeader->AddField("qrlMatricol", aLeft, 2.5, aWidth, 4, [this] { return qrlMatricol; }, Small(true));
  qrbDetails->AddField("qrdbMatricol", aLeft, 0.5, aWidth, 4, [this] { return MatricolValue(); }, Small());
}

void TfrmRaportGrupatMaster::AddDetaliiColumn(double aLeft, double aWidth) {
  qrbDetails->AddMemo("DetaliiRaport", aLeft, 0.5, aWidth, 4, [this] { return DetaliiRaport(); }, Small());
}

// This only builds the text; the period line under the title prints qrlPerioada, which stays empty
// until this text is stored there.
std::string TfrmRaportGrupatMaster::PerioadaText() const {
  return "Perioada " + ReportDate(workRaportSettings.DataBegin) + " - " + ReportDate(workRaportSettings.DataEnd);
}

// ---- Statistics lists -----------------------------------------------------------

TfrmRaportStatisticMaster::TfrmRaportStatisticMaster(bool aLandscape) {
  if (aLandscape) SetLandscape();
  const double w = Width();
  qrbTitle->height = 26;
  qrbTitle->AddField("qrlPerioada", 0, 20, 140, 5, [this] { return qrlPerioadaEnabled ? qrlPerioada : ""; },
                     TReportFont{"Tahoma", 10});
  qrcbHeader = report.AddChild(qrbTitle, "qrcbHeader", headerHeight);
  qrcbHeader->AddRule(0, headerHeight - 0.5, w);
  qrcbHeaderNextPages = report.AddChild(qrbPageHeader, "qrcbHeaderNextPages", headerHeight);
  qrcbHeaderNextPages->AddRule(0, headerHeight - 0.5, w);
  qrcbHeader->beforePrint = [this] {
    isPrinted = true;
    return true;
  };
  qrcbHeaderNextPages->beforePrint = [this] {
    // Page 1 is left out because the band under the title already shows the captions there. The
    // print-once setting suppresses the later pages too.
    return report.PageNumber() > 1 && !workRaportSettings.isHeaderPrintOnlyOnce;
  };
  qrbDetails->height = 5.5;
  report.beforePrepare = [this] {
    if (report.rowCount() > 0) report.setRow(0);
    QuickRepBeforePrint();
  };
}

void TfrmRaportStatisticMaster::QuickRepBeforePrint() {
  isPrinted = false;
  // The period is taken from the settings at each preparation, so it follows the latest Setup. An
  // override that skips this base call leaves qrlPerioada as it was.
  qrlPerioada = PerioadaText();
}

void TfrmRaportStatisticMaster::Setup(const TRaportBovarisRecord& workSettings) {
  TfrmRaportBovarisMaster::Setup(workSettings);
  workRaportSettings = workSettings;
  ReportTitle = fTitle;
  qMain.Close();
  qMainSQL.SetDesign({"SELECT * FROM " + fProcedure + "("});
  const int next = WriteStandardArguments(qMainSQL, 1, workRaportSettings, fArgs);
  qMainSQL.SetLine(next, ") " + fAlias);
  qMainSQL.SetLine(next + 1, "WHERE " + fAlias + ".IDANIMAL IS NOT NULL");
  qMainSQL.SetLine(next + 2, fTypeFilter ? TypeFilterLine(workRaportSettings, fAlias, "AND") : "");
  qMainSQL.SetLine(next + 3, fOperatorFilter ? OperatorFilterLine(workRaportSettings, fAlias) : "");
  qMainSQL.SetLine(next + 4, LotFilterLine(qMainSQL, workRaportSettings, fAlias));
  qMainSQL.SetLine(next + 5, fOrder);
  qMainSQL.ApplyTo(qMain);
  OpenMain();
}

std::string TfrmRaportStatisticMaster::DetaliiRaport() {
  return GetDetaliiRaportString(qMain, workRaportSettings);
}

void TfrmRaportStatisticMaster::AddCaption(const TReportColumn& aColumn) {
  const double top = aColumn.bottom.empty() ? 2.5 : 0.5;
  // Both header bands get the same captions at the same positions, so later pages line up with the
  // detail values just as page 1 does.
  for (TReportBand* band : {qrcbHeader, qrcbHeaderNextPages}) {
    band->AddLabel("h_" + aColumn.top, aColumn.left, top, aColumn.width, 4, aColumn.top, Small(true), aColumn.align);
    if (!aColumn.bottom.empty())
      band->AddLabel("h2_" + aColumn.top, aColumn.left, 4.3, aColumn.width, 4, aColumn.bottom, Small(true),
                     aColumn.align);
  }
}

void TfrmRaportStatisticMaster::AddColumn(const TReportColumn& aColumn, std::function<std::string()> aValue) {
  AddCaption(aColumn);
  qrbDetails->AddField("d_" + aColumn.top, aColumn.left, 0.5, aColumn.width, 4, std::move(aValue), Small(),
                       aColumn.align);
}

void TfrmRaportStatisticMaster::AddNrCrt(double aLeft, double aWidth) {
  AddColumn({"Nr Crt", "", aLeft, aWidth}, [this] { return std::to_string(report.DetailNumber()); });
}

void TfrmRaportStatisticMaster::AddDetaliiColumn(double aLeft, double aWidth) {
  qrbDetails->AddMemo("DetaliiRaport", aLeft, 0.5, aWidth, 4, [this] { return DetaliiRaport(); }, Small());
}

std::string TfrmRaportStatisticMaster::PerioadaText() const {
  return "Perioada " + ReportDate(workRaportSettings.DataBegin) + " - " + ReportDate(workRaportSettings.DataEnd);
}

}  // namespace bovaris
