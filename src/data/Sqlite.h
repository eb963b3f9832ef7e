#pragma once

#include "base/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The one wrapper of SQLite's C library, for every part that uses it: the
// store database driver, the send history, the demo maker and the tests. A
// call that fails throws sqlite::Error with SQLite's result code and message;
// each user words its own errors from them.
namespace pondus::sqlite {

class Error : public pondus::Error {
public:
    Error(int code, const std::string& message) : pondus::Error(message), m_code(code) {}

    // The result code of the call that failed (SQLITE_CORRUPT and so on).
    int code() const { return m_code; }

private:
    int m_code;
};

enum class Access {
    ReadOnly,  // a missing file is an error, not an empty database
    ReadWrite, // made when missing
};

// One connection. It is used by one thread at a time, so it takes no lock of
// its own; another connection that holds the file is waited for up to 5 s.
class Database {
public:
    Database(const std::filesystem::path& file, Access access);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs the statements of the text, separated by ";", one after the other.
    void exec(const char* sql);
    void exec(const std::string& sql) { exec(sql.c_str()); }

    int64_t lastRowId() const;

    // Throws the connection's last message with the code, unless the code
    // is SQLITE_OK, SQLITE_ROW or SQLITE_DONE.
    void check(int code) const;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

enum class ColumnType { Integer, Real, Text, Blob, Null };

// One prepared statement. Parameters count from 1, columns from 0.
class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The text held no statement, only blanks or comments: nothing to step.
    bool empty() const { return m_statement == nullptr; }

    // Texts are copied; the bytes of a blob are not, and must stay in place
    // until the statement has been stepped.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, int64_t value);
    Statement& bindReal(int index, double value);
    Statement& bindNull(int index);
    Statement& bindOptional(int index, const std::optional<std::string>& text); // NULL when none
    Statement& bindBlob(int index, std::string_view bytes);

    // True while a row is there. A step that fails resets the statement, so
    // that it holds no lock, and throws.
    bool step();
    // Steps once and resets, for a statement that gives no rows.
    void run();
    // Back to the start, the parameters kept; a statement that has given its
    // last row holds a read lock until then.
    void reset();

    int parameterCount() const;
    int columnCount() const;
    std::string columnName(int column) const;
    // The type the column's table declares; empty for an expression.
    std::string declaredType(int column) const;

    ColumnType type(int column) const;
    bool isNull(int column) const { return type(column) == ColumnType::Null; }
    // The bytes as stored (a number as its text), valid until the next step.
    std::string_view bytes(int column) const;
    std::string text(int column) const { return std::string(bytes(column)); }
    int64_t integer(int column) const;
    double real(int column) const;

private:
    Database& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// A transaction that rolls back when it ends without commit().
class Transaction {
public:
    enum class Start { Deferred, Immediate }; // Immediate: takes the write lock at once

    explicit Transaction(Database& db, Start start = Start::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_open = true;
};

} // namespace pondus::sqlite
