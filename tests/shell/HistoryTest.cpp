/*
 * Tests the send history, a database under the app's Log folder. writeHistoryEntry records each
 * run and may keep the records a completed send wrote, one set per model; lastCompletedSend,
 * keptSendOf and readHistory read them back, and compareWithBaseline compares a new send with such
 * a set. Helpers build histories straight with SQL in the current tables, in earlier table forms
 * and in damaged forms. The tests check that earlier forms are still read and then emptied, and
 * that a damaged history is moved aside under a name of its own with a warning. A history that
 * cannot be opened or written gives an error or a warning and is left in place; writeHistoryEntry
 * returns no text on success and the warning otherwise.
 */
#include "shell/History.h"

#include "base/Error.h"
#include "base/Sha256.h"
#include "data/Sqlite.h"
#include "exports/TextConversion.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "shell/SendWorkflow.h"
#include "support/RecordingFrontend.h"
#include "support/TempFolder.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace pondus;
using namespace pondus::test;
namespace fs = std::filesystem;

namespace {

// The second field is "21" followed by the PLU, so item("1001", ...) carries "211001", and the
// last two fields are always "0".
SentRecord item(std::string plu, std::string description, std::string price,
                std::string salesMode = "0") {
    return {plu, "21" + plu, description, price, salesMode, "0", "0"};
}

// Adds the records in the given order without merging equal ones, so two identical records stay
// two.
SentRecords packed(const std::vector<SentRecord>& records) {
    SentRecords result;
    for (const SentRecord& record : records)
        result.add(record);
    return result;
}

// A scale file that a run switched in.
const std::vector<HistoryFile> switchedIn = {{"Plu.txt", 3, sha256Hex("1\r\n")}};

// Finished is set equal to started, and the source is always TILLV10. Files default to none, the
// form the case table uses for a run that switched in no scale file.
HistoryEntry entryFor(const std::string& target, const std::string& outcome,
                      const std::string& started, std::vector<HistoryFile> files = {}) {
    HistoryEntry entry;
    entry.started = started;
    entry.finished = started;
    entry.source = "TILLV10";
    entry.target = target;
    entry.outcome = outcome;
    entry.files = std::move(files);
    return entry;
}

// The tables of a history as this program makes them, without the kept records.
const std::string runTables =
    "CREATE TABLE Runs (RunId INTEGER PRIMARY KEY, Started TEXT NOT NULL,"
    " Finished TEXT NOT NULL, Source TEXT NOT NULL, Target TEXT NOT NULL,"
    " Outcome TEXT NOT NULL, Message TEXT NOT NULL, Records INTEGER NOT NULL,"
    " ChangedSince TEXT, LinkProgram TEXT, LinkParameters TEXT, LinkStarted INTEGER);"
    "CREATE TABLE RunFiles (RunId INTEGER NOT NULL, Position INTEGER NOT NULL,"
    " Name TEXT NOT NULL, Bytes INTEGER NOT NULL, Sha256 TEXT NOT NULL,"
    " PRIMARY KEY (RunId, Position));";

// Makes the history of the app folder a database that the statements build.
void makeHistory(const TempFolder& app, const std::string& sql) {
    // Log must exist before the database file inside it is opened.
    fs::create_directories(app.path() / "Log");
    try {
        sqlite::Database db(pathOfName(historyFileName(app.str())), sqlite::Access::ReadWrite);
        db.exec(sql);
    } catch (const sqlite::Error& error) {
        // An SQL error becomes a test failure that shows the statements, instead of an exception
        // leaving the helper.
        ADD_FAILURE() << error.what() << " in: " << sql;
    }
}

// The rows of a table of the history; -1 when it cannot be read.
int rowsOf(const std::string& appFolder, const std::string& table) {
    try {
        // Opened read-only so that counting leaves the history as it was.
        sqlite::Database db(pathOfName(historyFileName(appFolder)), sqlite::Access::ReadOnly);
        sqlite::Statement count(db, "SELECT COUNT(*) FROM " + table);
        // COUNT(*) always yields a row, so in practice -1 comes from the catch, for a missing file
        // or table.
        return count.step() ? int(count.integer(0)) : -1;
    } catch (const sqlite::Error&) {
        return -1;
    }
}

// Histories as earlier versions kept them: LastSent each field as its length
// and bytes, LastSentRecords packed as now, one row per model, KeptRecords
// packed as now, a row per run, not deflated. Each keeps BEEF at 3290 for CAS
// CL5000J, from a send of 2026-03-16T08:30:00.
struct EarlierForm {
    // The earlier table to create. It gets one row for CAS CL5000J pointing at run 1.
    const char* table;
    const char* columns;
    // An SQL blob literal, inserted unquoted as the row's Records value.
    const char* records;
};
// Shared by the LastSentRecords and KeptRecords forms.
const char* const packedBeef =
    "X'0500313030310700323131303031050042454546050033323930020030020030020030'";
// The first two forms key a row by target, the last by run.
const EarlierForm earlierForms[] = {
    {"LastSent", "Target TEXT PRIMARY KEY, RunId INTEGER NOT NULL, Records BLOB NOT NULL",
     "X'04313030310632313130303104424545460433323930013001300130'"},
    {"LastSentRecords", "Target TEXT PRIMARY KEY, RunId INTEGER NOT NULL, Records BLOB NOT NULL",
     packedBeef},
    {"KeptRecords", "RunId INTEGER PRIMARY KEY, Target TEXT NOT NULL, Records BLOB NOT NULL",
     packedBeef},
};

void makeEarlierHistory(const TempFolder& app, const EarlierForm& form) {
    const std::string table = form.table;
    // Builds the current run tables plus the earlier table, with run 1 completed for CAS CL5000J
    // at 08:30 and the earlier table's one row holding its records.
    makeHistory(app, runTables + "CREATE TABLE " + table + " (" + form.columns +
                         ");"
                         "INSERT INTO Runs VALUES (1, '2026-03-16T08:30:00', '2026-03-16T08:30:01',"
                         " 'TILLV10', 'CAS CL5000J', 'completed', 'Data Export Completed', 1,"
                         " NULL, NULL, NULL, NULL);"
                         "INSERT INTO " +
                         table + " (Target, RunId, Records) VALUES ('CAS CL5000J', 1, " +
                         form.records + ");");
}

// Histories that would fail every run alike, each as its bytes or as the
// statements that make it.
struct DamagedHistory {
    // The label shown in the trace for each case.
    const char* what;
    // Written as the whole file when sql is empty.
    std::string bytes;
    std::string sql;
};

// Each case is damaged another way: bytes that are no database, RunFiles lacking Bytes,
// KeptRecords keyed by target, no Runs, a table the history never makes, and a trigger that aborts
// every insert into Runs. The last shows that a history whose tables look right still counts as
// damaged when it cannot take a run.
const DamagedHistory damagedHistories[] = {
    {"bytes of no database", std::string(4096, 'x'), ""},
    {"RunFiles without Bytes", "",
     "CREATE TABLE Runs (RunId INTEGER PRIMARY KEY, Started TEXT NOT NULL,"
     " Finished TEXT NOT NULL, Source TEXT NOT NULL, Target TEXT NOT NULL,"
     " Outcome TEXT NOT NULL, Message TEXT NOT NULL, Records INTEGER NOT NULL,"
     " ChangedSince TEXT, LinkProgram TEXT, LinkParameters TEXT, LinkStarted INTEGER);"
     "CREATE TABLE RunFiles (RunId INTEGER NOT NULL, Position INTEGER NOT NULL,"
     " Name TEXT NOT NULL, Sha256 TEXT NOT NULL, PRIMARY KEY (RunId, Position));"},
    {"KeptRecords of other columns", "",
     runTables + "CREATE TABLE KeptRecords (Target TEXT PRIMARY KEY, Records BLOB NOT NULL);"},
    {"no Runs", "",
     "CREATE TABLE KeptRecords (RunId INTEGER PRIMARY KEY, Target TEXT NOT NULL,"
     " Records BLOB NOT NULL);"},
    {"a table of another program", "", runTables + "CREATE TABLE Notes (Text TEXT);"},
    {"a trigger that refuses every run", "",
     runTables + "CREATE TRIGGER NoRuns BEFORE INSERT ON Runs BEGIN"
                 " SELECT RAISE(ABORT, 'no runs'); END;"},
};

// Puts the damaged history in place; its bytes.
std::string makeDamaged(const TempFolder& app, const DamagedHistory& history) {
    // An empty sql selects the raw-bytes case.
    if (history.sql.empty())
        app.write("Log/History.db", history.bytes);
    else
        makeHistory(app, history.sql);
    // Read back so the test can compare the moved copy with exactly these bytes.
    return app.read("Log/History.db");
}

// The name of a file beside the history, as the history's warnings give it.
std::string besideHistory(const TempFolder& app, const std::string& name) {
    // Built from historyFileName's folder, not the app path, so that names compare equal to the
    // text of the warnings.
    return (fs::path(historyFileName(app.str())).parent_path() / name).string();
}

// The copies of damaged histories beside the history, with their bytes.
std::map<std::string, std::string> damagedCopies(const TempFolder& app) {
    std::map<std::string, std::string> copies;
    // Only names of the form History.damaged-*.db count; the live History.db is left out.
    for (const std::string& name : app.entries("Log"))
        if (name.starts_with("History.damaged-") && name.ends_with(".db"))
            copies[besideHistory(app, name)] = app.read("Log/" + name);
    return copies;
}

// The time in the name of a damaged copy made seconds from now.
std::string copyStamp(int seconds) {
    // The moment the given number of seconds after now, so a test can foresee the stamps of copies
    // made soon.
    std::time_t then = std::time(nullptr) + seconds;
    std::tm local{};
    localtime_r(&then, &local);
    char text[32];
    // Local time down to the second with no colons, e.g. "2026-03-16T083000", as the copy names
    // hold it.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H%M%S", &local);
    return text;
}
} // namespace

