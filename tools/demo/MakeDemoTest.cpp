// Runs pondus-make-demo into a temporary folder and checks that the folder is a
// demo a new user can send from: the databases hold what the exports read, and
// the settings of every scale model fit the catalog.

#include "Catalog.h"
#include "data/Sqlite.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "shell/SendWorkflow.h"
#include "support/Process.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pondus::IniFile;
using pondus::test::readFile;
using pondus::test::TempFolder;

// Runs the program named by PONDUS_MAKE_DEMO with the folder as its single argument and returns
// the exit status that runProgram reports. Every caller treats anything but 0 as a failed build of
// the demo.
int runMakeDemo(const fs::path& folder) {
    return pondus::test::runProgram(PONDUS_MAKE_DEMO, {folder.string()});
}

using Rows = std::vector<std::vector<std::string>>;

// Read-only access to one demo database; NULL reads as "(null)".
class Database {
public:
    // On an open error this records a non-fatal test failure and leaves m_db empty. Later rows
    // calls then return nothing instead of throwing, so the test still reaches and reports its own
    // expectations.
    explicit Database(const fs::path& file) {
        try {
            m_db.emplace(file, pondus::sqlite::Access::ReadOnly);
        } catch (const pondus::sqlite::Error&) {
            ADD_FAILURE() << "cannot open " << file;
        }
    }

    // Steps the statement to its end and turns every column into text, so results compare as plain
    // string tables. An SQL error is reported together with the query, and the rows read before it
    // are still returned.
    Rows rows(const std::string& sql) const {
        Rows result;
        if (!m_db)
            return result;
        try {
            pondus::sqlite::Statement statement(*m_db, sql);
            while (statement.step()) {
                std::vector<std::string> row;
                for (int i = 0; i < statement.columnCount(); ++i)
                    row.push_back(statement.isNull(i) ? "(null)" : statement.text(i));
                result.push_back(std::move(row));
            }
        } catch (const pondus::sqlite::Error& error) {
            ADD_FAILURE() << sql << ": " << error.what();
        }
        return result;
    }

    // Meant for single-value queries such as COUNT(*) or MAX: it returns the first column of the
    // first row as an integer. With no rows, because of a missing database or a failed query, it
    // returns -1, a value no real count can have.
    int count(const std::string& sql) const {
        Rows result = rows(sql);
        return result.empty() ? -1 : std::stoi(result[0][0]);
    }

private:
    // The member is mutable so the const query methods can use the connection. It is empty when
    // opening failed.
    mutable std::optional<pondus::sqlite::Database> m_db;
};

// This is the EAN-13 check. Digits at even positions weigh 1 and those at odd positions weigh 3,
// and the 13th digit must bring the sum up to a multiple of 10. Example: in 2000000000008 the sum
// is 2, so the check digit must be (10 - 2) % 10 = 8.
bool hasValidCheckDigit(const std::string& ean) {
    if (ean.size() != 13 || !std::all_of(ean.begin(), ean.end(), ::isdigit))
        return false;
    int sum = 0;
    for (size_t i = 0; i < 12; ++i)
        sum += (ean[i] - '0') * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 turns a sum that is already a multiple of 10 into check digit 0 rather than
    // 10.
    return (10 - sum % 10) % 10 == ean[12] - '0';
}

