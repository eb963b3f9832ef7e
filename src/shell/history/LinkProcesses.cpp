/*
 * Keeps a row in LinkProcesses for each link program started for a target model, and ties it to
 * its run once the run is recorded. A start adds a row whose RunId is NULL. assignLinkProcess
 * later claims that row, or adds one first. lastLinkProcess reads the row inserted last.
 */
#include "shell/history/LinkProcesses.h"

#include "shell/history/Schema.h"

namespace pondus::history {

void insertLinkProcess(sqlite::Database& db, const LinkProcess& process) {
    sqlite::Statement row(db, "INSERT INTO LinkProcesses (ProcessId, Target, Program, Started)"
                              " VALUES (?, ?, ?, ?)");
    row.bind(1, int64_t(process.processId)).bind(2, process.target);
    row.bind(3, process.program).bind(4, process.started);
    row.run();
}

void assignLinkProcess(sqlite::Database& db, int64_t runId, const LinkProcess& process) {
    // A row that is still unassigned, with the same process id and target, means the start was
    // recorded.
    sqlite::Statement missing(db, "SELECT 1 FROM LinkProcesses WHERE ProcessId = ? AND Target = ?"
                                  " AND RunId IS NULL");
    missing.bind(1, int64_t(process.processId)).bind(2, process.target);
    // When the start went unrecorded, the row is added first so that the UPDATE has one to set.
    if (!missing.step())
        insertLinkProcess(db, process);
    // Only rows whose RunId is NULL are taken, so rows already given to a run stay as they are.
    sqlite::Statement assign(db, "UPDATE LinkProcesses SET RunId = ? WHERE ProcessId = ?"
                                 " AND Target = ? AND RunId IS NULL");
    assign.bind(1, runId).bind(2, int64_t(process.processId)).bind(3, process.target);
    assign.run();
}

std::optional<LinkProcess> lastLinkProcess(sqlite::Database& db, const std::string& target) {
    // Histories without the table give nothing instead of failing the query.
    if (!hasTable(db, "LinkProcesses"))
        return std::nullopt;
    // rowid DESC picks the row inserted last for the target.
    sqlite::Statement last(db, "SELECT ProcessId, Program, Started FROM LinkProcesses"
                               " WHERE Target = ? ORDER BY rowid DESC LIMIT 1");
    last.bind(1, target);
    if (!last.step())
        return std::nullopt;
    return LinkProcess{last.integer(0), target, last.text(1), last.text(2)};
}

} // namespace pondus::history