TEST(SendPreview, ComparesByPluCodeFieldByField) {
    std::vector<SentRecord> baseline = {item("1001", "BEEF      ", "3290"),
                                        item("1002", "LAMB      ", "0000"),
                                        item("1003", "PORK      ", "1250", "1")};
    std::vector<SentRecord> now = {
        item("1004", "VEAL   ", "4100"), item("1001", "BEEF MINCE", "2990"),
        item("1003", "PORK", "1250", "0"), item("1004", "VEAL AGAIN", "9999")};
    // Against the baseline, 1004 is added using its first record, and 1002 is removed. 1001
    // changes price and description. 1003 changes only sales mode, since "PORK      " and "PORK"
    // are equal once padded.
    SendPreview preview = compareWithBaseline(baseline, now);

    ASSERT_EQ(preview.added.size(), 1u); // a PLU code carried twice counts once, as first seen
    EXPECT_EQ(preview.added[0], now[0]);
    EXPECT_EQ(preview.removed, std::vector<SentRecord>{baseline[1]});
    // Each change is flattened to PLU, field, old value and new value, so the expected order can
    // be checked: price before description within 1001.
    std::vector<std::vector<std::string>> changes;
    for (const FieldChange& change : preview.changed)
        changes.push_back({change.plu, change.field, change.oldValue, change.newValue});
    // Padding alone is no change.
    EXPECT_EQ(changes, (std::vector<std::vector<std::string>>{
                           {"1001", "price", "3290", "2990"},
                           {"1001", "description", "BEEF", "BEEF MINCE"},
                           {"1003", "sales_mode", "1", "0"},
                       }));
}

