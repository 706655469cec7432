/*
 * Copies one server row into a local row that the caller has already put in insert or edit state.
 * The table's received list drives the work: each entry names a column and a kind, and the kind
 * decides where the value comes from and what an empty one becomes. Links to other rows are taken
 * from the parent list, already resolved to local IDs, and not from the server's fields. Nothing
 * is posted here, so the caller must post the row afterwards.
 */
#include "desktop/cloud_sync/sync/sync_apply.h"

#include "core/database/universal_query.h"
#include "core/text/collections.h"
#include "desktop/cloud_sync/sync/sync_tables.h"

namespace bovaris {

namespace {

// Parent n (from 1) as the converter reads it: NULL for -2.
TVariant ParentValue(const TSimpleCollection& aParents, int aNumber) {
  return aParents.GetVariantValueInteger1(aNumber - 1);
}

// Only NULL is refused: a parent ID of 0 passes and is written as 0, while -2 arrives here as NULL
// and raises.
void WriteRequiredInteger(IQueryFieldParam& aField, const TVariant& aValue) {
  if (aValue.IsNull()) RaiseError("Could not convert variant of type (Null) into type (Integer)");
  aField.SetAsInteger(aValue.AsInteger());
}

void WriteOptional(IQueryFieldParam& aField, const TVariant& aValue) {
  if (aValue.IsNull())
    aField.Clear();
  else
    aField.SetAsInteger(aValue.AsInteger());
}

}  // namespace

bool UpdateLocalRecordByTYPEOF(TUniversalQuery& aLocal, int aCode, const TSyncFieldSource& aServer,
                               const TSimpleCollection& aParents) {
  const TSyncTable& table = SyncTableByCode(aCode);
  for (const TSyncReceived& column : table.Received) {
    using R = TSyncReceiveKind;
    // Handled before the general column lookup because this kind fills two fixed columns from
    // parents 2 and 3. Both are cleared first, so an edited row loses a link the server no longer
    // has.
    if (column.Kind == R::MasterEvent) {
      IQueryFieldParam& event = *aLocal.FieldByName("IDMASTEREVENT");
      IQueryFieldParam& kind = *aLocal.FieldByName("TYPEOFMASTEREVENT");
      event.Clear();
      kind.Clear();
      const TVariant calving = ParentValue(aParents, 2);
      if (!calving.IsNull()) {
        event.SetAsInteger(calving.AsInteger());
        kind.SetAsInteger(13);
      }
      // Parent 3 is read last and wins when both are present: IDs 7 and 8 give event 8 with kind
      // 11, while 7 and -2 give event 7 with kind 13.
      const TVariant abortion = ParentValue(aParents, 3);
      if (!abortion.IsNull()) {
        event.SetAsInteger(abortion.AsInteger());
        kind.SetAsInteger(11);
      }
      continue;
    }
    IQueryFieldParam& local = *aLocal.FieldByName(column.Column);
    switch (column.Kind) {
      case R::Parent: {
        const TVariant value = ParentValue(aParents, column.Arg);
        // Arg counts parents from 1, hence the minus one; a number outside the table's parent list
        // makes at() throw.
        if (table.Parents.at(static_cast<std::size_t>(column.Arg - 1)).Required)
          WriteRequiredInteger(local, value);
        else
          WriteOptional(local, value);
        break;
      }
      case R::Constant:
        local.SetAsInteger(column.Arg);
        break;
      case R::Text: {
        IQueryFieldParam& server = aServer(column.Column);
        local.SetAsString(server.GetIsNull() ? std::string() : server.GetAsString());
        break;
      }
      case R::Integer: {
        IQueryFieldParam& server = aServer(column.Column);
        local.SetAsInteger(server.GetIsNull() ? 0 : server.GetAsInteger());
        break;
      }
      // NULL, zero and negative values all end as NULL; 7 stays 7.
      case R::IntegerPositiveOrNull: {
        IQueryFieldParam& server = aServer(column.Column);
        const std::int32_t value = server.GetIsNull() ? 0 : server.GetAsInteger();
        if (value > 0)
          local.SetAsInteger(value);
        else
          local.Clear();
        break;
      }
      case R::Float: {
        IQueryFieldParam& server = aServer(column.Column);
        local.SetAsFloat(server.GetIsNull() ? 0.0 : server.GetAsFloat());
        break;
      }
      // A date of 0.0 counts as no date and is stored as NULL, unlike the zero-kept kind below,
      // which turns NULL into 0.0.
      case R::DateTime: {
        IQueryFieldParam& server = aServer(column.Column);
        const TDateTime value = server.GetIsNull() ? 0.0 : server.GetAsDateTime();
        if (value == 0.0)
          local.Clear();
        else
          local.SetAsDateTime(value);
        break;
      }
      case R::DateTimeZeroKept: {
        IQueryFieldParam& server = aServer(column.Column);
        local.SetAsDateTime(server.GetIsNull() ? 0.0 : server.GetAsDateTime());
        break;
      }
      case R::MasterEvent:
        break;
    }
  }
  if (aCode != 9) {
    IQueryFieldParam& server = aServer("IDGLOBAL");
    aLocal.FieldByName("IDGLOBAL")->SetAsString(server.GetIsNull() ? std::string() : server.GetAsString());
  }
  // Written for every table, code 9 included; a NULL version becomes 0.
  IQueryFieldParam& version = aServer("REC_VERSION");
  aLocal.FieldByName("REC_VERSION")->SetAsInteger(version.GetIsNull() ? 0 : version.GetAsInteger());
  return true;
}

}  // namespace bovaris
