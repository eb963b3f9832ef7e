/*
 * Wraps the SQLite C API in a connection, prepared statements and a transaction guard, turning
 * each failing result code into an Error with the code and SQLite's message. A Statement binds
 * parameters, then step moves through rows whose columns are read until it returns false; run
 * executes once and resets for reuse. A Transaction begins in its constructor and its destructor
 * rolls back while m_open is set, which commit clears after COMMIT succeeds.
 */
#include "data/Sqlite.h"

#include "platform/Paths.h"

#include <sqlite3.h>

namespace pondus::sqlite {

Database::Database(const std::filesystem::path& file, Access access) {
    // NOMUTEX leaves the connection unserialized by SQLite, so one connection must not be used
    // from two threads at once; read-only access never creates the file.
    int flags = SQLITE_OPEN_NOMUTEX |
                (access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                            : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int code = sqlite3_open_v2(sqliteFileName(file).c_str(), &m_db, flags, nullptr);
    if (code != SQLITE_OK) {
        // Without memory for a connection there is no connection to ask.
        Error error(code, m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code));
        // sqlite3_open_v2 may allocate a handle even when it fails, so it is closed before
        // throwing.
        sqlite3_close(m_db);
        throw error;
    }
    // A locked database is retried for up to 5000 ms before the call returns SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
}

Database::~Database() {
    sqlite3_close(m_db);
}

void Database::exec(const char* sql) {
    check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr));
}

int64_t Database::lastRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

void Database::check(int code) const {
    // ROW and DONE pass as well, so the same check can wrap stepping codes.
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
        throw Error(code, sqlite3_errmsg(m_db));
}

Statement::Statement(Database& db, std::string_view sql) : m_db(db) {
    // Only the first statement of sql is compiled; any text after it is ignored.
    db.check(sqlite3_prepare_v2(db.handle(), sql.data(), int(sql.size()), &m_statement, nullptr));
}

Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

Statement& Statement::bind(int index, std::string_view text) {
    m_db.check(
        sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, int64_t value) {
    m_db.check(sqlite3_bind_int64(m_statement, index, value));
    return *this;
}

Statement& Statement::bindReal(int index, double value) {
    m_db.check(sqlite3_bind_double(m_statement, index, value));
    return *this;
}

Statement& Statement::bindNull(int index) {
    m_db.check(sqlite3_bind_null(m_statement, index));
    return *this;
}

Statement& Statement::bindOptional(int index, const std::optional<std::string>& text) {
    return text ? bind(index, *text) : bindNull(index);
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
    // SQLITE_STATIC: SQLite does not copy the bytes, so they must stay valid while the statement
    // uses the binding.
    m_db.check(sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_STATIC));
    return *this;
}

bool Statement::step() {
    int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE) {
        // The message is the step's: resetting may leave another.
        Error error(code, sqlite3_errmsg(m_db.handle()));
        sqlite3_reset(m_statement);
        throw error;
    }
    return false;
}

void Statement::run() {
    // A returned row is ignored; a failing step has already reset the statement.
    step();
    sqlite3_reset(m_statement);
}

void Statement::reset() {
    sqlite3_reset(m_statement);
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(m_statement);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_statement);
}

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(m_statement, column);
    return name ? name : "";
}

std::string Statement::declaredType(int column) const {
    const char* declared = sqlite3_column_decltype(m_statement, column);
    return declared ? declared : "";
}

ColumnType Statement::type(int column) const {
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return ColumnType::Integer;
    case SQLITE_FLOAT:
        return ColumnType::Real;
    case SQLITE_TEXT:
        return ColumnType::Text;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    default:
        return ColumnType::Null;
    }
}

std::string_view Statement::bytes(int column) const {
    auto bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    size_t size = size_t(sqlite3_column_bytes(m_statement, column));
    // A NULL column gives an empty view; the bytes stay valid only until the next step, reset or
    // type conversion of that column.
    return bytes ? std::string_view(bytes, size) : std::string_view();
}

int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

Transaction::Transaction(Database& db, Start start) : m_db(db) {
    db.exec(start == Start::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    // Nothing to report from here: a transaction that SQLite has already
    // rolled back (after a full disk, say) refuses a second rollback.
    if (m_open)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    m_db.exec("COMMIT");
    // Cleared only after COMMIT succeeds, so a failed commit is still rolled back by the
    // destructor.
    m_open = false;
}

} // namespace pondus::sqlite
