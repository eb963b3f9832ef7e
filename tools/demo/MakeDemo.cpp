// pondus-make-demo DIR: makes DIR a complete app folder for trying the program
// without a shop: the three store databases with the catalog of a fresh-food
// service counter, the settings files with a section for every scale model, a
// BRAVUS text export, the program's working folders and the vendor link program
// stand-ins. Running it again over the same folder rebuilds everything it makes.
//
// The catalog is the SQL file catalog.sql (Catalog.h reads it); only the dates
// follow the day the tool runs, so that the promotions are running and "Changed
// Since" a week ago picks out some items.

#include "Catalog.h"
#include "data/Sqlite.h"
#include "platform/Paths.h"
#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace sqlite = pondus::sqlite;
using namespace pondus::demo;

// The schemas, the catalog and the stand-ins: in ../share/pondus beside an
// installed program, else in the source tree the program was built from.
fs::path sharedFolder(const char* name, const char* sourceTreeFolder) {
    // Looks for <programFolder>/../share/pondus/<name>. Otherwise it falls back to the build-time
    // source path without checking that the path exists.
    fs::path installed = fs::path(pondus::programFolder()) / ".." / "share" / "pondus" / name;
    return fs::is_directory(installed) ? installed : fs::path(sourceTreeFolder);
}
using std::chrono::days;
using std::chrono::sys_days;

// ---------------------------------------------------------------------------
// Names in the app folder (backslashes, as the settings hold them)

constexpr const char* TillDatabase = "Data\\Pos\\tillv10.db";
// Each database path is relative to the app folder; writeAliases records these same names under
// their aliases.
constexpr const char* KelpDatabase = "Data\\Pos\\kelp.db";
constexpr const char* V8Database = "Data\\Pos\\v8.db";
constexpr const char* BravusExport = "Data\\Bravus\\PLUEXP.TXT";
// Prefixed to the five-digit item number in the KELP scan codes, and written to Register.ini as
// FLAG_CODE.
constexpr const char* FlagCode = "20";
constexpr const char* StoreCode = "S001";

// Created before any file is written, since each file goes into one of these folders.
constexpr const char* folders[] = {"Data\\Pos", "Data\\Bravus", "Data\\Scale",
                                   "Log\\Temp", "Scale\\CAS",   "Scale\\CL5500"};

struct StandIn {
    const char* program;
    const char* folder; // "" for the app folder itself
};

// CasLink.exe appears twice, one copy for each CAS target folder that Scale.ini names.
constexpr StandIn standIns[] = {
    {"IshidaDriver.exe", ""},
    {"IshidaDriverSlpV.exe", ""},
    {"CasLink.exe", "Scale\\CAS"},
    {"CasLink.exe", "Scale\\CL5500"},
};

// ---------------------------------------------------------------------------
// Small helpers

fs::path pathIn(const std::string& appFolder, std::string_view name) {
    return pondus::resolveName(pondus::joinName(appFolder, name));
}

// Example: zeroPadded(42, 5) gives "00042". A longer text stays whole: zeroPadded(1234567, 5)
// gives "1234567".
std::string zeroPadded(long value, int width) {
    std::string text = std::to_string(value);
    return std::string(std::max(0, width - int(text.size())), '0') + text;
}

// EAN-13 check digit: the digits are weighted 1, 3, 1, 3... from the left. Example: "210004200000"
// sums to 2+3+12+2 = 19, so the check digit is (10 - 9) % 10 = 1. The outer % 10 turns a sum that
// is a multiple of ten into 0 rather than 10.
std::string withCheckDigit(const std::string& twelveDigits) {
    int sum = 0;
    for (size_t i = 0; i < twelveDigits.size(); ++i)
        sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return twelveDigits + char('0' + (10 - sum % 10) % 10);
}

// Weighed-item EAN-13: department prefix, five-digit item number, a zero price
// part (the scale fills it in) and the check digit.
std::string itemNumber(const Item& item) {
    // The last five digits of the PLU: "1234567" gives "34567" and "42" gives "00042". A PLU that
    // is not a number makes std::stol throw, which main reports as an error.
    return zeroPadded(std::stol(item.plu) % 100000, 5);
}

