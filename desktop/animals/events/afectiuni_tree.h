// The health record of one animal as a tree (afflictions, their treatment
// and control dates, what was given under each, planned boosters) and the
// state of the register's buttons for a selected entry. No window here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text/types.h"

namespace bovaris {

class TNorvaBaseClass;

// Node kinds of the health record.
inline constexpr int kAfectiune = 21;
inline constexpr int kDataTratament = 22;
inline constexpr int kTratamentDat = 23;
inline constexpr int kDataControl = 25;
inline constexpr int kRapel = 26;

// The selected entry; -1 where not set.
struct TRecordINFO {
  int aIDAA = -1;    // affliction entry (ANIMALE_AFECTIUNI), or the booster for kind 26
  int aIDAATM = -1;  // treatment row (ANIMALE_AFECTIUNI_TMED)
  int aIDAATD = -1;  // booster row (ANIMALE_AFECTIUNI_TODO)
  int aID_M = -1;    // medicine
  int aID_T = -1;    // treatment
  int aTYPEOF = -1;  // entry kind
  bool operator==(const TRecordINFO&) const = default;
};

// A row of the animal's afflictions list (its nodes in tree order).
struct TAfectiuneNodeRow {
  int IDAA = 0;
  int TYPEOF = 0;
  std::string AFECTIUNE;
  TDateTime DATAEVENT = 0;
};

// A treatment or medicine given under a node, or the one a booster plans.
struct TTratamentNodeRow {
  int ID = 0;
  int IDAA = 0;
  int IDTRATAMENT = 0;
  int IDMEDICAMENT = 0;
  std::string TRATAMENT;  // the display text
};

struct TAfectiuneTreeNode {
  std::string text;
  TRecordINFO info;
  std::vector<TAfectiuneTreeNode> children;
};

struct TAfectiuneTreeSource {
  // What was given under a node (by its ID).
  std::function<std::vector<TTratamentNodeRow>(int aIDAA)> tratamente;
  // The booster of that ID, when it exists.
  std::function<std::optional<TTratamentNodeRow>(int aIDRapel)> rapel;
  // The date as the tree shows it.
  std::function<std::string(TDateTime)> dateText;
};

// An affliction: a top node with its name and a date node under it, which
// takes what was given on that day. A treatment or control date: a date node
// under the last affliction, with what was given on it. A booster: a top node
// "<name> (rapel)", its date node and the planned treatment under it.
std::vector<TAfectiuneTreeNode> BuildTree(const std::vector<TAfectiuneNodeRow>& aRows,
                                          const TAfectiuneTreeSource& aSource);

// The edit and delete buttons of the register for a selection and a role
// (1 highest, 4 only looks; the service login may do everything).
struct TAfectiuniButtons {
  bool modificaAfectiune = false, stergeAfectiune = false;
  bool modificaTratament = false, stergeTratament = false;  // the treatment buttons show only when enabled
  std::string captionModificaAfectiune, captionStergeAfectiune;
  std::string captionModificaTratament, captionStergeTratament;
};
TAfectiuniButtons AfectiuniButtonsFor(const TRecordINFO& aInfo, int aRole, bool aVendor);

// The question asked before a delete by the selection's kind, the row it
// deletes and the kind the delete runs as; false when nothing is deleted.
struct TAfectiuneDelete {
  std::string question;
  int id = -1;
  int typeOf = -1;
};
std::optional<TAfectiuneDelete> AfectiuneDeleteFor(const TRecordINFO& aInfo);

// The booster dates: the affliction's day plus k times the interval, k = 1..repetitions.
std::vector<TDateTime> RapelDates(TDateTime aDataAfectiune, int aRepetari, int aInterval);

// Whether another entry (not aExcludeID) of the animal has the affliction on
// that day with that kind; aReadTransaction: a transaction of the query layer.
bool ExistAfectiuneIdentica(TNorvaBaseClass* aReadTransaction, int aIDAnimal, int aIDAfectiune,
                            TDateTime aData, int aTypeOf, int aExcludeID);

}  // namespace bovaris