TEST(History, KeepsTheRecordsOfTheLastCompletedSendOfEachModel) {
    TempFolder app;
    // Neighbours that share a first part, one that is the start of the other,
    // equal ones, an empty text and a NUL: each comes back as it went.
    std::vector<SentRecord> sent = {item("1001", "B\xC9UF", "3290"), item("1002", "", "0000"),
                                    item("10020", "BEEF MINCE", "0000"), item("1", "BEEF", "1"),
                                    item("1", "BEEF", "1")};
    // An item code holding a NUL byte must come back at its full length of three.
    sent[1].itemCode = std::string("a\0b", 3);
    HistoryEntry first = entryFor("CAS CL5000J", "completed", "2026-03-16T08:30:00", switchedIn);
    SentRecords sentRecords = packed(sent);
    // ASSERT_FALSE checks that no warning came back, i.e. the run was written.
    ASSERT_FALSE(writeHistoryEntry(app.str(), first, &sentRecords));

    // Neither a failed send nor a conversion to the same model replaces them.
    SentRecords partial = packed({item("1001", "BEEF", "0001")});
    // An error run with records does not replace the kept set.
    ASSERT_FALSE(writeHistoryEntry(
        app.str(), entryFor("CAS CL5000J", "error", "2026-03-16T09:00:00"), &partial));
    // No records, as with a conversion, leaves the kept set alone even though the run completed.
    ASSERT_FALSE(writeHistoryEntry(
        app.str(), entryFor("CAS CL5000J", "completed", "2026-03-16T09:30:00"), nullptr));
    // Another model gets its own set, leaving the CAS one as it was.
    ASSERT_FALSE(writeHistoryEntry(
        app.str(), entryFor("BIZERBA BC-815", "completed", "2026-03-16T10:00:00", switchedIn),
        &partial));

    std::optional<LastSend> last = lastCompletedSend(app.str(), "CAS CL5000J");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->started, "2026-03-16T08:30:00");
    EXPECT_EQ(last->records, sent);
    EXPECT_FALSE(lastCompletedSend(app.str(), "CAS CL5500J"));
    // Every run is listed whatever its outcome: three for CAS CL5000J and one for BIZERBA BC-815.
    EXPECT_EQ(readHistory(app.str(), std::nullopt, std::nullopt).size(), 4u);
    // Runs come newest first, so the two latest CAS runs are 09:30 and 09:00, and the second is
    // the error.
    EXPECT_EQ(readHistory(app.str(), "CAS CL5000J", 2)[1].outcome, "error");

    // A later completed send takes their place: the history keeps one set per model.
    ASSERT_FALSE(writeHistoryEntry(
        app.str(), entryFor("CAS CL5000J", "completed", "2026-03-17T08:30:00", switchedIn),
        &partial));
    EXPECT_EQ(lastCompletedSend(app.str(), "CAS CL5000J")->records,
              std::vector<SentRecord>{item("1001", "BEEF", "0001")});
    // Two rows, one per model that had a completed send with records: the new CAS set replaced the
    // old row, not added to it.
    EXPECT_EQ(rowsOf(app.str(), "KeptDeflatedRecords"), 2);
}