std::string barcodeOf(const Catalog& catalog, const Item& item) {
    // The result has 13 digits only when the prefix has two. Example: prefix "21" with PLU "42"
    // gives "210004200000" plus check digit 1.
    return withCheckDigit(catalog.departmentOf(item).barcodePrefix + itemNumber(item) + "00000");
}

bool isFixedPrice(const Item& item) {
    return item.type == "PP";
}

// Five digits: "1" for a fixed-price item, else "0"; the shelf life in days in
// three digits; the date flag.
std::string weightStatusOf(const Catalog& catalog, const Item& item) {
    // Example: a PP item kept 5 days in a department with date flag 1 gives "1" + "005" + "1" =
    // "10051".
    return std::string(isFixedPrice(item) ? "1" : "0") + zeroPadded(item.shelfLifeDays, 3) +
           std::to_string(catalog.departmentOf(item).dateFlag);
}

// A share of a price, rounded to ten cents.
int shareOf(int cents, int percent) {
    // Rounds to the nearest ten cents, with halves going up. Example: 60% of 1299 is (77940 + 500)
    // / 1000 * 10 = 780 cents.
    return (cents * percent + 500) / 1000 * 10;
}

// Prices go into the databases as currency units held in a double.
double money(int cents) {
    return cents / 100.0;
}

// Gives 'YYYY-MM-DD HH:MM:00', with the seconds always zero.
std::string timestamp(sys_days day, int hour, int minute) {
    std::chrono::year_month_day date{day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:00", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), hour, minute);
    return text;
}

// The local calendar day rather than the UTC one, so that the dates match the machine's clock.
sys_days localToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return sys_days{std::chrono::year{local.tm_year + 1900} /
                    std::chrono::month{unsigned(local.tm_mon + 1)} /
                    std::chrono::day{unsigned(local.tm_mday)}};
}

// Last-change times spread over the last six months, about one item in six
// changed in the last week; the fixed seed gives every run the same spread.
class UpdateTimes {
public:
    explicit UpdateTimes(sys_days today) : m_today(today) {}

    std::string next() {
        // One roll in six gives 1 to 6 days ago; the rest give 8 to 179 days ago. Day 7 is never
        // used, so a cut one week back splits the two groups cleanly. Hours run from 6 to 19 and
        // minutes from 0 to 59.
        int daysAgo = roll(6) == 0 ? 1 + roll(6) : 8 + roll(172);
        return timestamp(m_today - days{daysAgo}, 6 + roll(14), roll(60));
    }

private:
    // Each make function builds its own UpdateTimes, so every database starts from the same
    // sequence.
    int roll(int sides) { return int(m_engine() % unsigned(sides)); }

    sys_days m_today;
    std::mt19937 m_engine{20240611};
};

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read " + file.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The stream is closed before it is checked, so a write that fails only when the buffer is flushed
// still throws.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("Cannot write " + file.string());
}

// ---------------------------------------------------------------------------
// SQLite

using Value = std::variant<std::nullptr_t, std::string, double, int>;

// One column of an insert: the column name and its value (NULL, text, real or integer).
struct Field {
    const char* column;
    Value value;
};

// Opening replaces any old file, runs the schema, then keeps one transaction open for every
// insert. Callers end with commit, as each make function does.
class Database {
public:
    // A new database from the schema; an existing file is replaced.
    Database(const fs::path& file, const std::string& schemaName) : m_file(file), m_db(open(file)) {
        // A half-written file is rebuilt by the next run: no need to wait for the disk.
        run("PRAGMA synchronous = OFF");
        // The schema file comes from the shared "schema" folder under the name the caller gives,
        // such as "tillv10.sql".
        run(readText(sharedFolder("schema", PONDUS_SCHEMA_DIR) / schemaName));
        // The transaction begins after the schema has run. It is held in an optional because it
        // can only be built once m_db is open.
        guarded("BEGIN", [&] { m_transaction.emplace(m_db); });
    }

