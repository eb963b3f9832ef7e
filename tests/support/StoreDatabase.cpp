/*
 * Builds a store database for a test on SQLite or Firebird. The constructor deletes any earlier
 * file, creates a new one through the engine's Writer and runs the schema script through it. It
 * then records the alias in Alias.ini. Both writers offer one exec that has committed everything
 * by the time it returns. The Firebird writer splits a script into statements itself and passes
 * them one per call, committing after each definition. When the Firebird client cannot be loaded,
 * the constructor skips the test and keeps no writer, so every later exec does nothing.
 */
#include "support/StoreDatabase.h"

#include "data/FirebirdClient.h"
#include "data/Sqlite.h"
#include "settings/IniFile.h"
#include "support/TempFolder.h"

#include <cctype>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace pondus::test {

namespace fs = std::filesystem;

namespace {

// The statements of a script: each ends with ";" at the end of a line.
std::vector<std::string> splitStatements(const std::string& script) {
    // Lines are collected into current until a line whose last non-blank character is ";". That
    // ";" and the blanks after it are dropped. Example: "CREATE TABLE T (\n  A INT);\nINSERT ..."
    // gives "CREATE TABLE T (\n  A INT)" as its first statement. A ";" in the middle of a line
    // does not split.
    std::vector<std::string> statements;
    std::string current;
    size_t pos = 0;
    while (pos < script.size()) {
        size_t end = script.find('\n', pos);
        // Each line keeps its "\n", when it has one, so a statement spread over several lines
        // keeps its line breaks.
        std::string line =
            script.substr(pos, end == std::string::npos ? std::string::npos : end - pos + 1);
        // A last line with no "\n" moves pos to the end, which ends the loop.
        pos = end == std::string::npos ? script.size() : end + 1;
        size_t last = line.find_last_not_of(" \t\r\n");
        if (last != std::string::npos && line[last] == ';') {
            current += line.substr(0, last);
            statements.push_back(current);
            current.clear();
        } else {
            current += line;
        }
    }
    // Text after the last ";" still forms a statement unless it is only blanks. An empty script
    // gives no statements at all.
    if (current.find_first_not_of(" \t\r\n") != std::string::npos)
        statements.push_back(current);
    return statements;
}

// Reads the leading run of letters and upper-cases it, so "  create table" gives "CREATE". A
// statement that begins with a non-letter, such as a comment, gives a word that matches none of
// these and does not count as a definition.
bool isDefinition(const std::string& statement) {
    std::string word;
    size_t pos = statement.find_first_not_of(" \t\r\n");
    while (pos < statement.size() && std::isalpha(static_cast<unsigned char>(statement[pos])))
        word += char(std::toupper(static_cast<unsigned char>(statement[pos++])));
    return word == "CREATE" || word == "ALTER" || word == "DROP" || word == "RECREATE";
}

} // namespace

std::string engineName(Engine engine) {
    return engine == Engine::Sqlite ? "Sqlite" : "Firebird";
}

// GTEST_SKIP only returns from this function, so a caller that must not go on has to return by
// itself (the StoreDatabase constructor does).
void skipWithoutClient(Engine engine) {
    if (engine == Engine::Firebird && !data::firebirdClientAvailable())
        GTEST_SKIP() << "Firebird tests need the client library " << data::firebirdClientLibrary
                     << ", which cannot be loaded here";
}

// The engine-specific half of StoreDatabase. It is defined here so that the header needs none of
// the engines' declarations.
class StoreDatabase::Writer {
public:
    virtual ~Writer() = default;
    virtual void exec(const std::string& sql) = 0;
};

namespace {

class SqliteWriter : public StoreDatabase::Writer {
public:
    explicit SqliteWriter(const fs::path& file) : m_db(open(file)) {}

    // The whole text runs in one transaction, and commit is reached only when every statement ran.
    void exec(const std::string& sql) override {
        sqlite::Transaction transaction(m_db);
        try {
            m_db.exec(sql);
        } catch (const sqlite::Error& error) {
            // SQLite's message gets the SQL attached, so a failing test shows which script was
            // rejected.
            throw std::runtime_error(std::string(error.what()) + " in: " + sql);
        }
        transaction.commit();
    }

private:
    // Static so that it can run in the member initializer list. It turns an open error into a
    // runtime_error that names the file.
    static sqlite::Database open(const fs::path& file) {
        try {
            return sqlite::Database(file, sqlite::Access::ReadWrite);
        } catch (const sqlite::Error& error) {
            throw std::runtime_error("cannot create " + file.string() + ": " + error.what());
        }
    }