// Packed, these records take about 250 KB: they go through zlib in more than
// one block, and one record is larger than a block.
TEST(History, KeepsRecordsOfMoreBytesThanOneBlockHolds) {
    TempFolder app;
    std::vector<SentRecord> sent;
    // 3000 records with 40-byte descriptions, their letter cycling from A to Z.
    for (int i = 0; i < 3000; ++i)
        sent.push_back(item(std::to_string(i), std::string(40, char('A' + i % 26)), "0100"));
    // The 100000-byte record sits in the middle, so records on both sides of it must come back in
    // order.
    sent.insert(sent.begin() + 1500, item("1500X", std::string(100000, 'Z'), "0100"));
    SentRecords records = packed(sent);
    ASSERT_FALSE(writeHistoryEntry(
        app.str(), entryFor("CAS CL5000J", "completed", "2026-03-16T08:30:00", switchedIn),
        &records));
    std::optional<LastSend> last = lastCompletedSend(app.str(), "CAS CL5000J");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->records, sent);
}

// Kept records that no longer inflate make the history damaged: it is moved
// aside, as with any other damage.
TEST(History, KeptRecordsThatDoNotInflateAreDamage) {
    TempFolder app;
    SentRecords records = packed({item("1001", "BEEF", "3290")});
    ASSERT_FALSE(writeHistoryEntry(
        app.str(), entryFor("CAS CL5000J", "completed", "2026-03-16T08:30:00", switchedIn),
        &records));
    {
        sqlite::Database db(pathOfName(historyFileName(app.str())), sqlite::Access::ReadWrite);
        // Cutting four bytes off each deflated blob leaves data that no longer inflates.
        db.exec("UPDATE KeptDeflatedRecords SET Records = substr(Records, 1, length(Records) - 4)");
    }
    // The damage shows as HistoryMovedAside being thrown, not as an empty result.
    EXPECT_THROW(lastCompletedSend(app.str(), "CAS CL5000J"), HistoryMovedAside);
    EXPECT_EQ(damagedCopies(app).size(), 1u);
}

