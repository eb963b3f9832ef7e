#include "base/Error.h"
#include "base/Text.h"
#include "data/Driver.h"
#include "data/Sqlite.h"
#include "platform/Paths.h"

namespace pondus::data {

namespace {

// The field type of a column from the type its table declares.
FieldType typeFromDeclaration(const std::string& declared) {
    std::string type = toUpperAscii(declared);
    if (type.find("INT") != std::string::npos)
        return FieldType::Integer;
    if (type.find("TIMESTAMP") != std::string::npos || type.find("DATE") != std::string::npos ||
        type.find("TIME") != std::string::npos)
        return FieldType::DateTime;
    if (type.find("DOUBLE") != std::string::npos || type.find("FLOAT") != std::string::npos ||
        type.find("REAL") != std::string::npos || type.find("NUMERIC") != std::string::npos ||
        type.find("DECIMAL") != std::string::npos)
        return FieldType::Float;
    if ((startsWith(type, "CHAR") || startsWith(type, "NCHAR")) &&
        type.find("VARYING") == std::string::npos)
        return FieldType::FixedText;
    return FieldType::Text;
}

class SqliteStatement : public Statement {
public:
    explicit SqliteStatement(std::unique_ptr<sqlite::Statement> statement)
        : m_statement(std::move(statement)) {
        int count = m_statement->columnCount();
        for (int i = 0; i < count; ++i)
            m_columns.push_back(
                {m_statement->columnName(i), typeFromDeclaration(m_statement->declaredType(i))});
    }

    const std::vector<Column>& columns() const override { return m_columns; }
    size_t parameterCount() const override { return size_t(m_statement->parameterCount()); }

    void execute(const std::vector<Parameter>& parameters) override {
        m_statement->reset();
        for (size_t i = 0; i < parameters.size(); ++i) {
            const Parameter& parameter = parameters[i];
            if (parameter)
                m_statement->bind(int(i + 1), *parameter);
            else
                m_statement->bindNull(int(i + 1));
        }
    }

    // A statement that has given its last row is reset at once, so that it
    // holds no read lock on the database (one that fails resets itself).
    bool fetch(std::vector<Value>& cells) override {
        if (m_statement->step()) {
            for (size_t i = 0; i < m_columns.size(); ++i)
                cells.push_back(cell(int(i)));
            return true;
        }
        m_statement->reset();
        return false;
    }

private:
    Value cell(int i) const {
        switch (m_statement->type(i)) {
        case sqlite::ColumnType::Null:
            return {};
        case sqlite::ColumnType::Integer:
            return m_statement->integer(i);
        case sqlite::ColumnType::Real:
            return m_statement->real(i);
        default: {
            std::string_view text = m_statement->bytes(i);
            // A date-time is parsed from the engine's bytes: as a string it
            // would take a heap block for every stored date-time.
            if (m_columns[size_t(i)].type == FieldType::DateTime)
                if (auto date = parseStoredDateTime(text))
                    return *date;
            return std::string(text);
        }
        }
    }

    std::unique_ptr<sqlite::Statement> m_statement;
    std::vector<Column> m_columns;
};

class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(std::unique_ptr<sqlite::Database> db) : m_db(std::move(db)) {}

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        auto statement = std::make_unique<sqlite::Statement>(*m_db, sql);
        if (statement->empty())
            throw Error("The statement is empty");
        return std::make_unique<SqliteStatement>(std::move(statement));
    }

    std::string textEquality(const std::string& column, bool fixedText) const override {
        return fixedText ? "rtrim(" + column + ", ' ') = rtrim(?, ' ')" : column + " = ?";
    }

    std::string comparisonForm(std::string_view text) const override { return std::string(text); }

private:
    std::unique_ptr<sqlite::Database> m_db;
};

} // namespace

std::unique_ptr<Connection> openSqlite(const std::string& file) {
    // Read only, never created: a missing file is an error, not an empty
    // database. A connection serves one data module on one thread, so it
    // takes no lock of its own: in a send, every value read paid for one.
    try {
        return std::make_unique<SqliteConnection>(
            std::make_unique<sqlite::Database>(pathOfName(file), sqlite::Access::ReadOnly));
    } catch (const sqlite::Error& error) {
        throw Error("Cannot open the database " + file + ": " + error.what());
    }
}

} // namespace pondus::data