class MakeDemoTest : public testing::Test {
protected:
    // The demo is built once for the whole suite. Every MakeDemoTest test reads this same folder,
    // so none of them may change it.
    static void SetUpTestSuite() {
        s_folder = std::make_unique<TempFolder>();
        ASSERT_EQ(runMakeDemo(s_folder->path()), 0);
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    // Names inside the demo are written with backslashes, the same form the demo's own Alias.ini
    // values take. joinName and resolveName turn such a name into a path under the suite's folder.
    static fs::path file(std::string_view name) {
        return pondus::resolveName(pondus::joinName(s_folder->str(), name));
    }
    static IniFile settings() { return IniFile(file("Scale.ini")); }
    static Database till() { return Database(file("Data\\Pos\\tillv10.db")); }

    static std::unique_ptr<TempFolder> s_folder;
};

std::unique_ptr<TempFolder> MakeDemoTest::s_folder;

TEST_F(MakeDemoTest, TillDatabaseHoldsAboutTwoHundredWeighedItemsAtThreeLevels) {
    Database db = till();
    int weighed = db.count("SELECT COUNT(*) FROM Mas_Stock WHERE M_Type='PW' or M_Type='PP'");
    EXPECT_GE(weighed, 180);
    EXPECT_LE(weighed, 230);
    EXPECT_GT(db.count("SELECT COUNT(*) FROM Mas_Stock WHERE M_Type='PP'"), 5);
    EXPECT_GT(db.count("SELECT COUNT(*) FROM Mas_Stock WHERE M_Type NOT IN ('PW', 'PP')"), 0);

    EXPECT_EQ(db.rows("SELECT M_Code FROM Mas_PriceLevel ORDER BY M_Code"),
              (Rows{{"P1"}, {"P2"}, {"P3"}}));
    // Every weighed item has one row per level that the price query keeps.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM Mas_Stock s JOIN Mas_PriceLevel l "
                       "WHERE (s.M_Type='PW' or s.M_Type='PP') AND 1 = (SELECT COUNT(*) "
                       "FROM Mas_Stock_Price p WHERE p.M_PluLinkID = s.M_PluLinkID AND "
                       "p.M_Level = l.M_Code AND p.M_Qty = 1 AND p.M_OfQty = 1 AND "
                       "p.M_Price > 0)"),
              3 * weighed);
}

TEST_F(MakeDemoTest, WeighedItemsHaveScaleReadyCodesAndStatuses) {
    // The LEFT JOIN keeps weighed items that have no Mas_Stock_Weight row. Their status then reads
    // "(null)", six characters, which fails the five-character check below.
    Rows items = till().rows(
        "SELECT s.M_PluCode, s.M_Barcode, s.M_Type, w.M_Status, s.M_Desc FROM Mas_Stock s "
        "LEFT JOIN Mas_Stock_Weight w ON w.M_PluLinkID = s.M_PluLinkID "
        "WHERE s.M_Type='PW' or s.M_Type='PP'");
    // Holds the scale key of each item seen so far, so that two codes sharing a key are caught.
    std::set<std::string> casPluNumbers;
    // The demo must include at least one description containing byte 0xC9 and one containing a
    // comma. These flags record whether any item does.
    bool accented = false, comma = false;
    for (const auto& item : items) {
        const std::string &plu = item[0], &barcode = item[1], &type = item[2], &status = item[3],
                          &desc = item[4];
        // Tags every failure inside the loop with the item's code.
        SCOPED_TRACE(plu);
        EXPECT_TRUE(plu.size() >= 4 && plu.size() <= 6 &&
                    std::all_of(plu.begin(), plu.end(), ::isdigit));
        EXPECT_TRUE(hasValidCheckDigit(barcode)) << barcode;
        EXPECT_TRUE(barcode[0] == '2') << barcode;
        // The ASSERT ends the test here, so status[0] below is never read from an empty string.
        ASSERT_EQ(status.size(), 5u);
        EXPECT_TRUE(std::all_of(status.begin(), status.end(), ::isdigit)) << status;
        // The first status digit is 1 exactly when the item is of type PP.
        EXPECT_EQ(status[0] == '1', type == "PP") << status;
        // The CAS scales know an item by the last five digits of its code.
        EXPECT_TRUE(casPluNumbers.insert(plu.substr(plu.size() >= 5 ? plu.size() - 5 : 0)).second);
        accented |= desc.find('\xC9') != std::string::npos;
        comma |= desc.find(',') != std::string::npos;
    }
    EXPECT_TRUE(accented);
    EXPECT_TRUE(comma);
}

