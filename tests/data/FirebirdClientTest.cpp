/*
 * Tests the Firebird data path in two ways. Where firebirdClientAvailable() reports that no client
 * library can be loaded, openFirebird must throw an Error whose first line names
 * firebirdClientLibrary and whose later lines list where it looked. Where a client is present, a
 * store database is built, reached through connectAlias, and one prepared statement must describe
 * and read back every column type the driver handles.
 */
#include "data/FirebirdClient.h"

#include "base/Error.h"
#include "data/Alias.h"
#include "data/Driver.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pondus;
using namespace pondus::data;

// Where the client is not installed (Windows without Firebird, as under Wine),
// opening a Firebird database names the library that is missing.
TEST(FirebirdClient, MissingClientIsAnErrorNamingTheLibrary) {
    // The test only means something where the library cannot be loaded, so any machine that has it
    // skips.
    if (firebirdClientAvailable())
        GTEST_SKIP() << firebirdClientLibrary << " is installed here";
    try {
        // The test expects the failure to come from loading the library, so the connection fields
        // only have to be well formed.
        openFirebird({"FIREBIRD", "store.fdb", "NONE", "SYSDBA", "masterkey"});
        FAIL() << "no error";
    } catch (const Error& error) {
        // The lines after the first name the places looked in.
        std::string message = error.what();
        // Only the first line is compared exactly; cutting at the first '\n' also works on a
        // one-line message, because npos then keeps the whole text.
        EXPECT_EQ(message.substr(0, message.find('\n')),
                  std::string("Cannot load the Firebird client library ") + firebirdClientLibrary);
        // The search-path line may sit anywhere after the first line, so the list of places can
        // differ from machine to machine.
        EXPECT_NE(message.find("\nLooked on the system's search path: "), std::string::npos)
            << message;
    }
}

// Every column type the driver reads, side by side in one row (so that values
// of every size and alignment follow each other), then the same columns NULL,
// and the statement run a second time.
TEST(FirebirdDriver, ReadsEveryColumnTypeAndNull) {
    // A skip called inside a helper returns only from that helper, so the test must check
    // IsSkipped itself and leave.
    pondus::test::skipWithoutClient(pondus::test::Engine::Firebird);
    if (IsSkipped())
        return;
    // Each case gives one column: the SQL for the value row, the type that NULL is cast to for the
    // second row, the FieldType the driver must report, and the Value it must read.
    struct Case {
        const char* expression;
        const char* type; // for the NULL row
        FieldType fieldType;
        Value value;
    };
    // The UNION gives each column the wider of its two types, so 'ab' meets CHAR(4) and comes back
    // padded with blanks to four characters. A TIME reads as the zero date plus that time, and
    // BOOLEAN TRUE reads as the integer 1.
    const std::vector<Case> cases = {
        {"'ab'", "CHAR(4)", FieldType::FixedText, std::string("ab  ")},
        {"CAST(-2 AS SMALLINT)", "SMALLINT", FieldType::Integer, std::int64_t(-2)},
        {"CAST(9000000000 AS BIGINT)", "BIGINT", FieldType::Integer, std::int64_t(9000000000)},
        {"CAST('xyz' AS VARCHAR(10))", "VARCHAR(10)", FieldType::Text, std::string("xyz")},
        {"CAST(2.25 AS DOUBLE PRECISION)", "DOUBLE PRECISION", FieldType::Float, 2.25},
        {"TRUE", "BOOLEAN", FieldType::Integer, std::int64_t(1)},
        {"CAST(123456789 AS INTEGER)", "INTEGER", FieldType::Integer, std::int64_t(123456789)},
        {"CAST(-12.5 AS NUMERIC(9,2))", "NUMERIC(9,2)", FieldType::Float, -12.5},
        {"CAST(1.5 AS FLOAT)", "FLOAT", FieldType::Float, 1.5},
        {"CAST(-5.5 AS NUMERIC(18,1))", "NUMERIC(18,1)", FieldType::Float, -5.5},
        {"DATE '2026-03-01'", "DATE", FieldType::DateTime, DateTime{2026, 3, 1, 0, 0, 0}},
        {"CAST('x' AS CHAR(1))", "CHAR(1)", FieldType::FixedText, std::string("x")},
        {"TIME '17:30:05'", "TIME", FieldType::DateTime, DateTime{1899, 12, 30, 17, 30, 5}},
        {"TIMESTAMP '2026-02-28 23:59:59'", "TIMESTAMP", FieldType::DateTime,
         DateTime{2026, 2, 28, 23, 59, 59}},
        {"CAST('blob text' AS BLOB SUB_TYPE TEXT)", "BLOB SUB_TYPE TEXT", FieldType::Text,
         std::string("blob text")},
        {"CAST('' AS VARCHAR(3))", "VARCHAR(3)", FieldType::Text, std::string()},
    };
    // values becomes "'ab' C0, CAST(-2 AS SMALLINT) C1, …" and nulls gives the same aliases over
    // NULLs, so both SELECTs of the UNION line up column by column.
    std::string values, nulls;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string name = " C" + std::to_string(i);
        // i ? ", " : "" puts a comma only between items, never before the first one.
        values += std::string(i ? ", " : "") + cases[i].expression + name;
        nulls += std::string(i ? ", " : "") + "CAST(NULL AS " + cases[i].type + ")" + name;
    }
    pondus::test::TempFolder app;
    pondus::test::StoreDatabase db(pondus::test::Engine::Firebird, app.path());
    auto connection = connectAlias(app.str(), "POSAPP");
    // RDB$DATABASE has exactly one row, so the UNION ALL yields two rows: the values first, then
    // the NULLs.
    auto statement = connection->prepare(
        "SELECT " + values + " FROM RDB$DATABASE UNION ALL SELECT " + nulls + " FROM RDB$DATABASE");
    // The columns are checked before any run, so their names and types must already come from
    // prepare.
    ASSERT_EQ(statement->columns().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(statement->columns()[i].name, "C" + std::to_string(i));
        EXPECT_EQ(statement->columns()[i].type, cases[i].fieldType) << cases[i].expression;
    }
    // The second pass checks that a statement that has been read to its end can be run again.
    for (int run = 0; run < 2; ++run) {
        std::vector<Value> cells;
        statement->run({}, cells);
        // Rows follow each other in cells: with 16 cases the value row fills 0 to 15 and the NULL
        // row fills 16 to 31.
        ASSERT_EQ(cells.size(), 2 * cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(cells[i], cases[i].value) << cases[i].expression;
            EXPECT_TRUE(isNullValue(cells[cases.size() + i])) << cases[i].type;
        }
    }
}
