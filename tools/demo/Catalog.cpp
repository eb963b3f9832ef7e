#include "Catalog.h"

#include <fstream>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sstream>
#include <stdexcept>

namespace pondus::demo {

namespace {

namespace fs = std::filesystem;

std::string readCatalogText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read the demo catalog " + file.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class Row {
public:
    explicit Row(sqlite3_stmt* statement) : m_statement(statement) {}

    // The bytes as stored: a description keeps its Windows-1252 bytes.
    std::string text(int column) const {
        auto bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return bytes ? std::string(bytes, size_t(sqlite3_column_bytes(m_statement, column))) : "";
    }

    int number(int column) const { return sqlite3_column_int(m_statement, column); }

private:
    sqlite3_stmt* m_statement;
};

// The catalog file run in an in-memory database; every error names the file.
class CatalogDatabase {
public:
    explicit CatalogDatabase(const fs::path& file) : m_file(file) {
        const std::string sql = readCatalogText(file);
        sqlite3* handle = nullptr;
        int opened = sqlite3_open(":memory:", &handle);
        m_handle.reset(handle); // closed however the constructor ends
        if (opened != SQLITE_OK)
            fail("cannot open an in-memory database");
        run("PRAGMA foreign_keys = ON");
        run(sql);
    }

    // The rows in the order the file wrote them.
    void forEachRow(const std::string& table, const std::string& columns,
                    const std::function<void(const Row&)>& read) {
        const std::string sql = "SELECT " + columns + " FROM " + table + " ORDER BY rowid";
        sqlite3_stmt* prepared = nullptr;
        int status = sqlite3_prepare_v2(m_handle.get(), sql.c_str(), -1, &prepared, nullptr);
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(prepared,
                                                                             sqlite3_finalize);
        if (status != SQLITE_OK)
            fail(sqlite3_errmsg(m_handle.get()));
        int result;
        while ((result = sqlite3_step(statement.get())) == SQLITE_ROW)
            read(Row(statement.get()));
        if (result != SQLITE_DONE)
            fail(sqlite3_errmsg(m_handle.get()));
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(m_file.string() + ": " + what);
    }

private:
    void run(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(m_handle.get(), sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
            return;
        std::string what = message ? message : sqlite3_errmsg(m_handle.get());
        sqlite3_free(message);
        fail(what);
    }

    fs::path m_file;
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> m_handle{nullptr, sqlite3_close};
};

size_t departmentIndex(const CatalogDatabase& db, const std::vector<Department>& departments,
                       const std::string& menuGroup) {
    for (size_t i = 0; i < departments.size(); ++i)
        if (departments[i].menuGroup == menuGroup)
            return i;
    db.fail("no department " + menuGroup);
}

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

const Promotion* Catalog::promotionOf(std::string_view plu) const {
    for (const Promotion& promotion : promotions)
        if (plu == promotion.plu)
            return &promotion;
    return nullptr;
}

Catalog readCatalog(const fs::path& file) {
    CatalogDatabase db(file);
    Catalog catalog;
    db.forEachRow("department", "code, name, barcode_prefix, date_flag", [&](const Row& row) {
        catalog.departments.push_back({.menuGroup = row.text(0),
                                       .name = row.text(1),
                                       .barcodePrefix = row.text(2),
                                       .dateFlag = row.number(3)});
    });
    db.forEachRow("price_level", "code, description, other_description, percent_of_retail",
                  [&](const Row& row) {
                      catalog.priceLevels.push_back({.code = row.text(0),
                                                     .desc = row.text(1),
                                                     .otherDesc = row.text(2),
                                                     .percentOfRetail = row.number(3)});
                  });
    db.forEachRow("item", "department, plu, description, type, cents, shelf_life_days",
                  [&](const Row& row) {
                      catalog.items.push_back(
                          {.department = departmentIndex(db, catalog.departments, row.text(0)),
                           .plu = row.text(1),
                           .desc = row.text(2),
                           .type = row.text(3),
                           .cents = row.number(4),
                           .shelfLifeDays = row.number(5)});
                  });
    db.forEachRow("other_item", "plu, description, type, cents, barcode_stem", [&](const Row& row) {
        catalog.otherItems.push_back({.plu = row.text(0),
                                      .desc = row.text(1),
                                      .type = row.text(2),
                                      .cents = row.number(3),
                                      .barcodeStem = row.text(4)});
    });
    db.forEachRow("promotion", "plu, percent_off, period", [&](const Row& row) {
        catalog.promotions.push_back(
            {.plu = row.text(0), .percentOff = row.number(1), .window = windowOf(db, row.text(2))});
    });
    return catalog;
}

} // namespace pondus::demo