    sqlite::Database m_db;
};

class FirebirdWriter : public StoreDatabase::Writer {
public:
    // Each option is added to the attach parameters as a tag, a length byte and a value byte.
    explicit FirebirdWriter(const fs::path& file) {
        std::string parameters = data::firebirdAttachParameters("SYSDBA", "quillbint", "NONE");
        // No forced writes: test databases need no durability, and commits stay fast.
        parameters += char(isc_dpb_force_write);
        parameters += char(1);
        parameters += char(0);
        // The database is created in the same SQL dialect that exec passes with every statement.
        parameters += char(isc_dpb_set_db_sql_dialect);
        parameters += char(1);
        parameters += char(SQL_DIALECT_V6);
        ISC_STATUS_ARRAY status;
        std::string name = file.string();
        data::stopFirebirdAtExit();
        // A nonzero return means the create failed; status then holds the reason that
        // firebirdMessage turns into text.
        if (data::firebirdClient().isc_create_database(status, short(name.size()), name.c_str(),
                                                       &m_db, short(parameters.size()),
                                                       parameters.data(), 0))
            throw std::runtime_error("cannot create " + name + ": " +
                                     data::firebirdMessage(status));
    }

    // A transaction can still be open here, for example when a commit threw. It is rolled back
    // before detaching, and errors are not checked.
    ~FirebirdWriter() override {
        ISC_STATUS_ARRAY status;
        if (m_transaction)
            data::firebirdClient().isc_rollback_transaction(status, &m_transaction);
        data::firebirdClient().isc_detach_database(status, &m_db);
    }

    void exec(const std::string& sql) override {
        // Each statement joins the open transaction; begin starts one only when none is open.
        for (const std::string& statement : splitStatements(sql)) {
            begin();
            ISC_STATUS_ARRAY status;
            if (data::firebirdClient().isc_dsql_execute_immediate(
                    status, &m_db, &m_transaction, 0, statement.c_str(), SQL_DIALECT_V6, nullptr)) {
                // The message is read before the rollback, because the rollback writes its own
                // result into the same status array.
                std::string message = data::firebirdMessage(status);
                // Rolled back so that no part of the failed call stays in the database.
                data::firebirdClient().isc_rollback_transaction(status, &m_transaction);
                throw std::runtime_error(message + " in: " + statement);
            }
            // A table must be committed before rows can go into it.
            if (isDefinition(statement))
                commit();
        }
        // Commits what came after the last definition, so each exec returns with everything
        // committed. When the last statement was a definition, no transaction is open and commit
        // returns at once.
        commit();
    }

private:
    // A nonzero m_transaction means a transaction is open; begin and commit both rely on this.
    void begin() {
        if (m_transaction)
            return;
        ISC_STATUS_ARRAY status;
        if (data::firebirdClient().isc_start_transaction(status, &m_transaction, 1, &m_db, 0,
                                                         nullptr))
            throw std::runtime_error(data::firebirdMessage(status));
    }

    void commit() {
        if (!m_transaction)
            return;
        ISC_STATUS_ARRAY status;
        if (data::firebirdClient().isc_commit_transaction(status, &m_transaction))
            throw std::runtime_error(data::firebirdMessage(status));
    }

    isc_db_handle m_db = 0;
    isc_tr_handle m_transaction = 0;
};

} // namespace

StoreDatabase::StoreDatabase(Engine engine, const fs::path& appFolder, std::string alias,
                             std::string schema) {
    // Returns by itself after the skip, leaving m_writer empty. No file is created and no alias is
    // written.
    if (engine == Engine::Firebird && !data::firebirdClientAvailable()) {
        skipWithoutClient(engine);
        return;
    }
    // Example: alias "POSAPP" on Firebird gives POSAPP.fdb in the app folder. Alias.ini stores
    // only this relative name.
    std::string file = alias + (engine == Engine::Sqlite ? ".db" : ".fdb");
    fs::path path = appFolder / file;
    // Removes a file left by an earlier run so that each test starts from an empty database; a
    // missing file is not an error.
    fs::remove(path);
    if (engine == Engine::Sqlite)
        m_writer = std::make_unique<SqliteWriter>(path);
    else
        m_writer = std::make_unique<FirebirdWriter>(path);
    // PONDUS_SCHEMA_DIR is a build-time path; schema "tillv10" reads tillv10.sql from there.
    fs::path schemaFile = fs::path(PONDUS_SCHEMA_DIR) / (schema + ".sql");
    std::string script = readFile(schemaFile);
    // readFile gives "" for a missing file, so an empty text is taken as an unreadable schema.
    if (script.empty())
        throw std::runtime_error("cannot read " + schemaFile.string());
    exec(script);
    // The alias is written only after the schema ran, so a failing script leaves Alias.ini
    // untouched.
    IniFile aliases(appFolder / "Alias.ini");
    aliases.writeString(alias, "DRIVER", engine == Engine::Sqlite ? "SQLITE" : "FIREBIRD");
    aliases.writeString(alias, "DATABASE", file);
}

StoreDatabase::~StoreDatabase() = default;

// m_writer is null only when the engine's client was missing and the test was skipped.
void StoreDatabase::exec(const std::string& sql) {
    if (m_writer)
        m_writer->exec(sql);
}

} // namespace pondus::test