    void commit() {
        guarded("COMMIT", [&] { m_transaction->commit(); });
    }

    // Example: insert("T", {{"A", 1}, {"B", "x"}}) prepares "INSERT INTO T (A, B) VALUES (?, ?)".
    // Values are bound, never pasted into the SQL, so descriptions with quotes or Windows-1252
    // bytes need no escaping.
    void insert(std::string_view table, std::initializer_list<Field> fields) {
        std::string columns, marks;
        for (const Field& field : fields) {
            columns += std::string(columns.empty() ? "" : ", ") + field.column;
            marks += marks.empty() ? "?" : ", ?";
        }
        std::string sql =
            "INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + marks + ")";
        guarded(sql, [&] {
            sqlite::Statement statement(m_db, sql);
            // SQLite numbers its parameters from 1.
            int index = 1;
            for (const Field& field : fields)
                bind(statement, index++, field.value);
            statement.run();
        });
    }

private:
    static sqlite::Database open(const fs::path& file) {
        // Removes the database and its journal, WAL and shared-memory files, so that nothing left
        // over from an earlier run is applied to the new file.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            fs::remove(file.string() + suffix);
        try {
            return sqlite::Database(file, sqlite::Access::ReadWrite);
        } catch (const sqlite::Error& error) {
            fail(file, "open", error);
        }
    }

    void run(const std::string& sql) {
        guarded(sql, [&] { m_db.exec(sql); });
    }

    // Runs the step, failing with the file, what it did and SQLite's message.
    void guarded(const std::string& what, const std::function<void()>& step) {
        try {
            step();
        } catch (const sqlite::Error& error) {
            fail(m_file, what, error);
        }
    }

    static void bind(sqlite::Statement& statement, int index, const Value& value) {
        // An int is bound as a 64-bit integer; nullptr becomes NULL.
        if (auto text = std::get_if<std::string>(&value))
            statement.bind(index, *text);
        else if (auto number = std::get_if<double>(&value))
            statement.bindReal(index, *number);
        else if (auto whole = std::get_if<int>(&value))
            statement.bind(index, int64_t(*whole));
        else
            statement.bindNull(index);
    }

    [[noreturn]] static void fail(const fs::path& file, const std::string& what,
                                  const sqlite::Error& error) {
        throw std::runtime_error(file.string() + ": " + what + ": " + error.what());
    }

    fs::path m_file;
    sqlite::Database m_db;
    std::optional<sqlite::Transaction> m_transaction;
};

// ---------------------------------------------------------------------------
// The TILLV10 store database

// One Mas_Stock_Price row per level; a promotion gives every level the same
// share off its own price.
void insertPrices(Database& db, const std::vector<PriceLevel>& priceLevels, const std::string& plu,
                  const std::string& link, int cents, const Promotion* promotion, sys_days today) {
    // One row per price level, holding that level's share of retail. A promotion sets the dates to
    // today-2 through today+5 while running, today-30 through today-9 when ended, and today+3
    // through today+10 when upcoming.
    for (const PriceLevel& level : priceLevels) {
        int price = shareOf(cents, level.percentOfRetail);
        Value dateFrom = nullptr, dateTo = nullptr, timeFrom = nullptr, timeTo = nullptr;
        std::string dateActive = "F", timeActive = "F";
        int discount = 0;
        if (promotion) {
            sys_days first = today - days{2}, last = today + days{5};
            if (promotion->window == Window::Ended)
                first = today - days{30}, last = today - days{9};
            if (promotion->window == Window::Upcoming)
                first = today + days{3}, last = today + days{10};
            dateActive = "T";
            dateFrom = timestamp(first, 0, 0);
            dateTo = timestamp(last, 0, 0);
            // Example: 1000 cents at 25% off gives shareOf(1000, 75) = 750 cents. Without a
            // promotion the discount price stays 0 and the dates stay NULL.
            discount = shareOf(price, 100 - promotion->percentOff);
            // The 14:00 to 18:00 times are both stamped with the window's first date.
            if (promotion->window == Window::AfternoonsThisWeek) {
                timeActive = "T";
                timeFrom = timestamp(first, 14, 0);
                timeTo = timestamp(first, 18, 0);
            }
        }
        db.insert("Mas_Stock_Price", {{"M_PluCode", plu},
                                      {"M_Price", money(price)},
                                      {"M_PluLinkID", link},
                                      {"M_Level", level.code},
                                      {"M_DateFrom", dateFrom},
                                      {"M_DateTo", dateTo},
                                      {"M_DateActive", dateActive},
                                      {"M_TimeFrom", timeFrom},
                                      {"M_TimeTo", timeTo},
                                      {"M_TimeActive", timeActive},
                                      {"M_DiscPrice", money(discount)},
                                      {"M_Qty", 1},
                                      {"M_OfQty", 1}});
    }
}

