#pragma once

#include "data/Sqlite.h"

// The tables of the send history, as Schema.cpp writes them.
namespace pondus::history {

// Makes the tables the history lacks.
void createTables(sqlite::Database& db);

// Whether the database holds a history: false when it holds no table at all,
// as a history never written to. Fails as damaged (damage()) when a table is
// missing or not as this program makes it.
bool holdsHistory(sqlite::Database& db);

bool hasTable(sqlite::Database& db, const char* name);

} // namespace pondus::history
