// The SQL of the synchronised tables, built from their lists: the rows of a
// table changed since a version (read on the server's copy), the local dirty
// rows to send, and the dirty rows an inner join keeps from being sent.
#pragma once

#include <string>

namespace bovaris {

// Lines joined with CR LF. Rows of version aStartVersion and above, ordered by ID,
// with each parent's IDGLOBAL under its alias.
std::string SyncReceiveSQL(int aCode, int aStartVersion);
// The local rows with ISDIRTY = 1 and their parents' IDGLOBAL.
std::string SyncSendSQL(int aCode);
// The IDs of dirty rows whose required parent is missing where the send query
// joins it with an inner join; "" for a table without such a join.
std::string SyncKeptOutSQL(int aCode);

}  // namespace bovaris