// Example: "42" gives "PLU000042". The same link joins the Mas_Stock, Mas_Stock_Price and
// Mas_Stock_Weight rows of an item.
std::string linkIdOf(std::string_view plu) {
    return "PLU" + zeroPadded(std::stol(std::string(plu)), 6);
}

void makeTillDatabase(const std::string& appFolder, const Catalog& catalog, sys_days today) {
    Database db(pathIn(appFolder, TillDatabase), "tillv10.sql");
    for (const PriceLevel& level : catalog.priceLevels)
        db.insert("Mas_PriceLevel",
                  {{"M_Code", level.code}, {"M_Desc", level.desc}, {"M_ODesc", level.otherDesc}});
    UpdateTimes updates(today);
    for (const Item& item : catalog.items) {
        std::string link = linkIdOf(item.plu);
        // The cost is recorded as 60% of retail, rounded to ten cents.
        db.insert("Mas_Stock", {{"M_PluLinkID", link},
                                {"M_PluCode", item.plu},
                                {"M_Barcode", barcodeOf(catalog, item)},
                                {"M_Desc", item.desc},
                                {"M_Type", item.type},
                                {"M_Unit", isFixedPrice(item) ? "EA" : "KG"},
                                {"M_Cost", money(shareOf(item.cents, 60))},
                                {"M_Update", updates.next()}});
        insertPrices(db, catalog.priceLevels, item.plu, link, item.cents,
                     catalog.promotionOf(item.plu), today);
        db.insert("Mas_Stock_Weight",
                  {{"M_PluLinkID", link}, {"M_Status", weightStatusOf(catalog, item)}});
    }
    // Other items get a barcode from their stem, unit EA, no promotion, no cost and no
    // Mas_Stock_Weight row.
    for (const OtherItem& item : catalog.otherItems) {
        std::string link = linkIdOf(item.plu);
        db.insert("Mas_Stock", {{"M_PluLinkID", link},
                                {"M_PluCode", item.plu},
                                {"M_Barcode", withCheckDigit(item.barcodeStem)},
                                {"M_Desc", item.desc},
                                {"M_Type", item.type},
                                {"M_Unit", "EA"},
                                {"M_Update", updates.next()}});
        insertPrices(db, catalog.priceLevels, item.plu, link, item.cents, nullptr, today);
    }
    db.commit();
}

// ---------------------------------------------------------------------------
// The KELP and MARTEN POS V8 store databases: a part of the same catalog

