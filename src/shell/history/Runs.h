#pragma once

#include "data/Sqlite.h"
#include "shell/history/Entry.h"

#include <cstdint>
#include <string>
#include <vector>

// The runs of the send history: Runs, RunFiles, LinkOutcomes and Restores.
namespace pondus::history {

// Adds the run with its files, what its link program did and where a restore
// took its files from; its run number.
int64_t insertRunRows(sqlite::Database& db, const HistoryEntry& entry);

// The query of the runs that meet the condition (what follows WHERE), with
// what their link program did and where a restore took its files from.
std::string runsQuery(sqlite::Database& db, const char* condition);
// The run of a row of runsQuery's query, without its files.
HistoryEntry entryOfRow(const sqlite::Statement& row);
std::vector<HistoryFile> filesOfRun(sqlite::Database& db, int64_t runId);

// Adds how the run's link program came out.
void insertLinkOutcome(sqlite::Database& db, int64_t runId, const LinkOutcome& outcome);

} // namespace pondus::history