TEST_F(MakeDemoTest, PromotionsRunTodayAndSomeItemsChangedThisWeek) {
    Database db = till();
    // This is SQLite's local date, spliced into each query. A price counts as running when today
    // falls in its date range, with both ends included.
    const std::string today = "date('now', 'localtime')";
    // At least three P1 prices must be day-long promotions running today: the date flag on, the
    // time flag off, and the discount below the price.
    EXPECT_GE(db.count("SELECT COUNT(*) FROM Mas_Stock_Price WHERE M_Level='P1' AND "
                       "M_DateActive='T' AND M_TimeActive='F' AND M_DiscPrice < M_Price AND "
                       "date(M_DateFrom) <= " +
                       today + " AND " + today + " <= date(M_DateTo)"),
              3);
    // At least one P1 promotion running today must be limited to a time window inside 12:00 to
    // 20:00.
    EXPECT_GE(db.count("SELECT COUNT(*) FROM Mas_Stock_Price WHERE M_Level='P1' AND "
                       "M_DateActive='T' AND M_TimeActive='T' AND "
                       "time(M_TimeFrom) >= '12:00:00' AND time(M_TimeTo) <= '20:00:00' AND "
                       "date(M_DateFrom) <= " +
                       today + " AND " + today + " <= date(M_DateTo)"),
              1);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM Mas_Stock_Price WHERE M_DateActive NOT IN "
                       "('T', 'F') OR M_TimeActive NOT IN ('T', 'F')"),
              0);

    // M_Update is compared with the date seven days back as text. That comparison orders correctly
    // only because the GLOB check below holds every value to the YYYY-MM-DD hh:mm:ss layout.
    int changedThisWeek = db.count("SELECT COUNT(*) FROM Mas_Stock WHERE "
                                   "M_Update >= date('now', 'localtime', '-7 days')");
    EXPECT_GT(changedThisWeek, 0);
    // Integer division: with 200 items the bound is 100, so at most 99 items may be recent.
    EXPECT_LT(changedThisWeek, db.count("SELECT COUNT(*) FROM Mas_Stock") / 2);
    EXPECT_EQ(
        db.count("SELECT COUNT(*) FROM Mas_Stock WHERE M_Update NOT GLOB "
                 "'[12][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'"),
        0);
}

// No field of any scale file comes out empty or cut: the widths of every model
// hold the longest code, price and description of the catalog.
TEST_F(MakeDemoTest, EveryTargetModelHasWidthsThatFitTheCatalog) {
    Database db = till();
    int longestCode = db.count("SELECT MAX(LENGTH(M_PluCode)) FROM Mas_Stock");
    // Casting to BLOB makes LENGTH count bytes instead of characters, so a description with a
    // multi-byte character is measured at its byte width.
    int longestDesc = db.count("SELECT MAX(LENGTH(CAST(M_Desc AS BLOB))) FROM Mas_Stock");
    // Prices are measured as whole cents. A price of 32.9 becomes 3290, which is four characters.
    int longestPrice =
        db.count("SELECT MAX(LENGTH(CAST(CAST(ROUND(M_Price * 100) AS INTEGER) AS TEXT))) "
                 "FROM Mas_Stock_Price");
    // These are scan codes in kelp.db that are marked for scales. Only two models must have a code
    // width that covers them.
    int longestScanCode = Database(file("Data\\Pos\\kelp.db"))
                              .count("SELECT MAX(LENGTH(M_Scan_Code)) FROM Mas_Scan_Plu "
                                     "WHERE M_Scale = 'T'");
    IniFile ini = settings();
    for (std::string_view name : pondus::targetModelNames()) {
        std::string model(name);
        SCOPED_TRACE(model);
        // A missing key reads as 0, which fails whenever the catalog holds any code.
        int codeWidth = ini.readWholeNumberText(model, "SOURCE_PLUL", "0");
        EXPECT_GE(codeWidth, longestCode);
        EXPECT_GE(ini.readWholeNumberText(model, "SOURCE_PRICEL", "0"), longestPrice);
        EXPECT_GE(ini.readWholeNumberText(model, "SOURCE_DESCL", "0"), longestDesc);
        EXPECT_NE(ini.readString(model, "TARGET_FILE", ""), "");
        // The "absent" default comes back only when the key is missing from the model's section.
        EXPECT_EQ(ini.readString(model, "TARGET_SYMBOL", "absent"), "absent");
        // Only the two models named here must also fit the longest scale scan code.
        if (model == "CAS CL5000J" || model == "ISHIDA BC4000 (DIRECT SEND)") {
            EXPECT_GE(codeWidth, longestScanCode);
        }
    }
    EXPECT_EQ(ini.readString("GENERAL", "DEFAULT_TARGET", ""), "CAS CL5000J");
    EXPECT_EQ(ini.readString("GENERAL", "DEFAULT_PRICE", ""), "P1");
}