void makeKelpDatabase(const std::string& appFolder, const Catalog& catalog) {
    Database db(pathIn(appFolder, KelpDatabase), "kelp.sql");
    for (const Department& department : catalog.departments)
        db.insert("Mas_Menu_Group",
                  {{"M_Code", department.menuGroup}, {"M_Name", department.name}});
    // Only items 0, 6, 12 and so on go in. Those with i / 6 % 7 == 3, that is i = 18, 60, 102 and
    // so on, are marked off the scale.
    for (size_t i = 0; i < catalog.items.size(); i += 6) {
        const Item& item = catalog.items[i];
        const Department& department = catalog.departmentOf(item);
        // Every seventh of these is no longer sold over the scale.
        bool onScale = i / 6 % 7 != 3;
        // The flag code plus five digits gives seven characters, such as "2000042". The width-7
        // scale sections take the whole code.
        db.insert("Mas_Scan_Plu", {{"M_Scan_Code", FlagCode + itemNumber(item)},
                                   {"M_Name", item.desc},
                                   {"M_Scale", onScale ? "T" : "F"},
                                   {"M_Scale_Sales_Mode", isFixedPrice(item) ? "1" : "0"},
                                   {"M_Scale_Shelf_Life", item.shelfLifeDays},
                                   {"M_Scale_Date_Flag", std::to_string(department.dateFlag)},
                                   {"M_Menu_Group", department.menuGroup}});
    }
    // Every other item is off the scale and filed under menu group "SPC".
    for (const OtherItem& item : catalog.otherItems)
        db.insert("Mas_Scan_Plu", {{"M_Scan_Code", withCheckDigit(item.barcodeStem)},
                                   {"M_Name", item.desc},
                                   {"M_Scale", "F"},
                                   {"M_Menu_Group", "SPC"}});
    db.commit();
}

void makeV8Database(const std::string& appFolder, const Catalog& catalog, sys_days today) {
    Database db(pathIn(appFolder, V8Database), "v8.sql");
    for (const PriceLevel& level : catalog.priceLevels)
        db.insert("Mas_Price_Level",
                  {{"M_Code", level.code}, {"M_Desc", level.desc}, {"M_Desc2", level.otherDesc}});
    UpdateTimes updates(today);
    // Only items 2, 7, 12 and so on go in, each with one price row per level and one scale row.
    for (size_t i = 2; i < catalog.items.size(); i += 5) {
        const Item& item = catalog.items[i];
        // Example: PLU "42" gives "STK000042".
        std::string id = "STK" + zeroPadded(std::stol(item.plu), 6);
        db.insert("Mas_Stock", {{"M_Stock_ID", id},
                                {"M_Stock_Code", item.plu},
                                {"M_Barcode", barcodeOf(catalog, item)},
                                {"M_Desc", item.desc},
                                {"M_P1_S1", money(item.cents)},
                                {"M_Stock_Type", item.type},
                                {"M_Date_Update", updates.next()}});
        for (const PriceLevel& level : catalog.priceLevels)
            db.insert("Mas_Stock_Price",
                      {{"M_Stock_Code", item.plu},
                       {"M_P_S1", money(shareOf(item.cents, level.percentOfRetail))},
                       {"M_Stock_ID", id},
                       {"M_Price_Level", level.code}});
        db.insert("Mas_Stock_Scale",
                  {{"M_Stock_ID", id},
                   {"M_Sales_Mode", isFixedPrice(item) ? "1" : "0"},
                   {"M_Shelf_Life", item.shelfLifeDays},
                   {"M_Date_Flag", std::to_string(catalog.departmentOf(item).dateFlag)}});
    }
    for (const OtherItem& item : catalog.otherItems)
        db.insert("Mas_Stock", {{"M_Stock_ID", "STK" + zeroPadded(std::stol(item.plu), 6)},
                                {"M_Stock_Code", item.plu},
                                {"M_Barcode", withCheckDigit(item.barcodeStem)},
                                {"M_Desc", item.desc},
                                {"M_P1_S1", money(item.cents)},
                                {"M_Stock_Type", item.type},
                                {"M_Date_Update", updates.next()}});
    db.commit();
}

// ---------------------------------------------------------------------------
// The BRAVUS text export: a header line, then per item a line "01" with the PLU
// code (columns 3-8) and the price in cents (columns 10-15), a line "05" with the
// shelf life, and a line "09" with the description (columns 4-27); a trailer
// line and the end-of-text byte 1A, as the BRAVUS system writes it.

std::string padded(std::string_view text, size_t width) {
    // Pads short text to width. Longer text is not cut, so a description over 24 bytes pushes the
    // line past its columns.
    std::string result(text);
    result.resize(std::max(width, result.size()), ' ');
    return result;
}

