/*
 * Checks the sqlite:: wrapper. Each failure tested surfaces as sqlite::Error carrying SQLite's own
 * result code and message, a statement that failed can be run again, and a Transaction that ends
 * without commit() rolls its changes back.
 */
#include "data/Sqlite.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

using namespace pondus;
using pondus::test::TempFolder;

namespace {

// What a call fails with: SQLite's code and message.
template <typename Call> std::pair<int, std::string> failureOf(Call call) {
    try {
        call();
    } catch (const sqlite::Error& error) {
        return {error.code(), error.what()};
    }
    // A call that returns normally reports SQLITE_OK with an empty message, so a missing error
    // fails the comparison; exceptions of any other type propagate.
    return {SQLITE_OK, ""};
}

TEST(Sqlite, FailuresCarrySqlitesCodeAndMessage) {
    TempFolder folder;
    sqlite::Database db(folder.path() / "a.db", sqlite::Access::ReadWrite);
    db.exec("CREATE TABLE Items (Code TEXT PRIMARY KEY)");
    sqlite::Statement insert(db, "INSERT INTO Items VALUES (?)");
    insert.bind(1, "1001").run();

    using Failure = std::pair<int, std::string>;
    // The constructor itself throws here, because preparing fails on the unknown table.
    EXPECT_EQ(failureOf([&] { sqlite::Statement(db, "SELECT * FROM Nowhere"); }),
              (Failure{SQLITE_ERROR, "no such table: Nowhere"}));
    EXPECT_EQ(failureOf([&] { insert.bind(1, "1001").run(); }),
              (Failure{SQLITE_CONSTRAINT, "UNIQUE constraint failed: Items.Code"}));
    // The statement was reset as it failed: it runs again.
    insert.bind(1, "1002").run();
    EXPECT_EQ(failureOf([&] {
                  // Opening a file that does not exist read-only must fail with SQLITE_CANTOPEN
                  // instead of creating it.
                  sqlite::Database(folder.path() / "missing.db", sqlite::Access::ReadOnly);
              }),
              (Failure{SQLITE_CANTOPEN, "unable to open database file"}));
}

TEST(Sqlite, ATransactionLeftWithoutCommitRollsBack) {
    TempFolder folder;
    sqlite::Database db(folder.path() / "a.db", sqlite::Access::ReadWrite);
    db.exec("CREATE TABLE Items (Code TEXT)");
    // The first pass commits 'kept'. The second leaves the scope without commit, so 'gone' is
    // undone when the transaction is destroyed.
    for (bool commit : {true, false}) {
        sqlite::Transaction transaction(db);
        db.exec(commit ? "INSERT INTO Items VALUES ('kept')" : "INSERT INTO Items VALUES ('gone')");
        if (commit)
            transaction.commit();
    }
    // group_concat joins the Code of every row, so reading "kept" alone shows that 'gone' was
    // rolled back and 'kept' was stored once.
    sqlite::Statement items(db, "SELECT group_concat(Code) FROM Items");
    ASSERT_TRUE(items.step());
    EXPECT_EQ(items.text(0), "kept");
}

} // namespace