TEST_F(MakeDemoTest, AliasesReachTheThreeDatabases) {
    IniFile aliases(file("Alias.ini"));
    // Each alias must use the SQLITE driver and name an existing file. The DATABASE value goes
    // through file(), so it is relative to the demo folder, and the default "?" matches no file.
    for (const char* alias : {"POSAPP", "KelpMas", "MartenV8"}) {
        SCOPED_TRACE(alias);
        EXPECT_EQ(aliases.readString(alias, "DRIVER", ""), "SQLITE");
        EXPECT_TRUE(fs::is_regular_file(file(aliases.readString(alias, "DATABASE", "?"))));
    }

    // FLAG_CODE is the prefix that every scale scan code must start with. The ASSERT stops the
    // test if it is empty, because an empty prefix would make the prefix check below pass for
    // every code.
    std::string flagCode = IniFile(file("Register.ini")).readString("SCALE", "FLAG_CODE", "");
    ASSERT_FALSE(flagCode.empty());
    Database kelp(file("Data\\Pos\\kelp.db"));
    int onScale = kelp.count("SELECT COUNT(*) FROM Mas_Scan_Plu WHERE M_Scale = 'T'");
    EXPECT_GE(onScale, 24);
    EXPECT_GT(onScale, kelp.count("SELECT COUNT(*) FROM Mas_Scan_Plu") / 2);
    // Counts scale codes whose first flagCode.size() characters differ from the flag. With flag
    // 21, for example, a code starting 23 is counted. The flag goes into the SQL as a quoted
    // literal.
    EXPECT_EQ(kelp.count("SELECT COUNT(*) FROM Mas_Scan_Plu WHERE M_Scale = 'T' AND "
                         "substr(M_Scan_Code, 1, " +
                         std::to_string(flagCode.size()) + ") <> '" + flagCode + "'"),
              0);

    // v8.db names the type column M_Stock_Type. It must hold one scale row and one P1 price for
    // each weighed item, checked by counts only.
    Database v8(file("Data\\Pos\\v8.db"));
    int v8Items = v8.count("SELECT COUNT(*) FROM Mas_Stock WHERE M_Stock_Type='PW' or "
                           "M_Stock_Type='PP'");
    EXPECT_GE(v8Items, 24);
    EXPECT_EQ(v8.count("SELECT COUNT(*) FROM Mas_Stock_Scale"), v8Items);
    EXPECT_EQ(v8.count("SELECT COUNT(*) FROM Mas_Stock_Price WHERE M_Price_Level = 'P1'"), v8Items);
}