TEST(History, RecordsKeptByAnEarlierHistoryAreStillCompared) {
    for (const EarlierForm& form : earlierForms) {
        SCOPED_TRACE(form.table);
        TempFolder app;
        makeEarlierHistory(app, form);

        // Read from the earlier table, since no current row exists yet.
        std::optional<LastSend> last = lastCompletedSend(app.str(), "CAS CL5000J");
        ASSERT_TRUE(last);
        EXPECT_EQ(last->started, "2026-03-16T08:30:00");
        EXPECT_EQ(last->records, std::vector<SentRecord>{item("1001", "BEEF", "3290")});

        // The next completed send of the model replaces them.
        SentRecords next = packed({item("1001", "BEEF", "2990")});
        ASSERT_FALSE(writeHistoryEntry(
            app.str(), entryFor("CAS CL5000J", "completed", "2026-03-17T08:30:00", switchedIn),
            &next));
        last = lastCompletedSend(app.str(), "CAS CL5000J");
        ASSERT_TRUE(last);
        EXPECT_EQ(last->started, "2026-03-17T08:30:00");
        EXPECT_EQ(last->records, std::vector<SentRecord>{item("1001", "BEEF", "2990")});
        // Once the new set is kept in the current table, the earlier table's row is gone.
        EXPECT_EQ(rowsOf(app.str(), form.table), 0);
    }
}

// A send whose files were kept before the records were deflated still has its
// records, in KeptRecords, for a restore's dry run.
TEST(History, AKeptSendOfAnEarlierHistoryKeepsItsRecords) {
    TempFolder app;
    // Given with both sends, so each run has files kept as well as records.
    const KeptFiles kept{{"packed file"}, 5};
    for (const auto& [started, price] :
         {std::pair("2026-03-16T08:30:00", "3290"), std::pair("2026-03-17T08:30:00", "2990")}) {
        SentRecords records = packed({item("1001", "BEEF", price)});
        // In a new history these two runs get RunIds 1 and 2, which the SQL below relies on.
        ASSERT_FALSE(writeHistoryEntry(app.str(),
                                       entryFor("BIZERBA BC-815", "completed", started, switchedIn),
                                       &records, &kept));
    }
    // Turns run 1 into the earlier form: its records go into a KeptRecords table as the packed
    // literal and leave KeptDeflatedRecords, so only run 2 keeps deflated records.
    makeHistory(app, std::string("CREATE TABLE KeptRecords (") + earlierForms[2].columns +
                         ");"
                         "INSERT INTO KeptRecords SELECT RunId, Target, " +
                         packedBeef +
                         " FROM KeptDeflatedRecords WHERE RunId = 1;"
                         "DELETE FROM KeptDeflatedRecords WHERE RunId = 1;");

    // Looks the send up by model and run id. Run 1's records must now come from KeptRecords, and
    // its files from where they were kept.
    KeptSend first = keptSendOf(app.str(), "BIZERBA BC-815", 1);
    EXPECT_EQ(first.records.unpacked(), std::vector<SentRecord>{item("1001", "BEEF", "3290")});
    EXPECT_EQ(first.packed, std::vector<std::string>{"packed file"});
}

TEST(History, ASendOfTheChangesUpdatesRecordsKeptByAnEarlierHistory) {
    for (const EarlierForm& form : earlierForms) {
        SCOPED_TRACE(form.table);
        TempFolder app;
        makeEarlierHistory(app, form);
        HistoryEntry changes =
            entryFor("CAS CL5000J", "completed", "2026-03-17T08:30:00", switchedIn);
        // A since date makes this a send of the changes: its records are merged into the kept set
        // by PLU instead of replacing it.
        changes.changedSince = "2026-03-16";
        SentRecords lamb = packed({item("1002", "LAMB", "0990")});
        ASSERT_FALSE(writeHistoryEntry(app.str(), changes, &lamb));

        std::optional<LastSend> last = lastCompletedSend(app.str(), "CAS CL5000J");
        ASSERT_TRUE(last);
        EXPECT_EQ(last->started, "2026-03-17T08:30:00");
        // BEEF from the earlier form stays and LAMB is added. The set then dates from the new run.
        EXPECT_EQ(last->records, (std::vector<SentRecord>{item("1001", "BEEF", "3290"),
                                                          item("1002", "LAMB", "0990")}));
        // The merged set is kept in the current table, so the earlier table is emptied.
        EXPECT_EQ(rowsOf(app.str(), form.table), 0);
    }
}

