#pragma once

#include "data/Sqlite.h"
#include "shell/history/Entry.h"
#include "shell/history/SentRecords.h"

#include <cstdint>
#include <optional>
#include <string>

// The records kept for each target model, which its scale files hold: the
// baseline of a dry run and of --changed-since last.
namespace pondus::history {

struct KeptForm;

// The records kept for the target model as the history holds them, with the
// start of the run they last came from.
struct KeptRow {
    const KeptForm* form;
    std::string started;
    std::string packed;

    void unpackEach(const RecordVisitor& visit) const;
};
std::optional<KeptRow> keptRow(sqlite::Database& db, const std::string& target);

// Adds the records the run leaves kept; true when the records kept before
// are then to go (removeRecordsKeptBefore).
bool changeKeptRecords(sqlite::Database& db, const HistoryEntry& entry, int64_t runId,
                       const SentRecords* records);

// Removes the records kept for the target model by runs other than runId,
// but for the sends whose files are kept.
void removeRecordsKeptBefore(sqlite::Database& db, const std::string& target, int64_t runId);

// Removes the records of the target model's sends whose files are no longer
// kept, but the newest, which the scale files hold.
void dropRecordsOfSendsNoLongerKept(sqlite::Database& db, const std::string& target);

// Calls visit with each record of the run, a send whose files are kept; false
// when there are none.
bool forEachRecordOfKeptSend(sqlite::Database& db, int64_t runId, const RecordVisitor& visit);

} // namespace pondus::history
