#pragma once

#include "base/Error.h"
#include "shell/history/Entry.h"
#include "shell/history/SentRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The send history: every SEND and conversion, from the window and from
// pondus-cli, as one entry of the SQLite database Log\History.db of the app
// folder, and the records of the last completed send of each target model.
namespace pondus {

// The records kept for a target model, which its scale files hold, and the
// start of the run that last brought them up to date.
struct LastSend {
    std::string started;
    std::vector<SentRecord> records;
};

// The history database of the app folder: Log\History.db.
std::string historyFileName(const std::string& appFolder);

// The files of a completed send, packed (FilePacker) in the order of its
// entry's files, to keep for a restore; keepSends: how many sends of its
// target model keep their files, the newest; 0 keeps none.
struct KeptFiles {
    std::vector<std::string> packed;
    int keepSends = 0;
};

// Writes a run in one transaction, creating the database and its folder when
// missing. The records kept for the run's target model follow what its scale
// files hold: a run that switched in files replaces them with the records
// given, or, as a send of the items changed since a date, updates them by PLU
// code. A recovered run keeps the records its switch record carried; one that
// gives none leaves none kept: what the files it switched in hold is not
// known. Without records given or files switched in
// (a conversion, a refused send) the kept records stay as they are.
// Says whether the run was written, and the warning to show. A damaged history,
// tables not as this program makes them included, is moved aside to a copy of
// its own, and the run starts a new one.
// With kept files, the run's files are kept with the records its scale files
// hold, and the sends of its target model beyond keepSends lose theirs.
struct HistoryWrite {
    bool written = false; // the run is in the history
    std::optional<std::string> warning;
};
// runNumber, when given, receives the run's number once it is written.
HistoryWrite writeHistoryRun(const std::string& appFolder, const HistoryEntry& entry,
                             const SentRecords* records, const KeptFiles* kept = nullptr,
                             int64_t* runNumber = nullptr);
// The same, for a caller that only shows the warning.
std::optional<std::string> writeHistoryEntry(const std::string& appFolder,
                                             const HistoryEntry& entry, const SentRecords* records,
                                             const KeptFiles* kept = nullptr);

// Adds how the link program of a run came out, for a run recorded while its
// program still ran (the window watches it after the send). Nothing when
// written, else the warning to show.
std::optional<std::string> addLinkOutcome(const std::string& appFolder, int64_t run,
                                          const LinkOutcome& outcome);

// A damaged history that a read found and moved aside, so that the next run
// starts a new one; the message, a warning, names the copy. The read has
// nothing to give, as with no history.
class HistoryMovedAside : public Error {
public:
    using Error::Error;
};

// The runs newest first, of one target model when given, at most last of them
// when given; nothing when there is no history. Never writes but to move a
// damaged history aside (HistoryMovedAside); fails with an Error when the
// history cannot be read.
std::vector<HistoryEntry> readHistory(const std::string& appFolder,
                                      const std::optional<std::string>& target,
                                      std::optional<int> last);

// Records a link program as it starts, before a run waits for it; nothing when
// recorded, else the warning to show.
std::optional<std::string> recordLinkProcess(const std::string& appFolder,
                                             const LinkProcess& process);

// The link program last started for the target model by a run that waited for
// it; nothing when none was. Fails as readHistory does.
std::optional<LinkProcess> lastLinkProcess(const std::string& appFolder, const std::string& target);

// The records kept for the target model; nothing when there are none. Fails
// as readHistory does.
std::optional<LastSend> lastCompletedSend(const std::string& appFolder, const std::string& target);

// Calls visit with each record kept for the target model, without holding
// them all unpacked at once; false when none are kept. Fails as readHistory does.
bool forEachKeptRecord(const std::string& appFolder, const std::string& target,
                       const std::function<void(const SentRecord&)>& visit);

// How many records the last completed send of all items of the target model
// carried; nothing when there is none. Fails as readHistory does.
std::optional<int64_t> lastFullSendRecords(const std::string& appFolder, const std::string& target);

// A completed send whose files the history keeps: its entry, its files packed
// in the order of the entry's, and the records its scale files hold.
struct KeptSend {
    HistoryEntry entry;
    std::vector<std::string> packed;
    SentRecords records;
};

// The kept send of run number run of the target model; without a run number
// the completed send before the model's last one. Fails with an Error that
// says why when there is no such send or its files are no longer kept.
KeptSend keptSendOf(const std::string& appFolder, const std::string& target,
                    std::optional<int64_t> run);

} // namespace pondus