TEST(History, TheKeptRecordsFollowWhatTheScaleFilesHold) {
    const std::string first = "2026-03-16T08:30:00", then = "2026-03-17T08:30:00";
    const std::vector<SentRecord> earlier = {
        item("1001", "BEEF", "3290"), item("1002", "LAMB", "0000"), item("1003", "PORK", "1250")};
    // A PLU code sent twice: the preview takes the first.
    const std::vector<SentRecord> sent = {item("1004", "VEAL", "4100"),
                                          item("1002", "LAMB", "0990"),
                                          item("1004", "VEAL AGAIN", "9999")};
    const std::vector<SentRecord> updated = {
        item("1001", "BEEF", "3290"), item("1002", "LAMB", "0990"), item("1003", "PORK", "1250"),
        item("1004", "VEAL", "4100")};
    // full is left empty, meaning a whole send; changes carries the since date.
    const std::optional<std::string> full, changes = "2026-03-16";
    struct Case {
        const char* what;
        const char* outcome;
        std::optional<std::vector<SentRecord>> records; // nothing: none given, as by a conversion
        std::vector<HistoryFile> files;
        std::optional<std::string> changedSince;
        std::optional<std::vector<SentRecord>> kept; // nothing: none kept
        std::string keptFrom;
    };
    // A run that switched in files changes the kept set even when it ended in error. A whole send
    // replaces the set; a send of the changes merges by PLU, so updated is earlier with LAMB at
    // 0990 and the first 1004 added. A run that switched in nothing, or gave no records, keeps the
    // earlier set from first. A recovered run leaves no set at all.
    const Case cases[] = {
        {"a send", "completed", sent, switchedIn, full, sent, then},
        {"a send of the changes", "completed", sent, switchedIn, changes, updated, then},
        {"a send of the changes that found none", "completed", std::vector<SentRecord>{},
         switchedIn, changes, earlier, then},
        {"a send that failed after switching in its files", "error", sent, switchedIn, full, sent,
         then},
        {"the same of the changes", "error", sent, switchedIn, changes, updated, then},
        {"a send that failed before switching in", "error", sent, {}, full, earlier, first},
        {"a refused send", "refused", std::vector<SentRecord>{}, {}, full, earlier, first},
        {"a conversion", "completed", std::nullopt, switchedIn, full, earlier, first},
        {"a run that recovered a killed run's files", "recovered", std::nullopt, switchedIn, full,
         std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder app;
        SentRecords earlierRecords = packed(earlier);
        // Every case starts from a completed whole send of the earlier records at the first time.
        ASSERT_FALSE(writeHistoryEntry(
            app.str(), entryFor("CAS CL5000J", "completed", first, switchedIn), &earlierRecords));
        HistoryEntry entry = entryFor("CAS CL5000J", c.outcome, then, c.files);
        entry.changedSince = c.changedSince;
        std::optional<SentRecords> records;
        if (c.records)
            records = packed(*c.records);
        // A case without records passes a null pointer, as a conversion does.
        ASSERT_FALSE(writeHistoryEntry(app.str(), entry, records ? &*records : nullptr));

        std::optional<LastSend> last = lastCompletedSend(app.str(), "CAS CL5000J");
        // A case with nothing in kept expects lastCompletedSend to find nothing.
        ASSERT_EQ(last.has_value(), c.kept.has_value());
        if (last) {
            EXPECT_EQ(last->records, *c.kept);
            // The reported time moves to then whenever the run touched the kept set, even a send
            // of the changes that found none.
            EXPECT_EQ(last->started, c.keptFrom);
        }
    }
}

TEST(History, AHistoryThatCannotBeWrittenIsAWarning) {
    TempFolder app;
    // A regular file named Log blocks the folder the history needs.
    app.write("Log", "a file where the folder should be");
    std::optional<std::string> warning =
        writeHistoryEntry(app.str(), entryFor("X", "completed", "2026-03-16T08:30:00"), nullptr);
    ASSERT_TRUE(warning);
    EXPECT_NE(warning->find("could not be written"), std::string::npos) << *warning;
    // The blocking file is neither moved aside nor replaced.
    EXPECT_EQ(app.read("Log"), "a file where the folder should be");
}

TEST(History, ADamagedHistoryIsMovedAsideAndTheRunStartsANewOne) {
    for (const DamagedHistory& damaged : damagedHistories) {
        SCOPED_TRACE(damaged.what);
        TempFolder app;
        // The damaged bytes are kept so the copy can be compared with them.
        std::string bytes = makeDamaged(app, damaged);
        std::optional<std::string> warning = writeHistoryEntry(
            app.str(), entryFor("CAS CL5000J", "error", "2026-03-16T08:30:00"), nullptr);

        std::map<std::string, std::string> copies = damagedCopies(app);
        ASSERT_EQ(copies.size(), 1u);
        const auto& [copy, kept] = *copies.begin();
        EXPECT_EQ(kept, bytes);
        ASSERT_TRUE(warning);
        // The warning must begin with this text, hence position 0; the reason follows in
        // parentheses.
        EXPECT_EQ(warning->find("The send history " + historyFileName(app.str()) + " is damaged ("),
                  0u)
            << *warning;
        EXPECT_NE(warning->find("; it was moved to " + copy + " and a new one starts"),
                  std::string::npos)
            << *warning;

        // The run that found it is the first of the new history.
        std::vector<HistoryEntry> runs = readHistory(app.str(), std::nullopt, std::nullopt);
        // The new history holds only the run that found the damage.
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].started, "2026-03-16T08:30:00");
        // The next run writes without a warning, and the history now holds two runs.
        EXPECT_FALSE(writeHistoryEntry(
            app.str(), entryFor("CAS CL5000J", "error", "2026-03-16T09:00:00"), nullptr));
        EXPECT_EQ(readHistory(app.str(), std::nullopt, std::nullopt).size(), 2u);
    }
}

