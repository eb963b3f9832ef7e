#include "shell/history/Store.h"

#include "platform/Paths.h"
#include "shell/history/Damage.h"
#include "shell/history/KeptRecords.h"
#include "shell/history/KeptSends.h"
#include "shell/history/LinkProcesses.h"
#include "shell/history/Runs.h"
#include "shell/history/Schema.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace pondus {

using namespace history;

namespace {

std::optional<LastSend> keptSend(sqlite::Database& db, const std::string& target) {
    std::optional<KeptRow> row = keptRow(db, target);
    if (!row)
        return std::nullopt;
    LastSend send{row->started, {}};
    row->unpackEach([&](const SentRecord& record) { send.records.push_back(record); });
    return send;
}

// Adds the run, and changes what is kept for its target model; its run number.
int64_t insertRun(sqlite::Database& db, const HistoryEntry& entry, const SentRecords* records,
                  const KeptFiles* kept) {
    int64_t runId = insertRunRows(db, entry);
    // Everything new goes in before anything old is deleted: a page freed
    // and used again in one transaction is first copied to the journal, and
    // with the small cache every such copy costs a sync of the journal.
    bool replacesKept = changeKeptRecords(db, entry, runId, records);
    if (kept)
        addKeptSend(db, entry, runId, *kept);
    if (replacesKept)
        removeRecordsKeptBefore(db, entry.target, runId);
    if (kept)
        dropKeptSendsBeyond(db, entry, *kept);
    return runId;
}

std::filesystem::path historyPath(const std::string& appFolder) {
    return resolveName(joinName(appFolder, "Log\\History.db"));
}

std::unique_ptr<sqlite::Database> openHistory(const std::filesystem::path& file) {
    auto db = std::make_unique<sqlite::Database>(file, sqlite::Access::ReadOnly);
    return holdsHistory(*db) ? std::move(db) : nullptr;
}

// A write that was cut off (the process killed inside its commit) leaves a hot
// journal, which a read-only connection cannot roll back: it fails with
// SQLITE_READONLY. A writable connection rolls it back on its first read, as
// SQLite does on every writable open; one that cannot makes the read fail
// saying why.
void rollBackCutOffWrite(const std::string& appFolder, const std::filesystem::path& file) {
    try {
        sqlite::Database db(file, sqlite::Access::ReadWrite);
        db.exec("SELECT count(*) FROM sqlite_master");
    } catch (const sqlite::Error& error) {
        throw Error("The send history " + historyFileName(appFolder) +
                    " cannot be read: a write to it was cut off and cannot be rolled back"
                    " here: " +
                    error.what());
    }
}

// The history opened for reading, or nothing when there is none yet.
std::unique_ptr<sqlite::Database> openForReading(const std::string& appFolder) {
    std::filesystem::path file = historyPath(appFolder);
    if (!std::filesystem::exists(file))
        return nullptr;
    try {
        return openHistory(file);
    } catch (const sqlite::Error& error) {
        if (error.code() != SQLITE_READONLY)
            throw;
    }
    rollBackCutOffWrite(appFolder, file);
    return openHistory(file);
}

// A read that failed: a damaged history is moved aside so that reads and runs
// go on as with none, and the warning is thrown; any other failure is thrown
// as an Error that names the history.
[[noreturn]] void readingFailed(const std::string& appFolder, const sqlite::Error& error) {
    if (!isDamage(error.code()))
        throw Error("The send history " + historyFileName(appFolder) +
                    " cannot be read: " + error.what());
    MovedAside moved = moveAsideDamaged(historyPath(appFolder), error.what());
    if (!moved.copy)
        throw Error(moved.warning);
    throw HistoryMovedAside(moved.warning);
}

// The history opened for writing, its folder created when missing.
std::unique_ptr<sqlite::Database> openForWriting(const std::string& appFolder,
                                                 const std::filesystem::path& file) {
    if (!createFolders(joinName(appFolder, "Log")))
        throw sqlite::Error(SQLITE_CANTOPEN, "cannot create the folder Log");
    return std::make_unique<sqlite::Database>(file, sqlite::Access::ReadWrite);
}

// Makes the change in one transaction of the history, which is created when
// missing.
void changeHistory(const std::string& appFolder, const std::filesystem::path& file,
                   const std::function<void(sqlite::Database&)>& change) {
    std::unique_ptr<sqlite::Database> opened = openForWriting(appFolder, file);
    sqlite::Database& db = *opened;
    // Pages of 16 KiB for a new history: the kept records and files of a
    // send are values of tens of kilobytes, each in a quarter of the pages
    // the default takes. Pages of 64 KiB were a little quicker to write, but blocks that
    // size make the C library map, unmap and tidy its memory differently, and
    // the sends that followed in the same process (the window's) took up to
    // 20 ms longer. An existing history keeps the page size it has.
    db.exec("PRAGMA page_size = 16384");
    // The pages a run changes stay in memory until the commit writes them: a
    // cache that spilled synced the journal before each spill. A send of
    // 100,000 items writes 16 pages.
    db.exec("PRAGMA cache_size = 16");
    db.exec("PRAGMA cache_spill = OFF");
    // The journal file is kept between runs and only its header cleared:
    // deleting and creating it again cost each run more than the rest of
    // its commit.
    db.exec("PRAGMA journal_mode = PERSIST");
    // Some builds of SQLite overwrite every page they free, and journal it
    // first; the history keeps nothing secret, and for the records a send
    // replaces that doubled what its entry writes.
    db.exec("PRAGMA secure_delete = OFF");
    sqlite::Transaction transaction(db, sqlite::Transaction::Start::Immediate);
    holdsHistory(db); // a damaged history fails here, before anything is added to it
    createTables(db);
    change(db);
    transaction.commit();
}

int64_t writeRun(const std::string& appFolder, const std::filesystem::path& file,
                 const HistoryEntry& entry, const SentRecords* records, const KeptFiles* kept) {
    int64_t runId = 0;
    changeHistory(appFolder, file,
                  [&](sqlite::Database& db) { runId = insertRun(db, entry, records, kept); });
    return runId;
}

// The failure of writeRun, or nothing when the run is written.
std::optional<sqlite::Error> tryWriteRun(const std::string& appFolder,
                                         const std::filesystem::path& file,
                                         const HistoryEntry& entry, const SentRecords* records,
                                         const KeptFiles* kept, int64_t* runNumber) {
    try {
        int64_t runId = writeRun(appFolder, file, entry, records, kept);
        if (runNumber)
            *runNumber = runId;
        return std::nullopt;
    } catch (const sqlite::Error& error) {
        return error;
    }
}

} // namespace