void makeBravusExport(const std::string& appFolder, const Catalog& catalog, sys_days today) {
    const std::string crlf = "\r\n";
    std::string text = "H0 BRAVUS PLU EXPORT  STORE " + std::string(StoreCode) + "  " +
                       timestamp(today, 5, 30) + crlf;
    int items = 0;
    // Only items 3, 10, 17 and so on are written; items counts them for the trailer.
    for (size_t i = 3; i < catalog.items.size(); i += 7, ++items) {
        const Item& item = catalog.items[i];
        // Example: PLU 42 at 1299 cents gives "01000042 001299 <group> KG". The PLU fills columns
        // 3-8 and the price columns 10-15, which match SOURCE_PLUS/PLUL and SOURCE_PRICES/PRICEL
        // in the BRAVUS section.
        text += "01" + zeroPadded(std::stol(item.plu), 6) + " " + zeroPadded(item.cents, 6) + " " +
                catalog.departmentOf(item).menuGroup + " " + (isFixedPrice(item) ? "EA" : "KG") +
                crlf;
        text += "05 LIFE " + zeroPadded(item.shelfLifeDays, 3) + " TARE 000" + crlf;
        text += "09 " + padded(item.desc, 24) + crlf;
    }
    // The trailer gives the count in six digits, and the 1A byte follows the last CR LF.
    text += "T9 ITEMS " + zeroPadded(items, 6) + crlf + "\x1A";
    writeBytes(pathIn(appFolder, BravusExport), text);
}

// ---------------------------------------------------------------------------
// Settings files: CR LF line ends, comments on lines of their own

class IniText {
public:
    IniText& comment(std::string_view text) { return line("; " + std::string(text)); }

    // A blank line separates sections, but the first section gets none.
    IniText& section(std::string_view name) {
        if (!m_text.empty())
            line("");
        return line("[" + std::string(name) + "]");
    }

    IniText& key(std::string_view name, std::string_view value) {
        return line(std::string(name) + "=" + std::string(value));
    }

    // The source widths for PLU code, price and description, written as three keys.
    IniText& widths(int plu, int price, int desc) {
        return key("SOURCE_PLUL", std::to_string(plu))
            .key("SOURCE_PRICEL", std::to_string(price))
            .key("SOURCE_DESCL", std::to_string(desc));
    }

    void save(const fs::path& file) const { writeBytes(file, m_text); }

private:
    IniText& line(const std::string& text) {
        m_text += text + "\r\n";
        return *this;
    }

    std::string m_text;
};

void writeAliases(const std::string& appFolder) {
    IniText ini;
    ini.comment("Store databases of the demo, relative to the app folder.")
        .section("POSAPP")
        .key("DRIVER", "SQLITE")
        .key("DATABASE", TillDatabase)
        .section("KelpMas")
        .key("DRIVER", "SQLITE")
        .key("DATABASE", KelpDatabase)
        .section("MartenV8")
        .key("DRIVER", "SQLITE")
        .key("DATABASE", V8Database);
    ini.save(pathIn(appFolder, "Alias.ini"));
}

// The column values every Ishida line carries; sales mode, shelf life and date
// flag give way to each item's weight status.
IniText& ishidaColumns(IniText& ini) {
    // IniText only appends, so these keys land in whichever section was opened last; callers open
    // the target's section first.
    return ini.key("SalesMode", "0")
        .key("MarkFlag", "0")
        .key("DateFlag", "0")
        .key("TimeFlag", "0")
        .key("LabelFormat", "1")
        .key("ShelfLife", "0")
        .key("Dept", "1");
}

IniText& casColumns(IniText& ini) {
    return ini.key("Dept", "1")
        .key("SalesMode", "0")
        .key("PackDate", "0")
        .key("ShelfLife", "0")
        .key("FixedPrice", "0");
}

