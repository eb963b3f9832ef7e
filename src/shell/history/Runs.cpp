/*
 * Writes a run's history entry across Runs, RunFiles, LinkOutcomes, LinkProcesses and Restores,
 * and reads it back. insertRunRows inserts the Runs row first and uses its rowid as the RunId of
 * every dependent row. runsQuery builds a SELECT whose column positions are the ones entryOfRow
 * reads, with NULL in place of tables that older histories lack. filesOfRun supplies the files
 * separately.
 */
#include "shell/history/Runs.h"

#include "shell/history/LinkProcesses.h"
#include "shell/history/Schema.h"

namespace pondus::history {

namespace {

// Lines are joined by LF, the form splitLines reads back, so {"a", "b"} becomes "a\nb".
std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    // Empty text gives no lines, so {""} is stored as "" and reads back as no lines.
    if (text.empty())
        return lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The part after the last LF is kept even when empty, so "a\n" gives "a" and "".
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace

void insertLinkOutcome(sqlite::Database& db, int64_t runId, const LinkOutcome& outcome) {
    sqlite::Statement row(db, "INSERT INTO LinkOutcomes VALUES (?, ?, ?, ?, ?)");
    row.bind(1, runId);
    // Without an exit code, column 2 stays unbound and is stored as NULL.
    if (outcome.exitCode)
        row.bind(2, int64_t(*outcome.exitCode));
    row.bindReal(3, outcome.seconds).bind(4, int64_t(outcome.stillRunning));
    row.bind(5, joinedLines(outcome.logLines));
    row.run();
}

int64_t insertRunRows(sqlite::Database& db, const HistoryEntry& entry) {
    sqlite::Statement run(db,
                          "INSERT INTO Runs (Started, Finished, Source, Target, Outcome, Message,"
                          " Records, ChangedSince, LinkProgram, LinkParameters, LinkStarted)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    run.bind(1, entry.started).bind(2, entry.finished).bind(3, entry.source);
    run.bind(4, entry.target).bind(5, entry.outcome).bind(6, entry.message);
    run.bind(7, entry.records).bindOptional(8, entry.changedSince);
    // With no link program, columns 9 to 11 stay NULL, and entryOfRow reads NULL LinkProgram as no
    // link program.
    if (entry.linkProgram) {
        run.bind(9, entry.linkProgram->program).bind(10, entry.linkProgram->parameters);
        run.bind(11, int64_t(entry.linkProgram->started));
    }
    run.run();
    // This is the new Runs row's RunId, and it must be read before any other insert changes the
    // last rowid.
    int64_t runId = db.lastRowId();

    sqlite::Statement file(db, "INSERT INTO RunFiles VALUES (?, ?, ?, ?, ?)");
    for (size_t i = 0; i < entry.files.size(); ++i) {
        file.bind(1, runId).bind(2, int64_t(i)).bind(3, entry.files[i].name);
        file.bind(4, int64_t(entry.files[i].bytes)).bind(5, entry.files[i].sha256);
        file.run();
    }
    if (entry.linkProgram && entry.linkProgram->outcome) {
        const LinkOutcome& outcome = *entry.linkProgram->outcome;
        insertLinkOutcome(db, runId, outcome);
        // Only an outcome that carries a process id claims or adds its LinkProcesses row.
        if (outcome.processId)
            assignLinkProcess(
                db, runId,
                {outcome.processId, entry.target, entry.linkProgram->program, entry.started});
    }
    if (entry.restoredFrom) {
        sqlite::Statement restore(db, "INSERT INTO Restores VALUES (?, ?)");
        restore.bind(1, runId).bind(2, *entry.restoredFrom);
        restore.run();
    }
    return runId;
}

std::vector<HistoryFile> filesOfRun(sqlite::Database& db, int64_t runId) {
    sqlite::Statement files(db, "SELECT Name, Bytes, Sha256 FROM RunFiles WHERE RunId = ?"
                                " ORDER BY Position");
    files.bind(1, runId);
    std::vector<HistoryFile> result;
    while (files.step())
        result.push_back({files.text(0), uint64_t(files.integer(1)), files.text(2)});
    return result;
}

HistoryEntry entryOfRow(const sqlite::Statement& row) {
    HistoryEntry entry;
    // Indexes follow runsQuery's select list: 0 to 11 come from Runs, 12 to 15 from LinkOutcomes,
    // 16 is FromRun and 17 is ProcessId.
    entry.run = row.integer(0);
    entry.started = row.text(1);
    entry.finished = row.text(2);
    entry.source = row.text(3);
    entry.target = row.text(4);
    entry.outcome = row.text(5);
    entry.message = row.text(6);
    entry.records = row.integer(7);
    if (!row.isNull(8))
        entry.changedSince = row.text(8);
    if (!row.isNull(9)) {
        HistoryLinkProgram& link = entry.linkProgram.emplace();
        link.program = row.text(9);
        link.parameters = row.text(10);
        link.started = row.integer(11) != 0;
    }
    // Seconds is NOT NULL in LinkOutcomes, so a NULL in column 13 means the LEFT JOIN found no
    // outcome row.
    if (entry.linkProgram && !row.isNull(13)) {
        LinkOutcome& outcome = entry.linkProgram->outcome.emplace();
        if (!row.isNull(12))
            outcome.exitCode = int(row.integer(12));
        outcome.seconds = row.real(13);
        outcome.stillRunning = row.integer(14) != 0;
        outcome.logLines = splitLines(row.text(15));
        if (!row.isNull(17))
            outcome.processId = row.integer(17);
    }
    if (!row.isNull(16))
        entry.restoredFrom = row.integer(16);
    return entry;
}

// Histories made before the link outcomes, the restores and the link
// programs' processes were kept lack their tables.
std::string runsQuery(sqlite::Database& db, const char* condition) {
    // Missing tables become NULL columns, so every row keeps the same column positions.
    bool outcomes = hasTable(db, "LinkOutcomes");
    bool restores = hasTable(db, "Restores");
    bool processes = hasTable(db, "LinkProcesses");
    return std::string("SELECT Runs.RunId, Started, Finished, Source, Target, Outcome, Message,"
                       " Records, ChangedSince, LinkProgram, LinkParameters, LinkStarted, ") +
           (outcomes ? "ExitCode, Seconds, StillRunning, LogLines, " : "NULL, NULL, NULL, NULL, ") +
           (restores ? "FromRun, " : "NULL, ") +
           (processes ? "(SELECT ProcessId FROM LinkProcesses AS Process"
                        " WHERE Process.RunId = Runs.RunId)"
                      : "NULL") +
           " FROM Runs" + (outcomes ? " LEFT JOIN LinkOutcomes USING (RunId)" : "") +
           (restores ? " LEFT JOIN Restores USING (RunId)" : "") + " WHERE " + condition;
}

} // namespace pondus::history