std::string historyFileName(const std::string& appFolder) {
    return nameText(historyPath(appFolder));
}

HistoryWrite writeHistoryRun(const std::string& appFolder, const HistoryEntry& entry,
                             const SentRecords* records, const KeptFiles* kept,
                             int64_t* runNumber) {
    std::filesystem::path file = historyPath(appFolder);
    std::optional<sqlite::Error> failure =
        tryWriteRun(appFolder, file, entry, records, kept, runNumber);
    if (!failure)
        return {true, std::nullopt};
    if (!isDamage(failure->code()))
        return {false,
                "The send history " + nameText(file) + " could not be written: " + failure->what()};
    MovedAside moved = moveAsideDamaged(file, failure->what());
    if (!moved.copy)
        return {false, moved.warning};
    // The run goes into the new history, which would otherwise start with the next one.
    if (std::optional<sqlite::Error> again =
            tryWriteRun(appFolder, file, entry, records, kept, runNumber))
        return {false, moved.warning + "; this run could not be written in it: " + again->what()};
    return {true, moved.warning};
}

std::optional<std::string> writeHistoryEntry(const std::string& appFolder,
                                             const HistoryEntry& entry, const SentRecords* records,
                                             const KeptFiles* kept) {
    return writeHistoryRun(appFolder, entry, records, kept).warning;
}