// The text conversion cuts a digit code, a digit price and a description out
// of every item of the sample export.
TEST_F(MakeDemoTest, BravusExportMatchesItsSettings) {
    IniFile ini = settings();
    // Reads a whole number from the BRAVUS section, giving 0 when the key is missing.
    auto number = [&](const char* key) { return ini.readWholeNumberText("BRAVUS", key, "0"); };
    // Item lines begin with the SOURCE_STROW marker and description lines with SOURCE_ENDROW. Both
    // markers are compared over SOURCE_DIGITROW characters, which must equal the start marker's
    // length.
    std::string start = ini.readString("BRAVUS", "SOURCE_STROW", "");
    std::string end = ini.readString("BRAVUS", "SOURCE_ENDROW", "");
    size_t markerLength = size_t(number("SOURCE_DIGITROW"));
    ASSERT_EQ(start.size(), markerLength);

    std::string text = readFile(file(ini.readString("BRAVUS", "SOURCE_FILE", "")));
    int items = 0;
    size_t from = 0;
    // Lines are split on CR LF only. Text after the last CR LF is never examined, and a bare LF
    // does not end a line.
    for (size_t lineEnd; (lineEnd = text.find("\r\n", from)) != std::string::npos;
         from = lineEnd + 2) {
        std::string line = text.substr(from, lineEnd - from);
        // Start columns in the settings are 1-based. With SOURCE_PLUS=5 and SOURCE_PLUL=6, cut
        // takes substr(4, 6). The start is clamped to the line length, so a short line, or a start
        // of 0 that wraps to the largest size_t, gives an empty field instead of throwing.
        auto cut = [&](const char* startKey, const char* lengthKey) {
            return line.substr(std::min(line.size(), size_t(number(startKey) - 1)),
                               size_t(number(lengthKey)));
        };
        auto isNumber = [](const std::string& s) {
            return !s.empty() && std::all_of(s.begin(), s.end(), ::isdigit);
        };
        // Lines that match neither marker are skipped.
        if (line.compare(0, markerLength, start) == 0) {
            ++items;
            EXPECT_TRUE(isNumber(cut("SOURCE_PLUS", "SOURCE_PLUL"))) << line;
            EXPECT_TRUE(isNumber(cut("SOURCE_PRICES", "SOURCE_PRICEL"))) << line;
        } else if (line.compare(0, markerLength, end) == 0) {
            // The description field must contain something other than spaces.
            EXPECT_NE(cut("SOURCE_DESCS", "SOURCE_DESCL").find_first_not_of(' '), std::string::npos)
                << line;
        }
    }
    EXPECT_GE(items, 20);
}

TEST_F(MakeDemoTest, TextFilesEndTheirLinesWithCrLf) {
    for (const char* name :
         {"Scale.ini", "Alias.ini", "Register.ini", "Setup.ini", "Data\\Bravus\\PLUEXP.TXT"}) {
        std::string text = readFile(file(name));
        ASSERT_FALSE(text.empty()) << name;
        // Each LF must directly follow a CR, so an LF as the very first byte fails too. The first
        // bad LF stops the test and reports its byte offset.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << name << " at byte " << at;
    }
}

TEST_F(MakeDemoTest, ProgramFoldersExistAndStandInsAreCopiedWhenPresent) {
    // These are empty folders that the demo must create.
    for (const char* folder : {"Data\\Scale", "Log\\Temp", "Scale\\CAS", "Scale\\CL5500"})
        EXPECT_TRUE(fs::is_directory(file(folder))) << folder;

    // The copy in the demo must exist exactly when its source exists in PONDUS_STANDINS_DIR, so
    // the test passes with or without those files. One source is copied to two places.
    const fs::path standIns = PONDUS_STANDINS_DIR;
    for (auto [program, copy] : {std::pair{"IshidaDriver.exe", "IshidaDriver.exe"},
                                 {"IshidaDriverSlpV.exe", "IshidaDriverSlpV.exe"},
                                 {"CasLink.exe", "Scale\\CAS\\CasLink.exe"},
                                 {"CasLink.exe", "Scale\\CL5500\\CasLink.exe"}}) {
        SCOPED_TRACE(copy);
        bool present = fs::is_regular_file(standIns / program);
        ASSERT_EQ(fs::is_regular_file(file(copy)), present);
        if (present) {
            // A copy must keep its owner execute permission.
            EXPECT_NE(fs::status(file(copy)).permissions() & fs::perms::owner_exec,
                      fs::perms::none);
        }
    }
}