TEST(History, ReadingADamagedHistoryMovesItAside) {
    // Each damaged history is tried with both ways of reading it.
    const std::pair<const char*, std::function<void(const std::string&)>> readers[] = {
        {"the runs", [](const std::string& app) { readHistory(app, std::nullopt, std::nullopt); }},
        {"the kept records", [](const std::string& app) { lastCompletedSend(app, "X"); }},
    };
    for (const auto& [what, read] : readers)
        for (const DamagedHistory& damaged : damagedHistories) {
            SCOPED_TRACE(std::string(what) + ", " + damaged.what);
            TempFolder app;
            std::string bytes = makeDamaged(app, damaged);
            std::string warning;
            try {
                read(app.str());
                // Reached only when no exception was thrown.
                ADD_FAILURE() << "a damaged history was read";
            } catch (const HistoryMovedAside& movedAside) {
                warning = movedAside.what();
            }
            std::map<std::string, std::string> copies = damagedCopies(app);
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(copies.begin()->second, bytes);
            EXPECT_EQ(
                warning.find("The send history " + historyFileName(app.str()) + " is damaged ("),
                0u)
                << warning;
            EXPECT_NE(warning.find("; it was moved to " + copies.begin()->first), std::string::npos)
                << warning;

            // Reads go on as with no history, and the next run starts a new one.
            EXPECT_TRUE(readHistory(app.str(), std::nullopt, std::nullopt).empty());
            EXPECT_FALSE(lastCompletedSend(app.str(), "X"));
            EXPECT_FALSE(writeHistoryEntry(app.str(), entryFor("X", "error", "2026-03-16T08:30:00"),
                                           nullptr));
            EXPECT_EQ(readHistory(app.str(), std::nullopt, std::nullopt).size(), 1u);
        }
}

TEST(History, EachDamagedCopyHasANameOfItsOwn) {
    TempFolder app;
    // Earlier copies under every name the next seconds give: none may be replaced.
    std::map<std::string, std::string> expected;
    // Copies stand under the stamps of this second and the nine after it, so any stamp the three
    // moves below can get is already taken.
    for (int seconds = 0; seconds < 10; ++seconds) {
        std::string name = "History.damaged-" + copyStamp(seconds) + ".db";
        app.write("Log/" + name, "an earlier copy");
        expected[besideHistory(app, name)] = "an earlier copy";
    }
    for (char fill : {'a', 'b', 'c'}) {
        std::string bytes(4096, fill);
        // Bytes that are no database, a different fill each time, so each copy can be matched to
        // its round.
        app.write("Log/History.db", bytes);
        std::optional<std::string> warning =
            writeHistoryEntry(app.str(), entryFor("X", "error", "2026-03-16T08:30:00"), nullptr);
        ASSERT_TRUE(warning);
        std::map<std::string, std::string> copies = damagedCopies(app);
        // Each move adds exactly one copy and leaves every earlier copy in place.
        ASSERT_EQ(copies.size(), expected.size() + 1);
        for (const auto& [name, kept] : copies)
            if (!expected.count(name)) {
                EXPECT_EQ(kept, bytes);
                EXPECT_NE(warning->find(name), std::string::npos) << *warning;
                // Counted as an earlier copy from the next round on.
                expected[name] = kept;
            }
        EXPECT_EQ(copies, expected);
    }
}