std::optional<std::string> addLinkOutcome(const std::string& appFolder, int64_t run,
                                          const LinkOutcome& outcome) {
    std::filesystem::path file = historyPath(appFolder);
    try {
        std::unique_ptr<sqlite::Database> db = openForWriting(appFolder, file);
        sqlite::Transaction transaction(*db, sqlite::Transaction::Start::Immediate);
        holdsHistory(*db);
        createTables(*db);
        insertLinkOutcome(*db, run, outcome);
        transaction.commit();
        return std::nullopt;
    } catch (const sqlite::Error& error) {
        return "The send history " + nameText(file) +
               " could not take how the link program of run " + std::to_string(run) +
               " ended: " + error.what();
    }
}

std::vector<HistoryEntry> readHistory(const std::string& appFolder,
                                      const std::optional<std::string>& target,
                                      std::optional<int> last) {
    try {
        std::unique_ptr<sqlite::Database> db = openForReading(appFolder);
        if (!db)
            return {};
        std::string query =
            runsQuery(*db, "(?1 IS NULL OR Target = ?1) ORDER BY RunId DESC LIMIT ?2");
        sqlite::Statement runs(*db, query.c_str());
        runs.bindOptional(1, target).bind(2, int64_t(last.value_or(-1)));
        std::vector<HistoryEntry> entries;
        while (runs.step()) {
            entries.push_back(entryOfRow(runs));
            entries.back().files = filesOfRun(*db, runs.integer(0));
        }
        return entries;
    } catch (const sqlite::Error& error) {
        readingFailed(appFolder, error);
    }
}

std::optional<LastSend> lastCompletedSend(const std::string& appFolder, const std::string& target) {
    try {
        std::unique_ptr<sqlite::Database> db = openForReading(appFolder);
        return db ? keptSend(*db, target) : std::nullopt;
    } catch (const sqlite::Error& error) {
        readingFailed(appFolder, error);
    }
}

bool forEachKeptRecord(const std::string& appFolder, const std::string& target,
                       const std::function<void(const SentRecord&)>& visit) {
    try {
        std::unique_ptr<sqlite::Database> db = openForReading(appFolder);
        std::optional<KeptRow> row = db ? keptRow(*db, target) : std::nullopt;
        if (row)
            row->unpackEach(visit);
        return row.has_value();
    } catch (const sqlite::Error& error) {
        readingFailed(appFolder, error);
    }
}

std::optional<int64_t> lastFullSendRecords(const std::string& appFolder,
                                           const std::string& target) {
    try {
        std::unique_ptr<sqlite::Database> db = openForReading(appFolder);
        if (!db)
            return std::nullopt;
        sqlite::Statement send(*db,
                               "SELECT Records FROM Runs WHERE Target = ? AND Outcome = 'completed'"
                               " AND ChangedSince IS NULL AND RunId IN (SELECT RunId FROM RunFiles)"
                               " ORDER BY RunId DESC LIMIT 1");
        send.bind(1, target);
        return send.step() ? std::optional(send.integer(0)) : std::nullopt;
    } catch (const sqlite::Error& error) {
        readingFailed(appFolder, error);
    }
}

std::optional<std::string> recordLinkProcess(const std::string& appFolder,
                                             const LinkProcess& process) {
    std::filesystem::path file = historyPath(appFolder);
    try {
        changeHistory(appFolder, file,
                      [&](sqlite::Database& db) { insertLinkProcess(db, process); });
        return std::nullopt;
    } catch (const sqlite::Error& error) {
        return "The send history " + nameText(file) +
               " could not record the link program's process: " + error.what();
    }
}

std::optional<LinkProcess> lastLinkProcess(const std::string& appFolder,
                                           const std::string& target) {
    try {
        std::unique_ptr<sqlite::Database> db = openForReading(appFolder);
        return db ? history::lastLinkProcess(*db, target) : std::nullopt;
    } catch (const sqlite::Error& error) {
        readingFailed(appFolder, error);
    }
}

KeptSend keptSendOf(const std::string& appFolder, const std::string& target,
                    std::optional<int64_t> run) {
    try {
        std::unique_ptr<sqlite::Database> db = openForReading(appFolder);
        if (!db)
            noKeptSend(target, run, "there is no send history");
        return readKeptSend(*db, target, run);
    } catch (const sqlite::Error& error) {
        readingFailed(appFolder, error);
    }
}

} // namespace pondus
