#include "shell/history/Schema.h"

#include "shell/history/Damage.h"

#include <map>

namespace pondus::history {

namespace {

// The tables of the send history. A history is made, and any table it lacks
// added, by running these statements.
constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS Runs (RunId INTEGER PRIMARY KEY, Started TEXT NOT NULL,"
    " Finished TEXT NOT NULL, Source TEXT NOT NULL, Target TEXT NOT NULL, Outcome TEXT NOT NULL,"
    " Message TEXT NOT NULL, Records INTEGER NOT NULL, ChangedSince TEXT, LinkProgram TEXT,"
    " LinkParameters TEXT, LinkStarted INTEGER);"
    "CREATE TABLE IF NOT EXISTS RunFiles (RunId INTEGER NOT NULL, Position INTEGER NOT NULL,"
    " Name TEXT NOT NULL, Bytes INTEGER NOT NULL, Sha256 TEXT NOT NULL,"
    " PRIMARY KEY (RunId, Position));"
    // The records of the last completed send of each target model, packed and
    // deflated in one value (SentRecords): a row per record would cost a
    // 100,000-item send more than it should. The row of a send is its run's:
    // the records of the next completed send go in beside them, and only then
    // are they deleted, so that none of the pages they free is written again
    // in the same transaction (SQLite would first copy the old page to the
    // journal).
    "CREATE TABLE IF NOT EXISTS KeptDeflatedRecords (RunId INTEGER PRIMARY KEY,"
    " Target TEXT NOT NULL, Records BLOB NOT NULL);"
    // What a send's wait for its link program saw; the lines are joined by LF.
    "CREATE TABLE IF NOT EXISTS LinkOutcomes (RunId INTEGER PRIMARY KEY, ExitCode INTEGER,"
    " Seconds REAL NOT NULL, StillRunning INTEGER NOT NULL, LogLines TEXT NOT NULL);"
    // The link programs that runs waited for, from their start on (RunId is
    // NULL until the run is recorded, and stays so for a killed run): the next
    // send of the model waits for one that still runs.
    "CREATE TABLE IF NOT EXISTS LinkProcesses (ProcessId INTEGER NOT NULL, Target TEXT NOT NULL,"
    " Program TEXT NOT NULL, Started TEXT NOT NULL, RunId INTEGER);"
    "CREATE TABLE IF NOT EXISTS Restores (RunId INTEGER PRIMARY KEY, FromRun INTEGER NOT NULL);"
    // The last completed sends of each target model, whose files are kept,
    // packed with zlib, for a restore; the records their scale files hold stay
    // in KeptDeflatedRecords as long as they are kept.
    "CREATE TABLE IF NOT EXISTS KeptSends (RunId INTEGER PRIMARY KEY, Target TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS KeptFiles (RunId INTEGER NOT NULL, Position INTEGER NOT NULL,"
    " Packed BLOB NOT NULL, PRIMARY KEY (RunId, Position));";

// The tables where earlier versions kept the records; they are still read.
constexpr const char* EarlierSchema =
    "CREATE TABLE KeptRecords (RunId INTEGER PRIMARY KEY, Target TEXT NOT NULL,"
    " Records BLOB NOT NULL);"
    "CREATE TABLE LastSentRecords (Target TEXT PRIMARY KEY, RunId INTEGER NOT NULL,"
    " Records BLOB NOT NULL);"
    "CREATE TABLE LastSent (Target TEXT PRIMARY KEY, RunId INTEGER NOT NULL,"
    " Records BLOB NOT NULL);";

// The tables, views and triggers of the database but SQLite's own, each as
// its kind and its columns: name, type, NOT NULL and place in the primary key.
std::map<std::string, std::string> tablesOf(sqlite::Database& db) {
    std::map<std::string, std::string> tables;
    sqlite::Statement objects(db, "SELECT name, type FROM sqlite_master WHERE type <> 'index'"
                                  " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (objects.step()) {
        std::string form = objects.text(1);
        sqlite::Statement columns(db,
                                  "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)");
        columns.bind(1, objects.text(0));
        while (columns.step())
            form += "; " + columns.text(0) + " " + columns.text(1) + " " + columns.text(2) + " " +
                    columns.text(3);
        tables.emplace(objects.text(0), std::move(form));
    }
    return tables;
}

// The tables as this program makes them, its earlier forms included.
const std::map<std::string, std::string>& historyTables() {
    static const std::map<std::string, std::string> tables = [] {
        sqlite::Database made(":memory:", sqlite::Access::ReadWrite);
        made.exec(Schema);
        made.exec(EarlierSchema);
        return tablesOf(made);
    }();
    return tables;
}

} // namespace

void createTables(sqlite::Database& db) {
    db.exec(Schema);
}

// A history with a table that is missing or not as this program makes it
// would fail every run alike.
bool holdsHistory(sqlite::Database& db) {
    std::map<std::string, std::string> tables = tablesOf(db);
    if (tables.empty())
        return false;
    const std::map<std::string, std::string>& made = historyTables();
    for (const auto& [name, form] : tables) {
        auto known = made.find(name);
        if (known == made.end())
            throw damage("it holds " + name + ", which no send history has");
        if (known->second != form)
            throw damage("its table " + name + " is not as a send history has it");
    }
    for (const char* needed : {"Runs", "RunFiles"})
        if (!tables.count(needed))
            throw damage(std::string("its table ") + needed + " is missing");
    return true;
}

bool hasTable(sqlite::Database& db, const char* name) {
    sqlite::Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    table.bind(1, name);
    return table.step();
}

} // namespace pondus::history