void writeScaleSettings(const std::string& appFolder) {
    IniText ini;
    ini.section("GENERAL")
        .key("DEFAULT_SOURCE", "TILLV10")
        .key("DEFAULT_TARGET", "CAS CL5000J")
        .key("DEFAULT_PRICE", "P1")
        .key("V8_DEFAULT_PRICE", "P1")
        .key("CALCULATION_PLU", "0")
        .key("CALCULATION_SCALE", "0")
        .key("CALCULATION_VALUE", "1")
        .key("BARCODE_PLUCODE", "0")
        .key("FixedVal1", "3")
        .key("FixedVal2", "15")
        .key("FixedVal3", "0")
        .key("FixedVal4", "0")
        .key("FixedVal5", "0")
        .key("FILE_LOG", "Y");

    // The three database sources all name the same source file.
    ini.section("TILLV10").key("SOURCE_FILE", "Data\\Scale\\Scale.txt");
    ini.section("KELP").key("SOURCE_FILE", "Data\\Scale\\Scale.txt");
    ini.section("MARTEN POS V8").key("SOURCE_FILE", "Data\\Scale\\Scale.txt");
    // The columns match makeBravusExport. Rows from "01" to "09" make up one item, the PLU starts
    // at column 3 for 6, the price at 10 for 6, and the description at 4 for 24 on its own line.
    ini.section("BRAVUS")
        .key("SOURCE_FILE", BravusExport)
        .key("SOURCE_STROW", "01")
        .key("SOURCE_ENDROW", "09")
        .key("SOURCE_DIGITROW", "2")
        .key("SOURCE_PLUS", "3")
        .key("SOURCE_PLUL", "6")
        .key("SOURCE_PRICES", "10")
        .key("SOURCE_PRICEL", "6")
        .key("SOURCE_DESCS", "4")
        .key("SOURCE_DESCL", "24");

    ini.section("ISHIDA BC-3000")
        .key("TARGET_FILE", "Data\\Scale\\ScaleLink_Pro_V2.txt")
        .widths(6, 6, 24)
        .key("TARGET_FIELD1", "1")
        .key("TARGET_FIELD2", "0")
        .key("TARGET_FIELD3", "A");
    ini.section("BIZERBA BC-815").key("TARGET_FILE", "Data\\Scale\\BC815.txt").widths(6, 6, 24);
    ini.section("SCALELINK PRO V3")
        .key("TARGET_FILE", "Data\\Scale\\ScaleLink_Pro_V3.txt")
        .widths(6, 6, 24)
        .key("TARGET_FIELD1", "1")
        .key("TARGET_FIELD2", "0")
        .key("TARGET_FIELD3", "A");
    ini.section("SCALELINK PRO V31I")
        .key("TARGET_FILE", "Data\\Scale\\ScaleLink_Pro_V31I.txt")
        .widths(6, 6, 24)
        .key("TARGET_WEIGHT", "W")
        .key("TARGET_FIXED_PRICE", "F")
        .comment("Separators: this line format has none of its own there.")
        .key("TARGET_FIELD1", ",")
        .key("TARGET_FIELD2", ",")
        .key("TARGET_FIELD3", ",");

    ini.section("ISHIDA ASTRA XT (DIRECT SEND)")
        .key("TARGET_FILE", "Log\\Temp\\SendPlu.txt")
        .key("TARGET_FILE_2", "Log\\Temp\\SendPlu2.txt")
        .key("TARGET_LOG_FILE", "Log\\Temp\\IshidaDrvLog.log")
        .widths(6, 6, 24);
    // Follows the section call so that the Ishida keys go into the ASTRA XT section.
    ishidaColumns(ini);
    ini.section("ISHIDA BC4000 (DIRECT SEND)")
        .comment("Code width 7: the whole KELP scan code, flag code included.")
        .key("TARGET_FILE", "Log\\Temp\\SendPluBC4000.txt")
        .key("TARGET_FILE_2", "Log\\Temp\\SendPlu2BC4000.txt")
        .key("TARGET_LOG_FILE", "Log\\Temp\\IshidaDrvLogBC4000.log")
        .widths(7, 6, 24);
    ishidaColumns(ini).key("BarCodeNum", "16").key("LabelFormatNo1", "32").key("PackQuant", "1");

    ini.section("CAS CL5000J")
        .comment("Code width 7: the whole KELP scan code, flag code included.")
        .key("TARGET_FILE", "Scale\\CAS\\PLU-Down-CL5000J.txt")
        .widths(7, 6, 24);
    // Each CAS section gets its own copy of the column keys, appended right after it is opened.
    casColumns(ini);
    ini.section("CAS CL5500J")
        .key("TARGET_FILE", "Scale\\CL5500\\PLU-Down-CL5000J.txt")
        .widths(6, 6, 24);
    casColumns(ini);
    // Same target file as the CL5500J, in the folder where copyStandIns puts CasLink.exe.
    ini.section("CAS CL5200J")
        .comment("Shares the CL5500 folder and its link program with the CL5500J.")
        .key("TARGET_FILE", "Scale\\CL5500\\PLU-Down-CL5000J.txt")
        .widths(6, 6, 24);
    casColumns(ini);

    ini.save(pathIn(appFolder, "Scale.ini"));
}

