/*
 * Checks that openDetailQuery, which fetches price rows for several stock keys in one statement,
 * gives each stock record the same rows as fetching one key at a time. SetUp fills the POS store
 * with twelve items and their prices and connects through the POSAPP alias. walk opens a stock
 * query and a price detail query bound to it, moves through the stock set, and records counts,
 * detail prices, locates and a return to the first record as lines of text. The test compares
 * walks over several batch sizes, window sizes and filters with the one-key walk.
 */
#include "data/Alias.h"
#include "data/Query.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using pondus::RecordSet;
using pondus::data::Connection;
using pondus::data::FieldType;
using pondus::test::Engine;
using pondus::test::StoreDatabase;
using pondus::test::TempFolder;

namespace {

// Detail rows fetched for many master records at once must be exactly what
// one statement per master record gives, whatever the batch size, the number
// of master rows held at a time and the master's filter.
class DetailFollowTest : public testing::TestWithParam<Engine> {
protected:
    DetailFollowTest() { pondus::test::skipWithoutClient(GetParam()); }
    // Odd items are updated on 1 March and even items on 2 March. I00, I04 and I08 get no prices,
    // and I03 gets 30, 31 and 32.
    void SetUp() override {
        std::string sql;
        // Items I00..I11; item i has i % 4 price rows.
        for (int i = 0; i < 12; ++i) {
            // Room for "I", two digits and the terminating NUL.
            char link[8];
            std::snprintf(link, sizeof link, "I%02d", i);
            sql += std::string("INSERT INTO Mas_Stock (M_PluLinkID, M_Type, M_Update) VALUES ('") +
                   link + "', 'PW', '2026-03-" + (i % 2 ? "01" : "02") + " 00:00:00');\n";
            // Levels alternate P1, P2, P1, and price p of item i is i * 10 + p.
            for (int p = 0; p < i % 4; ++p)
                sql += std::string("INSERT INTO Mas_Stock_Price (M_PluLinkID, M_Level, M_Price, "
                                   "M_Qty, M_OfQty) VALUES ('") +
                       link + "', 'P" + std::to_string(p % 2 + 1) + "', " +
                       std::to_string(i * 10 + p) + ", 1, 1);\n";
        }
        db.exec(sql);
        connection = pondus::data::connectAlias(app.str(), "POSAPP");
    }

    // Walks the stock set and lists, for each record, the prices of its detail rows.
    std::vector<std::string> walk(size_t keysPerFetch, const std::string& stockFilter,
                                  const std::string& priceFilter,
                                  size_t rowsPerWindow = pondus::data::RowsPerWindow) {
        // keysPerFetch is how many stock keys one detail statement covers, and rowsPerWindow how
        // many stock rows are held at a time. With one key per fetch the result is the baseline.
        RecordSet stock("tblStock");
        RecordSet prices("tblStockPrice");
        stock.setFilterText(stockFilter);
        // An empty filter leaves filtering off. Filters are set before the open, so they apply
        // from the first fetch.
        stock.setFiltered(!stockFilter.empty());
        prices.setFilterText(priceFilter);
        prices.setFiltered(!priceFilter.empty());
        pondus::data::openQuery(stock, *connection, "Select * From Mas_Stock Order By M_PluLinkID",
                                {}, rowsPerWindow);
        // The :M_PluLinkID parameter takes its value from the stock set's current record. The
        // three declared fields are all the detail set offers.
        pondus::data::openDetailQuery(prices, *connection,
                                      "Select M_PluLinkID, M_Price, M_Level From Mas_Stock_Price\n"
                                      "Where (M_Qty = 1) and (M_PluLinkID=:M_PluLinkID)",
                                      {{"M_PLULINKID", FieldType::Text},
                                       {"M_PRICE", FieldType::Float},
                                       {"M_LEVEL", FieldType::FixedText}},
                                      stock, keysPerFetch);
        std::vector<std::string> seen{"count " + std::to_string(stock.recordCount())};
        for (stock.first(); !stock.eof(); stock.next()) {
            std::string line = stock.asText("M_PluLinkID") + ":";
            for (prices.first(); !prices.eof(); prices.next())
                line += " " + prices.asText("M_Price");
            // For example "I03: 30 31 32 (3)": the prices, then the detail count.
            seen.push_back(line + " (" + std::to_string(prices.recordCount()) + ")");
        }
        seen.push_back("count at the end " + std::to_string(stock.recordCount()) +
                       (stock.isEmpty() ? ", empty" : ""));
        // Jumping back must find the rows again; a key that is not there
        // leaves the position where it was.
        if (stock.locate("M_PluLinkID", "I03"))
            seen.push_back("back to I03: " + std::to_string(prices.recordCount()));
        // After the locate of I03 this moves to I04. The failed locate of I99 must leave it there,
        // which gives "still at I04".
        stock.next();
        if (!stock.locate("M_PluLinkID", "I99") && !stock.eof())
            seen.push_back("still at " + stock.asText("M_PluLinkID"));
        stock.first();
        seen.push_back("first again " + (stock.eof() ? "" : stock.asText("M_PluLinkID")));
        pondus::data::openQuery(stock, *connection, "Select * From Mas_Stock Where 1 = 0", {});
        return seen;
    }

    TempFolder app;
    StoreDatabase db{GetParam(), app.path()};
    std::unique_ptr<Connection> connection;
};

TEST_P(DetailFollowTest, BatchesGiveEachRecordExactlyItsOwnRows) {
    const std::vector<std::pair<std::string, std::string>> filters = {
        {"", ""},
        {"M_UPDATE = '01/03/2026'", ""},
        {"", "M_LEVEL = 'P1'"},
        {"M_UPDATE = '02/03/2026'", "M_LEVEL = 'P2'"},
    };
    for (const auto& [stockFilter, priceFilter] : filters) {
        std::vector<std::string> oneByOne = walk(1, stockFilter, priceFilter);
        ASSERT_FALSE(oneByOne.empty());
        // 500 keys is more than the twelve items. Window sizes run from one row to more than the
        // whole set.
        for (size_t keys : {2u, 5u, 12u, 500u})
            for (size_t window : {1u, 4u, 5u, 12u, 1000u})
                EXPECT_EQ(walk(keys, stockFilter, priceFilter, window), oneByOne)
                    << keys << " keys, " << window << " rows a window, filters " << stockFilter
                    << " / " << priceFilter;
    }
    std::vector<std::string> seen = walk(3, "", "", 5);
    EXPECT_EQ(seen[0], "count 12");
    // I00 has no price rows, so its line holds only the count.
    EXPECT_EQ(seen[1], "I00: (0)");
    EXPECT_EQ(seen[4], "I03: 30 31 32 (3)");
    EXPECT_EQ(std::vector<std::string>(seen.end() - 4, seen.end()),
              (std::vector<std::string>{"count at the end 12", "back to I03: 3", "still at I04",
                                        "first again I00"}));
    // The six odd items carry the 1 March date.
    EXPECT_EQ(walk(3, "M_UPDATE = '01/03/2026'", "", 5)[0], "count 6");
    // No item has 3 March, so there are no record lines and no locate lines, and first() finds
    // eof.
    EXPECT_EQ(walk(3, "M_UPDATE = '03/03/2026'", "", 5),
              (std::vector<std::string>{"count 0", "count at the end 0, empty", "first again "}));
}

INSTANTIATE_TEST_SUITE_P(Engines, DetailFollowTest,
                         testing::Values(Engine::Sqlite, Engine::Firebird),
                         [](const auto& instance) {
                             return pondus::test::engineName(instance.param);
                         });

} // namespace
