/*
 * Brings the OPTIONS table in line with a fixed list of terms, each pairing a row ID with an
 * option tag. Each term's row is looked up by ID and, unless it already matches, by tag; the two
 * results decide whether a row is left, renumbered, inserted or merged. Nothing is committed here,
 * so the changes last only if the caller commits. A repeated run on the same data writes nothing
 * more.
 */
#include "desktop/herd_data/module/herd_term_options.h"

#include "desktop/herd_data/stocks/stock_cards_sql.h"

namespace bovaris {

using herdsql::TStatement;

const std::vector<THerdTermOption>& HerdTermOptions() {
  static const std::vector<THerdTermOption> terms = {
      {-5, 10010, "21"}, {-6, 10011, "2"},   {-3, 10012, "45"},  {-4, 10013, "35"},
      {-7, 10014, "60"}, {-8, 10015, "270"}, {-9, 10016, "284"}, {-10, 10017, "224"},
  };
  return terms;
}

namespace {

// The tags of the synchronised options among the terms.
bool IsSyncTag(int aTag) { return aTag == 10012 || aTag == 10013 || aTag == 10014 || aTag == 10016; }

}  // namespace

int EnsureHerdTermOptions(TIB_Transaction& t) {
  int changed = 0;
  for (const auto& term : HerdTermOptions()) {
    TStatement byId(t, "SELECT OPTIONTAG FROM OPTIONS WHERE ID = :ID");
    const bool idRow = byId.Int("ID", term.id).Open();
    // A NULL tag is tracked apart from the number, because only an untagged row may be claimed for
    // the term.
    const bool idTagged = idRow && !byId.Field(0).IsNull();
    const int idTag = idTagged ? byId.Field(0).AsInteger() : 0;
    byId.Close();
    if (idTagged && idTag == term.tag) continue;

    TStatement byTag(t, "SELECT ID, VALUE_CONTROL FROM OPTIONS WHERE OPTIONTAG = :TAG");
    const bool tagRow = byTag.Int("TAG", term.tag).Open();
    const int tagRowId = tagRow ? byTag.Field(0).AsInteger() : 0;
    const bool tagValueNull = tagRow && byTag.Field(1).IsNull();
    const std::string tagValue = tagRow && !tagValueNull ? byTag.Field(1).AsString() : std::string();
    byTag.Close();

    if (!idRow) {
      if (tagRow) {
        // Only the ID changes: with no row -3 but row 57 tagged 10012, row 57 becomes -3 and keeps
        // its value and ISSYNC.
        TStatement(t, "UPDATE OPTIONS SET ID = :NEWID WHERE ID = :ID")
            .Int("NEWID", term.id)
            .Int("ID", tagRowId)
            .Exec();
      } else {
        TStatement(t,
                   "INSERT INTO OPTIONS (ID, OPTIONTAG, VALUE_CONTROL, ISSYNC) VALUES (:ID, :TAG, :V, :SYNC)")
            .Int("ID", term.id)
            .Int("TAG", term.tag)
            .Str("V", term.defaultValue)
            .Int("SYNC", IsSyncTag(term.tag) ? 1 : 0)
            .Exec();
      }
      ++changed;
      continue;
    }
    // A row of the term's ID holding another option is left alone.
    if (idTagged) continue;
    if (tagRow) {
      // The tag's value was read before this delete, and a NULL is carried over as NULL, not as
      // empty text.
      TStatement(t, "DELETE FROM OPTIONS WHERE ID = :ID").Int("ID", tagRowId).Exec();
      TStatement upd(t, "UPDATE OPTIONS SET VALUE_CONTROL = :V WHERE ID = :ID");
      if (tagValueNull)
        upd.Null("V");
      else
        upd.Str("V", tagValue);
      upd.Int("ID", term.id).Exec();
    }
    // Without a tag row, the untagged row keeps its own VALUE_CONTROL.
    TStatement(t, "UPDATE OPTIONS SET OPTIONTAG = :TAG, ISSYNC = :SYNC WHERE ID = :ID")
        .Int("TAG", term.tag)
        .Int("SYNC", IsSyncTag(term.tag) ? 1 : 0)
        .Int("ID", term.id)
        .Exec();
    ++changed;
  }
  return changed;
}

}  // namespace bovaris
