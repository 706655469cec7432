/*
 * Turns the flat, ordered rows of an animal's health record into a tree and answers what may be
 * done with a selected node. BuildTree walks the rows once, fetching treatments and boosters
 * through the callbacks of the source, and stores a TRecordINFO in each node. AfectiuniButtonsFor
 * and AfectiuneDeleteFor later work from that record alone. The last two functions serve the
 * dialogs: one computes booster dates, the other looks for an identical entry.
 */
#include "desktop/animals/events/afectiuni_tree.h"

#include <cmath>
#include <set>

#include "core/database/validation.h"

namespace bovaris {

// The order of aRows matters: a date row goes under the affliction most recently met. Rows of an
// unknown kind are skipped.
std::vector<TAfectiuneTreeNode> BuildTree(const std::vector<TAfectiuneNodeRow>& aRows,
                                          const TAfectiuneTreeSource& aSource) {
  std::vector<TAfectiuneTreeNode> top;
  // Filled by addTratamente, so an entry met a second time does not repeat its treatments.
  std::set<int> listed;  // nodes whose treatments are already under them
  // Indices of the last top node and of the current parent (a date node).
  int lastTop = -1;
  TAfectiuneTreeNode* parent = nullptr;
  auto date = [&](TDateTime aDate) { return aSource.dateText ? aSource.dateText(aDate) : std::string(); };
  auto addTratamente = [&](TAfectiuneTreeNode& aParent, int aIDAA) {
    if (!listed.insert(aIDAA).second || !aSource.tratamente) return;
    for (const TTratamentNodeRow& t : aSource.tratamente(aIDAA)) {
      TAfectiuneTreeNode node;
      node.text = t.TRATAMENT;
      node.info.aIDAA = t.IDAA;
      node.info.aIDAATM = t.ID;
      // A missing medicine or treatment, read as 0, becomes -1, the unset value of TRecordINFO.
      node.info.aID_M = t.IDMEDICAMENT > 0 ? t.IDMEDICAMENT : -1;
      node.info.aID_T = t.IDTRATAMENT > 0 ? t.IDTRATAMENT : -1;
      node.info.aTYPEOF = kTratamentDat;
      aParent.children.push_back(std::move(node));
    }
  };
  for (const TAfectiuneNodeRow& row : aRows) {
    switch (row.TYPEOF) {
      case kAfectiune: {
        TRecordINFO info;
        info.aIDAA = row.IDAA;
        info.aIDAATM = 0;
        info.aTYPEOF = kAfectiune;
        top.push_back({row.AFECTIUNE, info, {}});
        // An index, not a pointer, because a later push_back on top may move the nodes.
        lastTop = static_cast<int>(top.size()) - 1;
        top.back().children.push_back({date(row.DATAEVENT), info, {}});
        parent = &top.back().children.back();
        addTratamente(*parent, row.IDAA);
        break;
      }
      case kDataTratament:
      case kDataControl: {
        // A date with no affliction before it, or coming right after a booster, is dropped.
        if (lastTop < 0) break;
        TRecordINFO info;
        info.aIDAA = row.IDAA;
        info.aIDAATM = 0;
        info.aTYPEOF = row.TYPEOF;
        auto& children = top[static_cast<std::size_t>(lastTop)].children;
        children.push_back({date(row.DATAEVENT), info, {}});
        // Taken again after the push_back, which may have moved the children and left the old
        // pointer dangling.
        parent = &children.back();
        addTratamente(*parent, row.IDAA);
        break;
      }
      case kTratamentDat:
        // Adds something only when the treatments of this IDAA were not already listed with their
        // date node.
        if (parent) addTratamente(*parent, row.IDAA);
        break;
      case kRapel: {
        TRecordINFO info;
        // For a booster both IDs hold the booster's own ID; aIDAATD being set is what marks the
        // node as a booster for the buttons.
        info.aIDAA = info.aIDAATD = row.IDAA;
        info.aTYPEOF = kRapel;
        top.push_back({row.AFECTIUNE + " (rapel)", info, {}});
        // A booster is not an affliction: later dates do not go under it.
        lastTop = -1;
        top.back().children.push_back({date(row.DATAEVENT), info, {}});
        parent = &top.back().children.back();
        if (aSource.rapel)
          if (const std::optional<TTratamentNodeRow> r = aSource.rapel(row.IDAA)) {
            TAfectiuneTreeNode node;
            node.text = r->TRATAMENT;
            node.info.aIDAA = node.info.aIDAATD = r->ID;
            node.info.aID_M = r->IDMEDICAMENT > 0 ? r->IDMEDICAMENT : -1;
            node.info.aID_T = r->IDTRATAMENT > 0 ? r->IDTRATAMENT : -1;
            node.info.aTYPEOF = kRapel;
            parent->children.push_back(std::move(node));
          }
        // Treatment rows that follow must not land under the booster.
        parent = nullptr;
        break;
      }
      default:
        break;
    }
  }
  return top;
}

// Enabling depends on the IDs and the role, the captions on the kind of item. Role 3 with aIDAA 5
// and aIDAATM 0 may edit the affliction, but not delete it, and both treatment buttons stay off.
TAfectiuniButtons AfectiuniButtonsFor(const TRecordINFO& aInfo, int aRole, bool aVendor) {
  TAfectiuniButtons b;
  const bool change = aVendor || aRole <= 3;
  const bool remove = aVendor || aRole <= 2;
  b.modificaAfectiune = aInfo.aIDAA >= 1 && change;
  b.stergeAfectiune = aInfo.aIDAA >= 1 && remove;
  b.modificaTratament = aInfo.aIDAATM >= 1 && change;
  b.stergeTratament = aInfo.aIDAATM >= 1 && remove;
  b.captionModificaAfectiune = "Modifica Afectiune";
  b.captionStergeAfectiune = "Sterge Afectiune";
  b.captionModificaTratament = b.captionStergeTratament = "-";
  if (aInfo.aID_M > 0) {
    b.captionModificaTratament = "Modifica Medicament";
    b.captionStergeTratament = "Sterge Medicament";
  } else if (aInfo.aID_T > 0) {
    b.captionModificaTratament = "Modifica Tratament";
    b.captionStergeTratament = "Sterge Tratament";
  }
  // Must come last: a booster's node may carry a medicine ID, and its captions replace those set
  // above.
  if (aInfo.aIDAATD >= 1) {
    b.captionModificaAfectiune = "Modifica Rapel";
    b.captionStergeAfectiune = "Sterge Rapel";
    b.captionModificaTratament = b.captionStergeTratament = "-";
  }
  return b;
}

// The ID is chosen by kind, since the kinds live in different tables: a treatment is deleted by
// aIDAATM, a booster by aIDAATD, the others by aIDAA.
std::optional<TAfectiuneDelete> AfectiuneDeleteFor(const TRecordINFO& aInfo) {
  switch (aInfo.aTYPEOF) {
    case kAfectiune:
      return TAfectiuneDelete{"Sunteti sigur ca doriti sa stergeti acesta afectiune asociata animalului?",
                              aInfo.aIDAA, kAfectiune};
    case kDataTratament:
      return TAfectiuneDelete{
          "Sunteti sigur ca doriti sa stergeti acesta data de tratament asociata animalului?", aInfo.aIDAA,
          kDataTratament};
    case kTratamentDat:
      return TAfectiuneDelete{"Sunteti sigur ca doriti sa stergeti acest tratament asociat animalului?",
                              aInfo.aIDAATM, kTratamentDat};
    case kDataControl:
      // The control entry itself, with what hangs under it, as a dated node.
      return TAfectiuneDelete{
          "Sunteti sigur ca doriti sa stergeti acesta data de control asociata animalului?", aInfo.aIDAA,
          kDataTratament};
    case kRapel:
      return TAfectiuneDelete{"Sunteti sigur ca doriti sa stergeti acest rapel asociat animalului?",
                              aInfo.aIDAATD, kRapel};
    default:
      return std::nullopt;
  }
}

// The time of day is cut off first. From 45000.6 with 3 repetitions of 7 days come 45007, 45014
// and 45021; the starting day is not included, and zero repetitions give an empty list.
std::vector<TDateTime> RapelDates(TDateTime aDataAfectiune, int aRepetari, int aInterval) {
  std::vector<TDateTime> dates;
  const TDateTime day = std::floor(aDataAfectiune);
  for (int k = 1; k <= aRepetari; ++k) dates.push_back(day + static_cast<double>(k) * aInterval);
  return dates;
}

bool ExistAfectiuneIdentica(TNorvaBaseClass* aReadTransaction, int aIDAnimal, int aIDAfectiune,
                            TDateTime aData, int aTypeOf, int aExcludeID) {
  TValidation validation;
  validation.AddValidationItem("IDANIMAL", ftInteger, TVariant(aIDAnimal));
  validation.AddValidationItem("IDAFECTIUNE", ftInteger, TVariant(aIDAfectiune));
  validation.AddValidationItem("DATAEVENT", ftDate, TVariant(aData));
  validation.AddValidationItem("TYPEOF", ftInteger, TVariant(aTypeOf));
  validation.AddExclusionItem("ID", ftInteger, TVariant(aExcludeID));
  // ExistDuplicateRecord needs a place for the found ID; here only the yes or no is used.
  int other = 0;
  return validation.ExistDuplicateRecord(aReadTransaction, "ANIMALE_AFECTIUNI", other);
}

}  // namespace bovaris