TEST(History, AHistoryThatCannotBeOpenedIsNotMovedAside) {
    TempFolder app;
    // A folder where the database file should be cannot be opened. That counts as not readable
    // rather than damaged.
    fs::create_directories(app.path() / "Log" / "History.db");
    try {
        readHistory(app.str(), std::nullopt, std::nullopt);
        FAIL() << "a folder was read as the history";
    } catch (const HistoryMovedAside& movedAside) {
        FAIL() << movedAside.what();
    } catch (const Error& error) {
        // A plain Error whose message begins with this text is expected.
        EXPECT_EQ(std::string(error.what())
                      .find("The send history " + historyFileName(app.str()) + " cannot be read: "),
                  0u)
            << error.what();
    }
    std::optional<std::string> warning =
        writeHistoryEntry(app.str(), entryFor("X", "error", "2026-03-16T08:30:00"), nullptr);
    ASSERT_TRUE(warning);
    EXPECT_EQ(
        warning->find("The send history " + historyFileName(app.str()) + " could not be written: "),
        0u)
        << *warning;
    // Nothing was moved aside: Log still holds just the folder.
    EXPECT_EQ(app.entries("Log"), std::vector<std::string>{"History.db"});
}

TEST(History, ConversionsAreRecorded) {
    TempFolder app;
    // Settings for reading the BRAVUS file: the row kinds, and the start and length of the PLU,
    // price and description.
    app.write("Scale.ini", "[BRAVUS]\r\nSOURCE_STROW=01\r\nSOURCE_ENDROW=09\r\n"
                           "SOURCE_DIGITROW=2\r\nSOURCE_PLUS=3\r\nSOURCE_PLUL=5\r\n"
                           "SOURCE_PRICES=8\r\nSOURCE_PRICEL=4\r\nSOURCE_DESCS=3\r\n"
                           "SOURCE_DESCL=10\r\n");
    // Two items, each as a row starting 01 followed by a row starting 09 with its description.
    app.write("Bravus.txt", "01123450199\r\n09APPLE RED\r\n01123460299\r\n09PEAR\r\n");
    IniFile settings(app.path() / "Scale.ini");
    Session session{app.str(), settings, ""};
    RecordingFrontend frontend;
    std::string out = (app.path() / "Out.txt").string();
    ASSERT_TRUE(
        runConversion({"BRAVUS", "ISHIDA BC-3000", (app.path() / "Bravus.txt").string(), out},
                      session, frontend));
    // The missing input fails the conversion, and that run is still recorded.
    EXPECT_FALSE(
        runConversion({"BRAVUS", "ISHIDA BC-3000", "Missing.txt", out}, session, frontend));

    std::vector<HistoryEntry> entries = readHistory(app.str(), std::nullopt, std::nullopt);
    ASSERT_EQ(entries.size(), 2u);
    // Newest first, so the failed conversion comes before the one that completed.
    EXPECT_EQ(entries[0].outcome, "error");
    // The recorded message is the last box shown, without its "Pondus: " prefix.
    EXPECT_EQ(entries[0].message, frontend.boxes.back().substr(std::string("Pondus: ").size()));
    const HistoryEntry& done = entries[1];
    EXPECT_EQ(done.outcome, "completed");
    EXPECT_EQ(done.source, "BRAVUS");
    EXPECT_EQ(done.records, 2);
    ASSERT_EQ(done.files.size(), 1u);
    EXPECT_EQ(done.files[0].name, out);
    // The recorded hash is the SHA-256 of the bytes actually written to Out.txt.
    EXPECT_EQ(done.files[0].sha256, sha256Hex(app.read("Out.txt")));
    // A conversion passes no records, so nothing is kept for the target model.
    EXPECT_FALSE(lastCompletedSend(app.str(), "ISHIDA BC-3000"));
}
