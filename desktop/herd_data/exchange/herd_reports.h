// Report helpers of the data module (free routines, dm_main_reports.cpp).
#pragma once

#include <string>

#include "desktop/herd_data/lookups/herd_records.h"

namespace bovaris {

class TNativeDataSet;
class TIB_Transaction;
class TTextLines;

// What the grouping of a report sets on its report controls.
class IReportGroupBand {
 public:
  virtual ~IReportGroupBand() = default;
  virtual void SetExpression(const std::string& aExpression) = 0;
};
class IReportDataText {
 public:
  virtual ~IReportDataText() = default;
  virtual void SetDataField(const std::string& aFieldName) = 0;
  virtual void SetLeft(int aLeft) = 0;
};
class IReportLabel {
 public:
  virtual ~IReportLabel() = default;
  virtual void SetCaption(const std::string& aCaption) = 0;
  virtual int Left() const = 0;
  virtual int Width() const = 0;
};

void ReplaceFieldInText(std::string& aText, TNativeDataSet& aDataSet, const std::string& aFieldName,
                        const std::string& aKeyword);
std::string GetDetaliiRaportString(TNativeDataSet& aDataSet, const TRaportBovarisRecord& aRecord);
std::string GetProprietarFullString(TNativeDataSet& aDataSet, const TRaportBovarisRecord& aRecord);
void SetRaportCalculatedFields(const TRaportBovarisRecord& aRecord, TNativeDataSet& aDataSet);
void SetupRaportGroup(const TRaportBovarisRecord& aRecord, IReportGroupBand& aGroupBand,
                      IReportDataText& aDataText, IReportLabel& aLabel);
// The lot condition to append to the statement; its parameter is bound by
// the caller (kLotFilterParam) to aRecord.LOT.
std::string AddLotFilterSQL(const TRaportBovarisRecord& aRecord, const TTextLines& aStatement,
                            const std::string& aAlias);
inline constexpr const char* kLotFilterParam = "ALOTFILTER";
// Rows added to TEMP_TABLE; nothing is committed.
int FillTempTableEvenimenteCurente(TIB_Transaction& aReadTransaction, const TRaportBovarisRecord& aRecord,
                                   TIB_Transaction& aWriteTransaction, int aIDOperator, int aKind,
                                   int aReportKind);

}  // namespace bovaris