TEST(MakeDemoRerunTest, SecondRunRebuildsTheSameCatalog) {
    TempFolder folder;
    // Joins the items with their prices, ordered by code and then by level, so that two runs can
    // be compared row for row.
    auto catalog = [&] {
        Database db(pondus::resolveName(pondus::joinName(folder.str(), "Data\\Pos\\tillv10.db")));
        return db.rows("SELECT s.M_PluCode, s.M_Barcode, s.M_Desc, s.M_Type, p.M_Level, "
                       "p.M_Price, p.M_DiscPrice FROM Mas_Stock s JOIN Mas_Stock_Price p "
                       "ON p.M_PluLinkID = s.M_PluLinkID ORDER BY 1, 5");
    };
    ASSERT_EQ(runMakeDemo(folder.path()), 0);
    Rows first = catalog();
    // Before the second run, Scale.ini is replaced with a different default target. The rerun must
    // rebuild identical catalog rows and write DEFAULT_TARGET back to the demo's default instead
    // of keeping the edited file.
    folder.write("Scale.ini", "[GENERAL]\r\nDEFAULT_TARGET=BIZERBA BC-815\r\n");
    ASSERT_EQ(runMakeDemo(folder.path()), 0);
    EXPECT_EQ(catalog(), first);
    EXPECT_EQ(IniFile(folder.path() / "Scale.ini").readString("GENERAL", "DEFAULT_TARGET", ""),
              "CAS CL5000J");
}

// The message readCatalog throws, or "" when it reads the file.
std::string catalogError(const fs::path& file) {
    try {
        pondus::demo::readCatalog(file);
    } catch (const std::runtime_error& error) {
        // The message is copied into the returned string inside the handler, while the exception
        // still exists. Exceptions of other types are not caught here.
        return error.what();
    }
    return "";
}

TEST(DemoCatalogTest, MissingFileIsAnErrorNamingIt) {
    TempFolder folder;
    const fs::path missing = folder.path() / "catalog.sql";
    // The expected message is fixed text followed by the full path.
    EXPECT_EQ(catalogError(missing), "Cannot read the demo catalog " + missing.string());
}

// The shipped catalog with one fault each: the error names the file and says
// what SQLite found.
TEST(DemoCatalogTest, DamagedFileIsAnErrorNamingIt) {
    const std::string shipped = readFile(fs::path(PONDUS_DEMO_DIR) / "catalog.sql");
    const std::string firstPrice = "'BEEF RUMP STEAK', 'PW', 3290, 4)";
    // If the anchor text is gone, find would return npos and replace in withPrice would throw.
    ASSERT_NE(shipped.find(firstPrice), std::string::npos);
    // Returns a copy of the shipped text with that item's cents value replaced, for example 3290
    // with 32.90.
    auto withPrice = [&](const std::string& price) {
        std::string text = shipped;
        return text.replace(text.find(firstPrice), firstPrice.size(),
                            "'BEEF RUMP STEAK', 'PW', " + price + ", 4)");
    };
    // Each case holds a trace label, the damaged text, and a fragment that SQLite's message must
    // contain.
    const struct {
        const char* fault;
        std::string text;
        const char* found;
    } cases[] = {
        {"cut off after a row", shipped.substr(0, shipped.find("),\n", shipped.size() / 2) + 3),
         "incomplete input"},
        {"price in dollars", withPrice("32.90"),
         "cannot store REAL value in INTEGER column item.cents"},
        {"promotion of no item",
         shipped +
             "INSERT INTO promotion (plu, percent_off, period) VALUES ('777', 10, 'ended');\n",
         "FOREIGN KEY constraint failed"},
        {"empty", "", "no such table: department"},
    };
    // Every case gets its own folder. rfind at position 0 acts as a starts-with test, so the error
    // must begin with the path followed by ": ".
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.fault);
        TempFolder folder;
        const fs::path file = folder.write("catalog.sql", damaged.text);
        const std::string error = catalogError(file);
        EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(damaged.found), std::string::npos) << error;
    }
}

} // namespace
