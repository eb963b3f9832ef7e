/*
 * Stores, trims and reads back the packed files of completed sends for each target model, so that
 * a send can be restored. addKeptSend writes one KeptSends row and one KeptFiles row per packed
 * file, keyed by the run number. dropKeptSendsBeyond trims a target to its newest keepSends sends
 * and deletes the files and records left without a send. readKeptSend picks the run, either the
 * one given or the completed send before the last, and reloads its entry, records and packed
 * files. It then checks that they form a whole send, and every failure throws through noKeptSend.
 */
#include "shell/history/KeptSends.h"

#include "base/Error.h"
#include "exports/TargetModels.h"
#include "shell/history/KeptRecords.h"
#include "shell/history/Runs.h"
#include "shell/history/Schema.h"

#include <algorithm>

namespace pondus::history {

namespace {

// The run number of the completed send before the target model's last one.
std::optional<int64_t> sendBeforeLast(sqlite::Database& db, const std::string& target) {
    // OFFSET 1 skips the newest completed send, and only runs with RunFiles rows count. With such
    // sends 7, 9 and 12 the result is 9.
    sqlite::Statement sends(db, "SELECT RunId FROM Runs WHERE Target = ? AND Outcome = 'completed'"
                                " AND RunId IN (SELECT RunId FROM RunFiles)"
                                " ORDER BY RunId DESC LIMIT 1 OFFSET 1");
    sends.bind(1, target);
    // Nothing when fewer than two such sends exist.
    return sends.step() ? std::optional(sends.integer(0)) : std::nullopt;
}

// A run of the model switched in all its files together; a kept run with
// fewer, or whose recorded and kept files differ in number, would put half a
// pair back on the scale.
void checkWhole(const KeptSend& kept, const std::string& target, std::optional<int64_t> run) {
    // noKeptSend never returns, so model is found whenever the later checks read it.
    const TargetModel* model = findTargetModel(target);
    size_t recorded = kept.entry.files.size();
    std::string damaged = "its entry in the send history is damaged: ";
    if (!model)
        noKeptSend(target, run, "no scale model has that name");
    // For example, a model whose send switches in 2 files fails here when the entry names 1.
    if (recorded != model->runFiles())
        noKeptSend(target, run,
                   damaged + "it names " + std::to_string(recorded) + " of the " +
                       std::to_string(model->runFiles()) + " files a send to " + target +
                       " switches in");
    if (kept.packed.size() != recorded)
        noKeptSend(target, run,
                   damaged + "it names " + std::to_string(recorded) + " files and keeps " +
                       std::to_string(kept.packed.size()));
}

} // namespace

void addKeptSend(sqlite::Database& db, const HistoryEntry& entry, int64_t runId,
                 const KeptFiles& kept) {
    // Nothing is written unless keeping is on, the run completed, it named files, and there is
    // exactly one packed file per named file.
    bool keepsThis = kept.keepSends > 0 && entry.outcome == "completed" && !entry.files.empty() &&
                     kept.packed.size() == entry.files.size();
    if (keepsThis) {
        sqlite::Statement send(db, "INSERT INTO KeptSends VALUES (?, ?)");
        send.bind(1, runId).bind(2, entry.target);
        send.run();
        sqlite::Statement file(db, "INSERT INTO KeptFiles VALUES (?, ?, ?)");
        // Position i keeps the order of entry.files, which readKeptSend restores with ORDER BY
        // Position.
        for (size_t i = 0; i < kept.packed.size(); ++i) {
            file.bind(1, runId).bind(2, int64_t(i)).bindBlob(3, kept.packed[i]);
            file.run();
        }
    }
}

void dropKeptSendsBeyond(sqlite::Database& db, const HistoryEntry& entry, const KeptFiles& kept) {
    // ?1 binds the target in both places. The subquery keeps the newest ?2 run numbers, so
    // keepSends 3 with sends 4, 6, 8 and 10 deletes 4.
    sqlite::Statement older(db, "DELETE FROM KeptSends WHERE Target = ?1 AND RunId NOT IN"
                                " (SELECT RunId FROM KeptSends WHERE Target = ?1"
                                " ORDER BY RunId DESC LIMIT ?2)");
    // A negative keepSends becomes 0, and LIMIT 0 keeps none, so every kept send of the target
    // goes.
    older.bind(1, entry.target).bind(2, int64_t(std::max(kept.keepSends, 0)));
    older.run();
    // This must follow the KeptSends delete. It removes the files of any target whose send row is
    // gone.
    db.exec("DELETE FROM KeptFiles WHERE RunId NOT IN (SELECT RunId FROM KeptSends)");
    dropRecordsOfSendsNoLongerKept(db, entry.target);
}

[[noreturn]] void noKeptSend(const std::string& target, std::optional<int64_t> run,
                             const std::string& why) {
    throw Error(run ? "Run " + std::to_string(*run) + " cannot be restored to " + target + ": " +
                          why
                    : "Nothing to restore to " + target + ": " + why);
}

KeptSend readKeptSend(sqlite::Database& db, const std::string& target, std::optional<int64_t> run) {
    // run itself stays as given for the messages, so a failure with no run named reads "Nothing to
    // restore to".
    std::optional<int64_t> runId = run ? run : sendBeforeLast(db, target);
    if (!runId)
        noKeptSend(target, run, "the send history holds no completed send before the last one");
    std::string query = runsQuery(db, "Runs.RunId = ?");
    sqlite::Statement row(db, query.c_str());
    row.bind(1, *runId);
    if (!row.step())
        noKeptSend(target, run, "the send history has no such run");
    // entryOfRow leaves the files empty, so filesOfRun fills them before the checks.
    KeptSend kept{entryOfRow(row), {}, {}};
    kept.entry.files = filesOfRun(db, *runId);
    if (kept.entry.target != target)
        noKeptSend(target, run, "it was a run of " + kept.entry.target);
    if (kept.entry.outcome != "completed" || kept.entry.files.empty())
        noKeptSend(target, run, "it is not a completed send");
    // Histories without the KeptSends table are refused before any query touches it.
    if (!hasTable(db, "KeptSends"))
        noKeptSend(target, run, "its files are no longer kept");
    // Each record is added to kept.records, and false means the run has no kept records.
    if (!forEachRecordOfKeptSend(db, *runId,
                                 [&](const SentRecord& record) { kept.records.add(record); }))
        noKeptSend(target, run, "its files are no longer kept");
    sqlite::Statement files(db, "SELECT Packed FROM KeptFiles WHERE RunId = ? ORDER BY Position");
    files.bind(1, *runId);
    while (files.step())
        kept.packed.push_back(files.text(0));
    if (kept.packed.empty())
        noKeptSend(target, run, "its files are no longer kept");
    // This runs last, once both the named files and the packed files are loaded.
    checkWhole(kept, target, run);
    return kept;
}

} // namespace pondus::history
