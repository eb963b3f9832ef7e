#include "shell/History.h"

#include "base/Error.h"
#include "data/PluRecord.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <sqlite3.h>
#include <system_error>

namespace pondus {

namespace {

constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS Runs (RunId INTEGER PRIMARY KEY, Started TEXT NOT NULL,"
    " Finished TEXT NOT NULL, Source TEXT NOT NULL, Target TEXT NOT NULL, Outcome TEXT NOT NULL,"
    " Message TEXT NOT NULL, Records INTEGER NOT NULL, ChangedSince TEXT, LinkProgram TEXT,"
    " LinkParameters TEXT, LinkStarted INTEGER);"
    "CREATE TABLE IF NOT EXISTS RunFiles (RunId INTEGER NOT NULL, Position INTEGER NOT NULL,"
    " Name TEXT NOT NULL, Bytes INTEGER NOT NULL, Sha256 TEXT NOT NULL,"
    " PRIMARY KEY (RunId, Position));"
    // The records of the last completed send of each target model, packed in one
    // value (SentRecords): a row per record would cost a 100,000-item send more
    // than it should. The row of a send is its run's: the records of the next
    // completed send go in beside them, and only then are they deleted, so that
    // none of the pages they free is written again in the same transaction
    // (SQLite would first copy the old page to the journal).
    "CREATE TABLE IF NOT EXISTS KeptRecords (RunId INTEGER PRIMARY KEY, Target TEXT NOT NULL,"
    " Records BLOB NOT NULL);"
    // What a send's wait for its link program saw; the lines are joined by LF.
    "CREATE TABLE IF NOT EXISTS LinkOutcomes (RunId INTEGER PRIMARY KEY, ExitCode INTEGER,"
    " Seconds REAL NOT NULL, StillRunning INTEGER NOT NULL, LogLines TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS Restores (RunId INTEGER PRIMARY KEY, FromRun INTEGER NOT NULL);"
    // The last completed sends of each target model, whose files are kept,
    // packed with zlib, for a restore; the records their scale files hold stay
    // in KeptRecords as long as they are kept.
    "CREATE TABLE IF NOT EXISTS KeptSends (RunId INTEGER PRIMARY KEY, Target TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS KeptFiles (RunId INTEGER NOT NULL, Position INTEGER NOT NULL,"
    " Packed BLOB NOT NULL, PRIMARY KEY (RunId, Position));";

// The tables where earlier versions kept the records; they are still read.
constexpr const char* EarlierSchema =
    "CREATE TABLE LastSentRecords (Target TEXT PRIMARY KEY, RunId INTEGER NOT NULL,"
    " Records BLOB NOT NULL);"
    "CREATE TABLE LastSent (Target TEXT PRIMARY KEY, RunId INTEGER NOT NULL,"
    " Records BLOB NOT NULL);";

// A failure of the history database, with SQLite's code and message.
struct DatabaseError {
    int code;
    std::string message;
};

class Statement;

// One connection; every call that fails throws DatabaseError.
class Database {
public:
    Database(const std::filesystem::path& file, int flags) {
        int code = sqlite3_open_v2(sqliteFileName(file).c_str(), &m_db, flags, nullptr);
        if (code != SQLITE_OK) {
            DatabaseError error{code, m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code)};
            sqlite3_close(m_db);
            throw error;
        }
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Database() { sqlite3_close(m_db); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql) { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr)); }
    void check(int code) const {
        if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
            throw DatabaseError{code, sqlite3_errmsg(m_db)};
    }
    int64_t lastRowId() const { return sqlite3_last_insert_rowid(m_db); }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

class Statement {
public:
    Statement(Database& db, const char* sql) : m_db(db) {
        db.check(sqlite3_prepare_v2(db.handle(), sql, -1, &m_statement, nullptr));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::string_view text) {
        m_db.check(
            sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindOptional(int index, const std::optional<std::string>& text) {
        if (text)
            return bind(index, *text);
        m_db.check(sqlite3_bind_null(m_statement, index));
        return *this;
    }
    Statement& bind(int index, int64_t value) {
        m_db.check(sqlite3_bind_int64(m_statement, index, value));
        return *this;
    }
    Statement& bindReal(int index, double value) {
        m_db.check(sqlite3_bind_double(m_statement, index, value));
        return *this;
    }
    Statement& bindBlob(int index, std::string_view bytes) {
        m_db.check(
            sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_STATIC));
        return *this;
    }
    // True while a row is there.
    bool step() {
        int code = sqlite3_step(m_statement);
        m_db.check(code);
        return code == SQLITE_ROW;
    }
    void run() {
        step();
        sqlite3_reset(m_statement);
    }

    bool isNull(int column) const {
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }
    std::string text(int column) const {
        const void* bytes = sqlite3_column_blob(m_statement, column);
        int size = sqlite3_column_bytes(m_statement, column);
        return bytes ? std::string(static_cast<const char*>(bytes), size_t(size)) : std::string();
    }
    int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    double real(int column) const { return sqlite3_column_double(m_statement, column); }

private:
    Database& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Reads the packed fields of kept records, failing on bytes that end too soon.
class PackedReader {
public:
    explicit PackedReader(std::string_view packed) : m_packed(packed) {}

    bool atEnd() const { return m_position == m_packed.size(); }
    size_t number() {
        size_t value = 0;
        for (int shift = 0;; shift += 7) {
            if (m_position >= m_packed.size() || shift > 28)
                cutShort();
            auto group = static_cast<unsigned char>(m_packed[m_position++]);
            value |= size_t(group & 0x7f) << shift;
            if (!(group & 0x80))
                return value;
        }
    }
    std::string_view bytes(size_t count) {
        if (m_packed.size() - m_position < count)
            cutShort();
        std::string_view result = m_packed.substr(m_position, count);
        m_position += count;
        return result;
    }
    [[noreturn]] static void cutShort() {
        throw DatabaseError{SQLITE_CORRUPT, "the kept records are cut short"};
    }

private:
    std::string_view m_packed;
    size_t m_position = 0;
};

std::array<std::string*, 7> fieldsOf(SentRecord& record) {
    return {&record.pluCode,   &record.itemCode,  &record.description, &record.priceText,
            &record.salesMode, &record.shelfLife, &record.dateFlag};
}

using RecordVisitor = std::function<void(const SentRecord&)>;

// Calls visit with each record of the packed bytes in turn. The one record is
// filled again for each: a field packed as the same as the record before's is
// left as it is, and one that shares a start with it is cut to that start.
void unpackEach(std::string_view packed, const RecordVisitor& visit) {
    PackedReader reader(packed);
    SentRecord record;
    while (!reader.atEnd()) {
        for (std::string* field : fieldsOf(record)) {
            size_t restAndOne = reader.number();
            if (restAndOne == 0)
                continue;
            size_t shared = reader.number();
            if (shared > field->size())
                PackedReader::cutShort();
            field->resize(shared);
            *field += reader.bytes(restAndOne - 1);
        }
        visit(record);
    }
}

// The form of histories made before: each field as its length and its bytes.
void unpackEachEarlier(std::string_view packed, const RecordVisitor& visit) {
    PackedReader reader(packed);
    SentRecord record;
    while (!reader.atEnd()) {
        for (std::string* field : fieldsOf(record))
            *field = reader.bytes(reader.number());
        visit(record);
    }
}

// Where and how the records are kept: in KeptRecords; in histories made by
// earlier versions, in LastSentRecords (packed as now) or LastSent (each field
// as its length and bytes). The newest form comes first; the next completed
// send of a target model removes its rows from the earlier tables.
struct KeptForm {
    const char* table;
    const char* query;
    void (*unpackEach)(std::string_view, const RecordVisitor&);
};

const KeptForm keptForms[] = {
    {"KeptRecords",
     // The newest row, unless a recovered run came after it: the files of a
     // killed run are in place, and what they hold is not known.
     "SELECT Runs.Started, KeptRecords.Records FROM KeptRecords JOIN Runs USING (RunId)"
     " WHERE KeptRecords.Target = ?1 AND NOT EXISTS (SELECT 1 FROM Runs Later WHERE"
     " Later.Target = ?1 AND Later.Outcome = 'recovered' AND Later.RunId > KeptRecords.RunId)"
     " ORDER BY KeptRecords.RunId DESC LIMIT 1",
     unpackEach},
    {"LastSentRecords",
     "SELECT Runs.Started, LastSentRecords.Records FROM LastSentRecords JOIN Runs USING (RunId)"
     " WHERE LastSentRecords.Target = ?",
     unpackEach},
    {"LastSent",
     "SELECT Runs.Started, LastSent.Records FROM LastSent JOIN Runs USING (RunId)"
     " WHERE LastSent.Target = ?",
     unpackEachEarlier},
};

// Writes the pieces one after the other into the value made for them.
void writeBlob(Database& db, const char* table, const char* column, int64_t row,
               const std::vector<std::string_view>& pieces) {
    sqlite3_blob* blob = nullptr;
    db.check(sqlite3_blob_open(db.handle(), "main", table, column, row, 1, &blob));
    int offset = 0;
    int code = SQLITE_OK;
    for (std::string_view piece : pieces) {
        code = sqlite3_blob_write(blob, piece.data(), int(piece.size()), offset);
        if (code != SQLITE_OK)
            break;
        offset += int(piece.size());
    }
    sqlite3_blob_close(blob);
    db.check(code);
}

bool hasTable(Database& db, const char* name) {
    Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    table.bind(1, name);
    return table.step();
}

// The records kept for the target model as the history holds them, with the
// start of the run they last came from.
struct KeptRow {
    const KeptForm* form;
    std::string started;
    std::string packed;

    void unpackEach(const RecordVisitor& visit) const { form->unpackEach(packed, visit); }
};

std::optional<KeptRow> keptRow(Database& db, const std::string& target) {
    for (const KeptForm& form : keptForms) {
        if (!hasTable(db, form.table))
            continue;
        Statement kept(db, form.query);
        kept.bind(1, target);
        if (kept.step())
            return KeptRow{&form, kept.text(0), kept.text(1)};
    }
    return std::nullopt;
}

std::optional<LastSend> keptSend(Database& db, const std::string& target) {
    std::optional<KeptRow> row = keptRow(db, target);
    if (!row)
        return std::nullopt;
    LastSend send{row->started, {}};
    row->unpackEach([&](const SentRecord& record) { send.records.push_back(record); });
    return send;
}

// Removes the records kept for the target model by runs other than runId,
// but for the sends whose files are kept.
void removeRecordsKeptBefore(Database& db, const std::string& target, int64_t runId) {
    Statement older(db, "DELETE FROM KeptRecords WHERE Target = ? AND RunId <> ?"
                        " AND RunId NOT IN (SELECT RunId FROM KeptSends)");
    older.bind(1, target).bind(2, runId);
    older.run();
    for (const KeptForm& earlier : std::span(keptForms).subspan(1))
        if (hasTable(db, earlier.table)) {
            std::string sql = std::string("DELETE FROM ") + earlier.table + " WHERE Target = ?";
            Statement remove(db, sql.c_str());
            remove.bind(1, target);
            remove.run();
        }
}

// The records of the run become those kept for its target model.
void keepRecords(Database& db, const std::string& target, int64_t runId,
                 const SentRecords& records) {
    Statement kept(db, "INSERT INTO KeptRecords VALUES (?, ?, zeroblob(?))");
    kept.bind(1, runId).bind(2, target).bind(3, int64_t(records.byteCount()));
    kept.run();
    writeBlob(db, "KeptRecords", "Records", runId, records.chunks());
}

// The kept records after a send of the items changed since a date: a sent
// record takes the place of the kept one of its PLU code, the others stay (the
// scale still holds them), and the codes new to the scale follow in the order
// sent. A code sent twice counts as first sent, as the preview compares it.
// The kept records are packed again as they are read, never all unpacked at
// once: with 100,000 of them, filling that much fresh memory made the entry
// several times slower.
SentRecords updatedRecords(const KeptRow& kept, const std::vector<SentRecord>& sent) {
    struct Change {
        std::string_view code;
        const SentRecord* record;
        bool placed = false;
    };
    std::vector<Change> changes;
    changes.reserve(sent.size());
    for (const SentRecord& record : sent)
        changes.push_back({record.pluCode, &record});
    auto byCode = [](const Change& a, const Change& b) { return a.code < b.code; };
    std::stable_sort(changes.begin(), changes.end(), byCode);
    auto sameCode = [](const Change& a, const Change& b) { return a.code == b.code; };
    changes.erase(std::unique(changes.begin(), changes.end(), sameCode), changes.end());
    auto changeOf = [&](std::string_view code) -> Change* {
        auto change =
            std::lower_bound(changes.begin(), changes.end(), Change{code, nullptr}, byCode);
        return change != changes.end() && change->code == code ? &*change : nullptr;
    };

    SentRecords updated;
    kept.unpackEach([&](const SentRecord& record) {
        Change* change = changeOf(record.pluCode);
        updated.add(change ? *change->record : record);
        if (change)
            change->placed = true;
    });
    for (const SentRecord& record : sent) {
        const Change* change = changeOf(record.pluCode);
        if (change->record == &record && !change->placed)
            updated.add(record);
    }
    return updated;
}

// What a run does to the records kept for its target model, which are what
// its scale files hold.
enum class KeptChange { None, Replace, Update, Forget };

KeptChange keptChangeOf(const HistoryEntry& entry, const SentRecords* records) {
    // Files that reached the disk hold the run's records, also when the run
    // failed after switching them in.
    if (records && !entry.files.empty())
        return entry.changedSince ? KeptChange::Update : KeptChange::Replace;
    // The files a recovered run switched in came from a killed run whose
    // records are not known.
    if (!records && entry.outcome == "recovered")
        return KeptChange::Forget;
    return KeptChange::None;
}

// Adds the records the run leaves kept; true when the records kept before
// are then to go (removeRecordsKeptBefore).
bool changeKeptRecords(Database& db, const HistoryEntry& entry, int64_t runId,
                       const SentRecords* records) {
    switch (keptChangeOf(entry, records)) {
    case KeptChange::Replace:
        keepRecords(db, entry.target, runId, *records);
        return true;
    case KeptChange::Update:
        if (std::optional<KeptRow> kept = keptRow(db, entry.target))
            keepRecords(db, entry.target, runId, updatedRecords(*kept, records->unpacked()));
        else
            keepRecords(db, entry.target, runId, *records);
        return true;
    case KeptChange::Forget:
        return true;
    case KeptChange::None:
        break;
    }
    return false;
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

void insertLinkOutcome(Database& db, int64_t runId, const HistoryLinkProgram& link) {
    Statement outcome(db, "INSERT INTO LinkOutcomes VALUES (?, ?, ?, ?, ?)");
    outcome.bind(1, runId);
    if (link.exitCode)
        outcome.bind(2, int64_t(*link.exitCode));
    outcome.bindReal(3, link.seconds).bind(4, int64_t(link.stillRunning));
    outcome.bind(5, joinedLines(link.logLines));
    outcome.run();
}

// The run's files and the records its scale files hold join the kept sends of
// its target model.
void addKeptSend(Database& db, const HistoryEntry& entry, int64_t runId, const KeptFiles& kept) {
    bool keepsThis = kept.keepSends > 0 && entry.outcome == "completed" && !entry.files.empty() &&
                     kept.packed.size() == entry.files.size();
    if (keepsThis) {
        Statement send(db, "INSERT INTO KeptSends VALUES (?, ?)");
        send.bind(1, runId).bind(2, entry.target);
        send.run();
        Statement file(db, "INSERT INTO KeptFiles VALUES (?, ?, ?)");
        for (size_t i = 0; i < kept.packed.size(); ++i) {
            file.bind(1, runId).bind(2, int64_t(i)).bindBlob(3, kept.packed[i]);
            file.run();
        }
    }
}

// The kept sends of the target model beyond the newest keepSends go.
void dropKeptSendsBeyond(Database& db, const HistoryEntry& entry, const KeptFiles& kept) {
    Statement older(db, "DELETE FROM KeptSends WHERE Target = ?1 AND RunId NOT IN"
                        " (SELECT RunId FROM KeptSends WHERE Target = ?1"
                        " ORDER BY RunId DESC LIMIT ?2)");
    older.bind(1, entry.target).bind(2, int64_t(std::max(kept.keepSends, 0)));
    older.run();
    db.exec("DELETE FROM KeptFiles WHERE RunId NOT IN (SELECT RunId FROM KeptSends)");
    Statement records(db, "DELETE FROM KeptRecords WHERE Target = ?1 AND RunId NOT IN"
                          " (SELECT RunId FROM KeptSends) AND RunId <>"
                          " (SELECT MAX(RunId) FROM KeptRecords WHERE Target = ?1)");
    records.bind(1, entry.target);
    records.run();
}

void insertRun(Database& db, const HistoryEntry& entry, const SentRecords* records,
               const KeptFiles* kept) {
    Statement run(db, "INSERT INTO Runs (Started, Finished, Source, Target, Outcome, Message,"
                      " Records, ChangedSince, LinkProgram, LinkParameters, LinkStarted)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    run.bind(1, entry.started).bind(2, entry.finished).bind(3, entry.source);
    run.bind(4, entry.target).bind(5, entry.outcome).bind(6, entry.message);
    run.bind(7, entry.records).bindOptional(8, entry.changedSince);
    if (entry.linkProgram) {
        run.bind(9, entry.linkProgram->program).bind(10, entry.linkProgram->parameters);
        run.bind(11, int64_t(entry.linkProgram->started));
    }
    run.run();
    int64_t runId = db.lastRowId();

    Statement file(db, "INSERT INTO RunFiles VALUES (?, ?, ?, ?, ?)");
    for (size_t i = 0; i < entry.files.size(); ++i) {
        file.bind(1, runId).bind(2, int64_t(i)).bind(3, entry.files[i].name);
        file.bind(4, int64_t(entry.files[i].bytes)).bind(5, entry.files[i].sha256);
        file.run();
    }
    if (entry.linkProgram && entry.linkProgram->waited)
        insertLinkOutcome(db, runId, *entry.linkProgram);
    if (entry.restoredFrom) {
        Statement restore(db, "INSERT INTO Restores VALUES (?, ?)");
        restore.bind(1, runId).bind(2, *entry.restoredFrom);
        restore.run();
    }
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
}

DatabaseError damage(const std::string& problem) {
    return {SQLITE_CORRUPT, problem};
}

bool isDamage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The tables, views and triggers of the database but SQLite's own, each as
// its kind and its columns: name, type, NOT NULL and place in the primary key.
std::map<std::string, std::string> tablesOf(Database& db) {
    std::map<std::string, std::string> tables;
    Statement objects(db, "SELECT name, type FROM sqlite_master WHERE type <> 'index'"
                          " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (objects.step()) {
        std::string form = objects.text(1);
        Statement columns(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)");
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
        Database made(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        made.exec(Schema);
        made.exec(EarlierSchema);
        return tablesOf(made);
    }();
    return tables;
}

// Whether the database holds a history: false when it holds no table at all,
// as a history never written to. A history with a table that is missing or not
// as this program makes it is damaged: it would fail every run alike.
bool holdsHistory(Database& db) {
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

std::filesystem::path withJournalSuffix(std::filesystem::path file) {
    return file += "-journal";
}

// Moves the file to the name, unless something has that name already: a
// second link to the file fails there, where a rename would replace it. A file
// system without links gets a rename to the name, found free just before.
std::error_code moveWithoutReplacing(const std::filesystem::path& from,
                                     const std::filesystem::path& to) {
    std::error_code error, ignored;
    std::filesystem::create_hard_link(from, to, error);
    if (!error) {
        if (std::filesystem::remove(from, error); error)
            std::filesystem::remove(to, ignored);
        return error;
    }
    if (error == std::errc::file_exists || std::filesystem::exists(to, ignored))
        return std::make_error_code(std::errc::file_exists);
    std::filesystem::rename(from, to, error);
    return error;
}

// Enough copies for every damaged history that a second can see; a bound, so
// that a folder that claims every name cannot keep the move going.
constexpr int MostCopiesPerSecond = 1000;

// Moves the damaged history, with its journal, to a copy of its own:
// History.damaged-<time>.db, else History.damaged-<time>-2.db and so on, never
// over an earlier copy. The copy's name, or the reason it could not be moved.
std::error_code moveAside(const std::filesystem::path& file, std::filesystem::path& copy) {
    std::string stamp = isoDateTime(currentDateTime());
    std::erase(stamp, ':');
    std::error_code error = std::make_error_code(std::errc::file_exists);
    for (int number = 1; number <= MostCopiesPerSecond && error == std::errc::file_exists;
         ++number) {
        std::string suffix = number == 1 ? "" : "-" + std::to_string(number);
        copy = file.parent_path() / ("History.damaged-" + stamp + suffix + ".db");
        std::error_code ignored;
        if (!std::filesystem::exists(withJournalSuffix(copy), ignored))
            error = moveWithoutReplacing(file, copy);
    }
    if (error)
        return error;
    std::error_code ignored;
    std::filesystem::path journal = withJournalSuffix(file);
    // A journal left beside the new history could be played back into it.
    if (std::filesystem::exists(journal, ignored) &&
        moveWithoutReplacing(journal, withJournalSuffix(copy)))
        std::filesystem::remove(journal, ignored);
    return {};
}

// A damaged history moved aside, so that the next run starts a new one, and
// the warning that says so; no copy when it could not be moved.
struct MovedAside {
    std::optional<std::filesystem::path> copy;
    std::string warning;
};

MovedAside moveAsideDamaged(const std::filesystem::path& file, const std::string& problem) {
    std::string damaged = "The send history " + nameText(file) + " is damaged (" + problem + ")";
    std::filesystem::path copy;
    if (std::error_code error = moveAside(file, copy))
        return {std::nullopt, damaged + " and could not be moved aside: " + error.message()};
    return {copy, damaged + "; it was moved to " + nameText(copy) + " and a new one starts"};
}

std::string two(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::vector<HistoryFile> filesOfRun(Database& db, int64_t runId) {
    Statement files(db, "SELECT Name, Bytes, Sha256 FROM RunFiles WHERE RunId = ?"
                        " ORDER BY Position");
    files.bind(1, runId);
    std::vector<HistoryFile> result;
    while (files.step())
        result.push_back({files.text(0), uint64_t(files.integer(1)), files.text(2)});
    return result;
}

HistoryLinkProgram linkProgramOf(std::string program, std::string parameters, bool started) {
    HistoryLinkProgram link;
    link.program = std::move(program);
    link.parameters = std::move(parameters);
    link.started = started;
    return link;
}

HistoryEntry entryOfRow(const Statement& row) {
    HistoryEntry entry;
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
    if (!row.isNull(9))
        entry.linkProgram = linkProgramOf(row.text(9), row.text(10), row.integer(11) != 0);
    if (entry.linkProgram && !row.isNull(13)) {
        HistoryLinkProgram& link = *entry.linkProgram;
        link.waited = true;
        if (!row.isNull(12))
            link.exitCode = int(row.integer(12));
        link.seconds = row.real(13);
        link.stillRunning = row.integer(14) != 0;
        link.logLines = splitLines(row.text(15));
    }
    if (!row.isNull(16))
        entry.restoredFrom = row.integer(16);
    return entry;
}

// The runs with what their link program did and where a restore took its
// files from; histories made before those were kept lack their tables.
std::string runsQuery(Database& db, const char* condition) {
    bool outcomes = hasTable(db, "LinkOutcomes");
    bool restores = hasTable(db, "Restores");
    return std::string("SELECT Runs.RunId, Started, Finished, Source, Target, Outcome, Message,"
                       " Records, ChangedSince, LinkProgram, LinkParameters, LinkStarted, ") +
           (outcomes ? "ExitCode, Seconds, StillRunning, LogLines, " : "NULL, NULL, NULL, NULL, ") +
           (restores ? "FromRun" : "NULL") + " FROM Runs" +
           (outcomes ? " LEFT JOIN LinkOutcomes USING (RunId)" : "") +
           (restores ? " LEFT JOIN Restores USING (RunId)" : "") + " WHERE " + condition;
}

std::filesystem::path historyPath(const std::string& appFolder) {
    return resolveName(joinName(appFolder, "Log\\History.db"));
}

// The history opened for reading, or nothing when there is none yet.
std::unique_ptr<Database> openForReading(const std::string& appFolder) {
    std::filesystem::path file = historyPath(appFolder);
    if (!std::filesystem::exists(file))
        return nullptr;
    auto db = std::make_unique<Database>(file, SQLITE_OPEN_READONLY);
    return holdsHistory(*db) ? std::move(db) : nullptr;
}

// A read that failed: a damaged history is moved aside so that reads and runs
// go on as with none, and the warning is thrown; any other failure is thrown
// as an Error that names the history.
[[noreturn]] void readingFailed(const std::string& appFolder, const DatabaseError& error) {
    if (!isDamage(error.code))
        throw Error("The send history " + historyFileName(appFolder) +
                    " cannot be read: " + error.message);
    MovedAside moved = moveAsideDamaged(historyPath(appFolder), error.message);
    if (!moved.copy)
        throw Error(moved.warning);
    throw HistoryMovedAside(moved.warning);
}

void writeRun(const std::string& appFolder, const std::filesystem::path& file,
              const HistoryEntry& entry, const SentRecords* records, const KeptFiles* kept) {
    if (!createFolders(joinName(appFolder, "Log")))
        throw DatabaseError{SQLITE_CANTOPEN, "cannot create the folder Log"};
    Database db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Pages of 16 KiB for a new history: the records of a send are one
    // value of megabytes, written in a quarter of the pages the default
    // takes. The run is written once and not read back, so a cache of 7
    // pages does: about 115 KB, ordinary heap memory. Pages of 64 KiB were
    // a little quicker to write, but blocks that size make the C library
    // map, unmap and tidy its memory differently, and the sends that
    // followed in the same process (the window's) took up to 20 ms longer.
    // An existing history keeps the page size it has.
    db.exec("PRAGMA page_size = 16384");
    db.exec("PRAGMA cache_size = 7");
    // The journal file is kept between runs and only its header cleared:
    // deleting and creating it again cost each run more than the rest of
    // its commit.
    db.exec("PRAGMA journal_mode = PERSIST");
    // Some builds of SQLite overwrite every page they free, and journal it
    // first; the history keeps nothing secret, and for the records a send
    // replaces that doubled what its entry writes.
    db.exec("PRAGMA secure_delete = OFF");
    db.exec("BEGIN IMMEDIATE");
    try {
        holdsHistory(db); // a damaged history fails here, before anything is added to it
        db.exec(Schema);
        insertRun(db, entry, records, kept);
        db.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The failure of writeRun, or nothing when the run is written.
std::optional<DatabaseError> tryWriteRun(const std::string& appFolder,
                                         const std::filesystem::path& file,
                                         const HistoryEntry& entry, const SentRecords* records,
                                         const KeptFiles* kept) {
    try {
        writeRun(appFolder, file, entry, records, kept);
        return std::nullopt;
    } catch (const DatabaseError& error) {
        return error;
    }
}

} // namespace

std::string isoDate(const DateTime& value) {
    return std::to_string(value.year) + "-" + two(value.month) + "-" + two(value.day);
}

std::string isoDateTime(const DateTime& value) {
    return isoDate(value) + "T" + two(value.hour) + ":" + two(value.minute) + ":" +
           two(value.second);
}

DateTime dateTimeOfIso(std::string_view text) {
    auto number = [&](size_t position, size_t count) {
        int value = 0;
        for (size_t i = position; i < position + count && i < text.size(); ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    return DateTime{number(0, 4),  number(5, 2),  number(8, 2),
                    number(11, 2), number(14, 2), number(17, 2)};
}

std::string historyFileName(const std::string& appFolder) {
    return nameText(historyPath(appFolder));
}

std::optional<std::string> writeHistoryEntry(const std::string& appFolder,
                                             const HistoryEntry& entry, const SentRecords* records,
                                             const KeptFiles* kept) {
    std::filesystem::path file = historyPath(appFolder);
    std::optional<DatabaseError> failure = tryWriteRun(appFolder, file, entry, records, kept);
    if (!failure)
        return std::nullopt;
    if (!isDamage(failure->code))
        return "The send history " + nameText(file) + " could not be written: " + failure->message;
    MovedAside moved = moveAsideDamaged(file, failure->message);
    if (!moved.copy)
        return moved.warning;
    // The run goes into the new history, which would otherwise start with the next one.
    if (std::optional<DatabaseError> again = tryWriteRun(appFolder, file, entry, records, kept))
        return moved.warning + "; this run could not be written in it: " + again->message;
    return moved.warning;
}

std::vector<HistoryEntry> readHistory(const std::string& appFolder,
                                      const std::optional<std::string>& target,
                                      std::optional<int> last) {
    try {
        std::unique_ptr<Database> db = openForReading(appFolder);
        if (!db)
            return {};
        std::string query =
            runsQuery(*db, "(?1 IS NULL OR Target = ?1) ORDER BY RunId DESC LIMIT ?2");
        Statement runs(*db, query.c_str());
        runs.bindOptional(1, target).bind(2, int64_t(last.value_or(-1)));
        std::vector<HistoryEntry> entries;
        while (runs.step()) {
            entries.push_back(entryOfRow(runs));
            entries.back().files = filesOfRun(*db, runs.integer(0));
        }
        return entries;
    } catch (const DatabaseError& error) {
        readingFailed(appFolder, error);
    }
}

std::optional<LastSend> lastCompletedSend(const std::string& appFolder, const std::string& target) {
    try {
        std::unique_ptr<Database> db = openForReading(appFolder);
        return db ? keptSend(*db, target) : std::nullopt;
    } catch (const DatabaseError& error) {
        readingFailed(appFolder, error);
    }
}

namespace {

[[noreturn]] void noKeptSend(const std::string& target, std::optional<int64_t> run,
                             const std::string& why) {
    throw Error(run ? "Run " + std::to_string(*run) + " cannot be restored to " + target + ": " +
                          why
                    : "Nothing to restore to " + target + ": " + why);
}

// The run number of the completed send before the target model's last one.
std::optional<int64_t> sendBeforeLast(Database& db, const std::string& target) {
    Statement sends(db, "SELECT RunId FROM Runs WHERE Target = ? AND Outcome = 'completed'"
                        " AND RunId IN (SELECT RunId FROM RunFiles)"
                        " ORDER BY RunId DESC LIMIT 1 OFFSET 1");
    sends.bind(1, target);
    return sends.step() ? std::optional(sends.integer(0)) : std::nullopt;
}

KeptSend readKeptSend(Database& db, const std::string& target, std::optional<int64_t> run) {
    std::optional<int64_t> runId = run ? run : sendBeforeLast(db, target);
    if (!runId)
        noKeptSend(target, run, "the send history holds no completed send before the last one");
    std::string query = runsQuery(db, "Runs.RunId = ?");
    Statement row(db, query.c_str());
    row.bind(1, *runId);
    if (!row.step())
        noKeptSend(target, run, "the send history has no such run");
    KeptSend kept{entryOfRow(row), {}, {}};
    kept.entry.files = filesOfRun(db, *runId);
    if (kept.entry.target != target)
        noKeptSend(target, run, "it was a run of " + kept.entry.target);
    if (kept.entry.outcome != "completed" || kept.entry.files.empty())
        noKeptSend(target, run, "it is not a completed send");
    if (!hasTable(db, "KeptSends"))
        noKeptSend(target, run, "its files are no longer kept");
    Statement records(db, "SELECT Records FROM KeptRecords WHERE RunId = ?"
                          " AND RunId IN (SELECT RunId FROM KeptSends)");
    records.bind(1, *runId);
    if (!records.step())
        noKeptSend(target, run, "its files are no longer kept");
    unpackEach(records.text(0), [&](const SentRecord& record) { kept.records.add(record); });
    Statement files(db, "SELECT Packed FROM KeptFiles WHERE RunId = ? ORDER BY Position");
    files.bind(1, *runId);
    while (files.step())
        kept.packed.push_back(files.text(0));
    if (kept.packed.size() != kept.entry.files.size())
        noKeptSend(target, run, "its files are no longer kept");
    return kept;
}

} // namespace

bool forEachKeptRecord(const std::string& appFolder, const std::string& target,
                       const std::function<void(const SentRecord&)>& visit) {
    try {
        std::unique_ptr<Database> db = openForReading(appFolder);
        std::optional<KeptRow> row = db ? keptRow(*db, target) : std::nullopt;
        if (row)
            row->unpackEach(visit);
        return row.has_value();
    } catch (const DatabaseError& error) {
        readingFailed(appFolder, error);
    }
}

std::optional<int64_t> lastFullSendRecords(const std::string& appFolder,
                                           const std::string& target) {
    try {
        std::unique_ptr<Database> db = openForReading(appFolder);
        if (!db)
            return std::nullopt;
        Statement send(*db, "SELECT Records FROM Runs WHERE Target = ? AND Outcome = 'completed'"
                            " AND ChangedSince IS NULL AND RunId IN (SELECT RunId FROM RunFiles)"
                            " ORDER BY RunId DESC LIMIT 1");
        send.bind(1, target);
        return send.step() ? std::optional(send.integer(0)) : std::nullopt;
    } catch (const DatabaseError& error) {
        readingFailed(appFolder, error);
    }
}

KeptSend keptSendOf(const std::string& appFolder, const std::string& target,
                    std::optional<int64_t> run) {
    try {
        std::unique_ptr<Database> db = openForReading(appFolder);
        if (!db)
            noKeptSend(target, run, "there is no send history");
        return readKeptSend(*db, target, run);
    } catch (const DatabaseError& error) {
        readingFailed(appFolder, error);
    }
}

void SentRecords::append(const char* bytes, size_t count) {
    m_byteCount += count;
    while (count > 0) {
        if (m_chunks.empty() || m_chunks.back().size == ChunkSize)
            m_chunks.push_back({std::make_unique_for_overwrite<char[]>(ChunkSize), 0});
        Chunk& chunk = m_chunks.back();
        size_t part = std::min(count, ChunkSize - chunk.size);
        std::memcpy(chunk.bytes.get() + chunk.size, bytes, part);
        chunk.size += part;
        bytes += part;
        count -= part;
    }
}

namespace {

constexpr size_t MostNumberBytes = (sizeof(size_t) * 8 + 6) / 7;

char* putNumber(char* out, size_t number) {
    for (; number >= 0x80; number >>= 7)
        *out++ = char((number & 0x7f) | 0x80);
    *out++ = char(number);
    return out;
}

} // namespace

char* SentRecords::packField(std::string& previous, std::string_view field, char* out) {
    size_t size = field.size();
    while (size > 0 && (field[size - 1] == ' ' || field[size - 1] == '\t'))
        --size;
    size_t shared = 0;
    size_t most = std::min(size, previous.size());
    while (shared < most && field[shared] == previous[shared])
        ++shared;
    if (shared == size && previous.size() == size) {
        *out++ = 0;
        return out;
    }
    out = putNumber(out, size - shared + 1);
    out = putNumber(out, shared);
    std::memcpy(out, field.data() + shared, size - shared);
    previous.replace(shared, std::string::npos, field.data() + shared, size - shared);
    return out + (size - shared);
}

void SentRecords::add(std::string_view pluCode, std::string_view itemCode,
                      std::string_view description, std::string_view priceText,
                      std::string_view salesMode, std::string_view shelfLife,
                      std::string_view dateFlag) {
    const std::string_view fields[] = {pluCode,   itemCode,  description, priceText,
                                       salesMode, shelfLife, dateFlag};
    size_t most = 0;
    for (std::string_view field : fields)
        most += field.size() + 2 * MostNumberBytes;

    // A record is packed straight into its piece when the room left is sure
    // to hold it; else it is packed apart and may be split over two pieces.
    bool inPlace = !m_chunks.empty() && ChunkSize - m_chunks.back().size >= most;
    if (!inPlace)
        m_record.resize(most);
    char* start = inPlace ? m_chunks.back().bytes.get() + m_chunks.back().size : m_record.data();
    char* out = start;
    for (size_t i = 0; i < m_previous.size(); ++i)
        out = packField(m_previous[i], fields[i], out);
    size_t count = size_t(out - start);
    if (inPlace) {
        m_chunks.back().size += count;
        m_byteCount += count;
    } else {
        append(start, count);
    }
    ++m_count;
}

void SentRecords::add(const SentRecord& record) {
    add(record.pluCode, record.itemCode, record.description, record.priceText, record.salesMode,
        record.shelfLife, record.dateFlag);
}

std::vector<std::string_view> SentRecords::chunks() const {
    std::vector<std::string_view> pieces;
    for (const Chunk& chunk : m_chunks)
        pieces.emplace_back(chunk.bytes.get(), chunk.size);
    return pieces;
}

std::vector<SentRecord> SentRecords::unpacked() const {
    std::string bytes;
    bytes.reserve(m_byteCount);
    for (std::string_view chunk : chunks())
        bytes += chunk;
    std::vector<SentRecord> records;
    records.reserve(m_count);
    unpackEach(bytes, [&](const SentRecord& record) { records.push_back(record); });
    return records;
}

std::string withoutTrailingBlanks(std::string_view text) {
    size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

SendPreview compareWithBaseline(const std::vector<SentRecord>& baseline,
                                const std::vector<SentRecord>& records) {
    std::map<std::string_view, const SentRecord*> before, now;
    for (const SentRecord& record : baseline)
        before.emplace(record.pluCode, &record);
    for (const SentRecord& record : records)
        now.emplace(record.pluCode, &record);

    SendPreview preview;
    for (const SentRecord& record : records) {
        if (now.at(record.pluCode) != &record)
            continue; // a PLU code the send carries twice is compared once
        auto old = before.find(record.pluCode);
        if (old == before.end()) {
            preview.added.push_back(record);
            continue;
        }
        const std::pair<const char*, std::string SentRecord::*> fields[] = {
            {"price", &SentRecord::priceText},      {"description", &SentRecord::description},
            {"item_code", &SentRecord::itemCode},   {"sales_mode", &SentRecord::salesMode},
            {"shelf_life", &SentRecord::shelfLife}, {"date_flag", &SentRecord::dateFlag},
        };
        for (const auto& [field, member] : fields) {
            std::string oldValue = withoutTrailingBlanks(old->second->*member);
            std::string newValue = withoutTrailingBlanks(record.*member);
            if (oldValue != newValue)
                preview.changed.push_back({withoutTrailingBlanks(record.pluCode), field,
                                           std::move(oldValue), std::move(newValue)});
        }
    }
    for (const SentRecord& record : baseline)
        if (before.at(record.pluCode) == &record && !now.count(record.pluCode))
            preview.removed.push_back(record);
    return preview;
}

std::string linkOutcomeText(const HistoryLinkProgram& link) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", link.seconds);
    std::string text = link.stillRunning
                           ? std::string("The link program was still running after ") + seconds +
                                 " and is left running"
                       : link.exitCode ? "The link program exited with status " +
                                             std::to_string(*link.exitCode) + " after " + seconds
                                       : std::string("The link program ended after ") + seconds;
    size_t lines = link.logLines.size();
    return text + "; its log gained " + std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

RunRecorder::RunRecorder(Frontend& frontend, ProgramStarter* starter)
    : m_frontend(frontend), m_starter(starter) {}

RecordSink RunRecorder::sink() {
    return [this](const PluRecord& record, const ScaleParts& parts) {
        m_records.add(record.pluCode, record.itemCode, record.description, record.priceText,
                      parts.salesMode, parts.shelfLife, parts.dateFlag);
    };
}

void RunRecorder::showErrorMessage(std::string_view text) {
    m_lastMessage = text;
    m_frontend.showErrorMessage(text);
}

void RunRecorder::showErrorReport(std::string_view text) {
    m_lastMessage = text;
    m_frontend.showErrorReport(text);
}

void RunRecorder::showErrorPlace(std::string_view line) {
    m_lastMessage += "\n";
    m_lastMessage += line;
    m_frontend.showErrorPlace(line);
}

void RunRecorder::showMessage(std::string_view text) {
    m_lastMessage = text;
    m_frontend.showMessage(text);
}

void RunRecorder::start(const std::string& program, const std::vector<std::string>& words) {
    std::string parameters;
    for (const std::string& word : words)
        parameters += (parameters.empty() ? "" : " ") + word;
    m_linkProgram = linkProgramOf(program, parameters, false);
    if (!m_starter)
        throw Error("The text conversion starts no program");
    m_starter->start(program, words);
    m_linkProgram->started = m_starter->launches();
    if (std::optional<LinkOutcome> outcome = m_starter->outcome()) {
        m_linkProgram->waited = true;
        m_linkProgram->exitCode = outcome->exitCode;
        m_linkProgram->seconds = outcome->seconds;
        m_linkProgram->stillRunning = outcome->stillRunning;
        m_linkProgram->logLines = std::move(outcome->logLines);
    }
}

} // namespace pondus
