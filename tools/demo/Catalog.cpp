/*
 * Reads the demo catalog by running its SQL file in an in-memory SQLite database and selecting
 * each table back in rowid order into the Catalog lists. Departments are read first because item
 * rows name their department by menu group code, which departmentIndex turns into an index into
 * the departments already read. Promotion periods are read as text and mapped to Window values.
 * Every failure, from an unreadable file to an unknown department or period, becomes a
 * runtime_error that starts with the file's name.
 */
#include "Catalog.h"

#include "data/Sqlite.h"

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace pondus::demo {

namespace {

namespace fs = std::filesystem;

// Read in binary mode so that the description bytes reach SQLite unchanged.
std::string readCatalogText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read the demo catalog " + file.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

using Row = sqlite::Statement;

// The catalog file run in an in-memory database; every error names the file.
class CatalogDatabase {
public:
    // The database opens before the file is read, since members are initialized first. Foreign
    // keys are switched on before the script runs so that its references are checked as rows go
    // in.
    explicit CatalogDatabase(const fs::path& file) : m_file(file), m_db(open(file)) {
        const std::string sql = readCatalogText(file);
        run("PRAGMA foreign_keys = ON");
        run(sql);
    }

    // The rows in the order the file wrote them. A text is the bytes as
    // stored: a description keeps its Windows-1252 bytes.
    void forEachRow(const std::string& table, const std::string& columns,
                    const std::function<void(const Row&)>& read) {
        // The table and column names are pasted into the SQL; readCatalog passes only fixed names.
        // ORDER BY rowid returns rows in the order they were inserted.
        const std::string sql = "SELECT " + columns + " FROM " + table + " ORDER BY rowid";
        try {
            sqlite::Statement statement(m_db, sql);
            // read runs once per row. A runtime_error thrown inside read, such as one from
            // departmentIndex, is not a sqlite::Error and passes through unchanged.
            while (statement.step())
                read(statement);
        } catch (const sqlite::Error& error) {
            fail(error.what());
        }
    }

    [[noreturn]] void fail(const std::string& what) const { fail(m_file, what); }

private:
    [[noreturn]] static void fail(const fs::path& file, const std::string& what) {
        throw std::runtime_error(file.string() + ": " + what);
    }

    // Static so that it can run in the initializer list. The file is not opened here; it only
    // names the error.
    static sqlite::Database open(const fs::path& file) {
        try {
            return sqlite::Database(":memory:", sqlite::Access::ReadWrite);
        } catch (const sqlite::Error&) {
            fail(file, "cannot open an in-memory database");
        }
    }

    void run(const std::string& sql) {
        try {
            m_db.exec(sql);
        } catch (const sqlite::Error& error) {
            fail(error.what());
        }
    }

    fs::path m_file;
    sqlite::Database m_db;
};

// Linear search with the first match winning, so when two departments share a code, items go to
// the earlier one.
size_t departmentIndex(const CatalogDatabase& db, const std::vector<Department>& departments,
                       const std::string& menuGroup) {
    for (size_t i = 0; i < departments.size(); ++i)
        if (departments[i].menuGroup == menuGroup)
            return i;
    db.fail("no department " + menuGroup);
}

// The comparison is exact and case-sensitive: "This week" is not accepted.
Window windowOf(const CatalogDatabase& db, const std::string& period) {
    if (period == "this week")
        return Window::ThisWeek;
    if (period == "afternoons this week")
        return Window::AfternoonsThisWeek;
    if (period == "ended")
        return Window::Ended;
    if (period == "upcoming")
        return Window::Upcoming;
    db.fail("no promotion period " + period);
}

} // namespace

// The first promotion for the PLU, or nullptr when it has none.
const Promotion* Catalog::promotionOf(std::string_view plu) const {
    for (const Promotion& promotion : promotions)
        if (plu == promotion.plu)
            return &promotion;
    return nullptr;
}

// Tables are read in this order because each item's department must already be in
// catalog.departments.
Catalog readCatalog(const fs::path& file) {
    CatalogDatabase db(file);
    Catalog catalog;
    db.forEachRow("department", "code, name, barcode_prefix, date_flag", [&](const Row& row) {
        // Integers are narrowed to int; text columns keep their stored bytes.
        catalog.departments.push_back({.menuGroup = row.text(0),
                                       .name = row.text(1),
                                       .barcodePrefix = row.text(2),
                                       .dateFlag = int(row.integer(3))});
    });
    db.forEachRow("price_level", "code, description, other_description, percent_of_retail",
                  [&](const Row& row) {
                      catalog.priceLevels.push_back({.code = row.text(0),
                                                     .desc = row.text(1),
                                                     .otherDesc = row.text(2),
                                                     .percentOfRetail = int(row.integer(3))});
                  });
    db.forEachRow("item", "department, plu, description, type, cents, shelf_life_days",
                  [&](const Row& row) {
                      catalog.items.push_back(
                          {.department = departmentIndex(db, catalog.departments, row.text(0)),
                           .plu = row.text(1),
                           .desc = row.text(2),
                           .type = row.text(3),
                           .cents = int(row.integer(4)),
                           .shelfLifeDays = int(row.integer(5))});
                  });
    db.forEachRow("other_item", "plu, description, type, cents, barcode_stem", [&](const Row& row) {
        catalog.otherItems.push_back({.plu = row.text(0),
                                      .desc = row.text(1),
                                      .type = row.text(2),
                                      .cents = int(row.integer(3)),
                                      .barcodeStem = row.text(4)});
    });
    db.forEachRow("promotion", "plu, percent_off, period", [&](const Row& row) {
        catalog.promotions.push_back({.plu = row.text(0),
                                      .percentOff = int(row.integer(1)),
                                      .window = windowOf(db, row.text(2))});
    });
    return catalog;
}

} // namespace pondus::demo