void writeRegisterAndSetup(const std::string& appFolder) {
    IniText registration;
    registration.section("STORE").key("DEFAULT_STORE", StoreCode);
    registration.section("SCALE").key("FLAG_CODE", FlagCode);
    registration.save(pathIn(appFolder, "Register.ini"));

    IniText setup;
    setup.section("File").key("Theme_Skin", "1");
    setup.save(pathIn(appFolder, "Setup.ini"));
}

// ---------------------------------------------------------------------------

void copyStandIns(const std::string& appFolder) {
    // A program missing from the source folder is skipped without an error.
    const fs::path source = sharedFolder("standins", PONDUS_STANDINS_DIR);
    for (const StandIn& standIn : standIns) {
        fs::path from = source / standIn.program;
        if (!fs::is_regular_file(from))
            continue;
        // An empty folder puts the program in the app folder itself.
        std::string name = *standIn.folder ? pondus::joinName(standIn.folder, standIn.program)
                                           : std::string(standIn.program);
        fs::path to = pathIn(appFolder, name);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        // Copies the source's permission bits, so an executable copy stays executable.
        fs::permissions(to, fs::status(from).permissions());
    }
}

void makeDemo(const fs::path& folder) {
    // The catalog is read before anything is created, so a bad catalog leaves the target folder
    // untouched.
    const Catalog catalog = readCatalog(sharedFolder("demo", PONDUS_DEMO_DIR) / "catalog.sql");
    fs::create_directories(folder);
    // A trailing separator leaves an empty filename, so parent_path removes it: "/x/demo/" becomes
    // "/x/demo".
    fs::path absolute = fs::absolute(folder).lexically_normal();
    // The core takes names as the system's code page has them, not as
    // path::string() gives them (UTF-8 on Windows).
    const std::string appFolder =
        pondus::nameText(absolute.has_filename() ? absolute : absolute.parent_path());
    for (const char* name : folders)
        if (!pondus::createFolders(pondus::joinName(appFolder, name)))
            throw std::runtime_error("Cannot create " + pathIn(appFolder, name).string());

    // One value of today for every part, so the databases and the export agree on dates even when
    // the run crosses midnight.
    const sys_days today = localToday();
    makeTillDatabase(appFolder, catalog, today);
    makeKelpDatabase(appFolder, catalog);
    makeV8Database(appFolder, catalog, today);
    makeBravusExport(appFolder, catalog, today);
    writeAliases(appFolder);
    writeScaleSettings(appFolder);
    writeRegisterAndSetup(appFolder);
    copyStandIns(appFolder);
}

} // namespace

// Exit status 2 for wrong usage, 1 for a failure while building, 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pondus-make-demo DIR\n";
        return 2;
    }
    try {
        makeDemo(pondus::pathOfName(argv[1]));
    } catch (const std::exception& error) {
        std::cerr << "pondus-make-demo: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
