// Walks tblStock of a generated store database from first to last and reads
// every field the exports read, on SQLite and on Firebird (embedded, and
// through a server when one is given), in two ways: the data module as it is
// (detail rows fetched for many stock records at once) and one statement per
// stock record per detail set. See README.md.

#include "data/Alias.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/StoreQueries.h"
#include "settings/IniFile.h"
#include "support/RecordingFrontend.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using pondus::RecordSet;
using pondus::test::Engine;
using pondus::test::StoreDatabase;

namespace {

// Items L100000.. with three price rows (P1, P2, P3) and one weight row each.
std::string populationScript(int items) {
    // The table of digits 0 to 9, joined with itself six times, gives every offset from 0 to
    // 999,999, and n keeps the first items of them: for items = 3, n is 100000, 100001 and 100002,
    // so the codes are L100000 to L100002.
    std::string digits = "CREATE TABLE Bench_Digit (D INTEGER);\n";
    for (int d = 0; d < 10; ++d)
        digits += "INSERT INTO Bench_Digit VALUES (" + std::to_string(d) + ");\n";
    // Joining Mas_Stock with the three rows of Bench_Level gives every item one price row per
    // level, so 100,000 items get 300,000 price rows, of which the P1 filter lets the walk see one
    // per item.
    return digits +
           "CREATE TABLE Bench_Level (C CHAR(6));\n"
           "INSERT INTO Bench_Level VALUES ('P1');\n"
           "INSERT INTO Bench_Level VALUES ('P2');\n"
           "INSERT INTO Bench_Level VALUES ('P3');\n"
           "INSERT INTO Mas_Stock SELECT 'L' || CAST(n AS VARCHAR(10)), CAST(n AS VARCHAR(10)),\n"
           " '2' || CAST(n AS VARCHAR(10)), 'Item ' || CAST(n AS VARCHAR(10)), NULL, 'PW', 'KG',\n"
           " 1.5, '2026-03-01 10:00:00'\n"
           " FROM (SELECT 100000 + a.D * 100000 + b.D * 10000 + c.D * 1000 + d.D * 100 + e.D * 10\n"
           " + f.D AS n FROM Bench_Digit a, Bench_Digit b, Bench_Digit c, Bench_Digit d,\n"
           " Bench_Digit e, Bench_Digit f) t WHERE n < " +
           std::to_string(100000 + items) +
           ";\n"
           "INSERT INTO Mas_Stock_Price SELECT s.M_PluCode, 2.5, s.M_PluLinkID, l.C,\n"
           " '2026-03-01 00:00:00', '2026-03-31 00:00:00', 'T', '2026-03-01 09:00:00',\n"
           " '2026-03-01 17:00:00', 'F', 1.99, 1, 1 FROM Mas_Stock s, Bench_Level l;\n"
           "INSERT INTO Mas_Stock_Weight SELECT M_PluLinkID, '10070' FROM Mas_Stock;\n";
}

// What the exports read of one stock record and its detail rows.
size_t readRecord(RecordSet& stock, RecordSet& prices, RecordSet& weights) {
    // The byte count is summed over all records by walk, which reports when the total stays zero.
    size_t bytes = 0;
    for (const char* field : {"M_PluCode", "M_Barcode", "M_Desc", "M_Type", "M_PLULINKID"})
        if (!stock.isNull(field))
            bytes += stock.asText(field).size();
    // prices stands on the detail rows of the current stock record; eof means no price row passed
    // the filter, and then no price field is read.
    if (!prices.eof()) {
        // The two prices are cut to a whole number only so that they can add to the sum.
        bytes += size_t(prices.asFloat("M_Price") + prices.asFloat("M_DiscPrice"));
        bytes += prices.asText("M_DateActive").size() + prices.asText("M_TimeActive").size();
        // Only the day of each date-time is added, but each of the four fields is still fetched
        // and converted.
        for (const char* field : {"M_DateFrom", "M_DateTo", "M_TimeFrom", "M_TimeTo"})
            bytes += size_t(prices.asDateTime(field).day);
    }
    // An item with no weight row, or with a NULL status, adds nothing.
    if (!weights.isEmpty() && !weights.isNull("M_STATUS"))
        bytes += weights.asText("M_STATUS").size();
    return bytes;
}

// open runs from the Start until the walk begins, so it covers building the data module or
// connection and opening its queries; walk covers the loop alone.
struct Timing {
    double open = 0;
    double walk = 0;
    double processor = 0; // this process's processor time for open and walk
    int records = 0;
};

// When a measurement started, on the clock and in processor time.
struct Start {
    // Both members are taken when a Start is constructed, so declaring one marks the start of a
    // measurement.
    std::chrono::steady_clock::time_point time = std::chrono::steady_clock::now();
    std::clock_t processor = std::clock();
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every stock record is read once, first to eof, together with whatever detail rows the two detail
// sets hold for it.
Timing walk(RecordSet& stock, RecordSet& prices, RecordSet& weights, const Start& start) {
    Timing timing;
    timing.open = secondsSince(start.time);
    auto walkStart = std::chrono::steady_clock::now();
    size_t checksum = 0;
    for (stock.first(); !stock.eof(); stock.next()) {
        checksum += readRecord(stock, prices, weights);
        ++timing.records;
    }
    timing.walk = secondsSince(walkStart);
    // The processor time is taken from the same Start as open, so it spans both phases.
    timing.processor = double(std::clock() - start.processor) / CLOCKS_PER_SEC;
    // A zero sum is only reported; the timing is still returned.
    if (checksum == 0)
        std::fprintf(stderr, "nothing read\n");
    return timing;
}

// The data module as the send creates it, with the default price level applied.
Timing walkDataModule(const std::string& appFolder) {
    // Boxes that the data module shows while it opens are collected by the front end and printed
    // to stderr, not shown.
    pondus::test::RecordingFrontend frontend;
    // The Start is taken before the data module is built, so its construction counts as open time.
    Start start;
    pondus::TdmScale data("TILLV10", appFolder, frontend);
    for (const std::string& box : frontend.boxes)
        std::fprintf(stderr, "%s\n", box.c_str());
    // The P1 filter is set on the price set after construction, as the send applies the default
    // price level.
    data.tblStockPrice().setFilterText(pondus::priceLevelFilter("P1"));
    data.tblStockPrice().setFiltered(true);
    return walk(data.tblStock(), data.tblStockPrice(), data.qryWeight(), start);
}

// The same statements, with one statement per stock record per detail set.
Timing walkOneByOne(const std::string& appFolder) {
    Start start;
    // The connection comes from the POSAPP alias of the app folder; for the server run that is the
    // Alias.ini written in main.
    auto connection = pondus::data::connectAlias(appFolder, "POSAPP");
    RecordSet stock("tblStock"), prices("tblStockPrice"), weights("qryWeight");
    pondus::data::openQuery(stock, *connection, pondus::data::stockSql, {});
    prices.setFilterText(pondus::priceLevelFilter("P1"));
    prices.setFiltered(true);
    // The price fields depend on the stock set, so the detail statement follows the current stock
    // record.
    pondus::data::openDetailQuery(prices, *connection, pondus::data::stockPriceSql,
                                  pondus::data::stockPriceFields(stock), stock, 1);
    pondus::data::openDetailQuery(weights, *connection, pondus::data::weightSql,
                                  pondus::data::weightFields, stock, 1);
    return walk(stock, prices, weights, start);
}

void report(const char* engine, const char* way, const Timing& timing) {
    // Fixed column widths keep the rows of each engine and way aligned under one another.
    std::printf("%-28s %-34s %8d records  open %7.3f s  walk %7.3f s  total %7.3f s  "
                "processor %7.3f s\n",
                engine, way, timing.records, timing.open, timing.walk, timing.open + timing.walk,
                timing.processor);
    // Flushed so that each line appears as soon as its measurement ends, even when stdout is a
    // pipe or a file.
    std::fflush(stdout);
}

void measure(const char* engine, const std::string& appFolder, bool oneByOne, int runs) {
    // The data module is measured runs times, the one-by-one way only once per engine.
    for (int run = 0; run < runs; ++run)
        report(engine, "data module (batched details)", walkDataModule(appFolder));
    if (oneByOne)
        report(engine, "one query per record per detail", walkOneByOne(appFolder));
}

void usage() {
    std::fprintf(stderr,
                 "usage: bench_walk [--items N] [--runs N] [--skip-one-by-one]\n"
                 "                  [--server HOST[/PORT] --server-folder DIR [--password PW]\n"
                 "                   [--server-only]]\n");
    // Exit status 2 marks a wrong command line.
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    int items = 100000;
    int runs = 1;
    bool oneByOne = true;
    bool serverOnly = false;
    // The password is used only for the alias of the server run.
    std::string server, serverFolder, password = "quillbint";
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // value consumes the argument after the option by moving i past it, and ends in usage when
        // there is none.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (option == "--items")
            items = std::atoi(value().c_str());
        else if (option == "--runs")
            runs = std::atoi(value().c_str());
        else if (option == "--skip-one-by-one")
            oneByOne = false;
        else if (option == "--server-only")
            serverOnly = true;
        else if (option == "--server")
            server = value();
        else if (option == "--server-folder")
            serverFolder = value();
        else if (option == "--password")
            password = value();
        else
            usage();
    }
    // 900,000 is the most that n < 100000 + items can ask for without going past the million
    // offsets that populationScript generates; --server and --server-folder must be given
    // together, and --server-only needs a server.
    if (items < 1 || items > 900000 || runs < 1 || server.empty() != serverFolder.empty() ||
        (serverOnly && server.empty()))
        usage();

    if (!serverOnly) {
        pondus::test::TempFolder app;
        StoreDatabase db(Engine::Sqlite, app.path());
        db.exec(populationScript(items));
        measure("SQLite", app.str(), oneByOne, runs);
    }
    if (!serverOnly) {
        pondus::test::TempFolder app;
        StoreDatabase db(Engine::Firebird, app.path());
        db.exec(populationScript(items));
        measure("Firebird embedded", app.str(), oneByOne, runs);
    }
    if (!server.empty()) {
        // Built by the embedded engine in a folder the server can reach, then
        // read through the server once the embedded engine has let it go.
        fs::path folder = fs::path(serverFolder) / "pondus-bench";
        fs::create_directories(folder);
        // Removing any earlier database first lets StoreDatabase build the file anew.
        fs::remove(folder / "POSAPP.fdb");
        {
            StoreDatabase db(Engine::Firebird, folder);
            db.exec(populationScript(items));
        }
        // All permissions less every execute bit leaves read and write for owner, group and
        // others, so the server's process can open the file.
        fs::permissions(folder / "POSAPP.fdb", fs::perms::all & ~fs::perms::others_exec &
                                                   ~fs::perms::group_exec & ~fs::perms::owner_exec);
        pondus::IniFile aliases(folder / "Alias.ini");
        // The alias names the database as HOST[/PORT]:path, so the connection goes through the
        // server.
        aliases.writeString("POSAPP", "DATABASE", server + ":" + (folder / "POSAPP.fdb").string());
        aliases.writeString("POSAPP", "PASSWORD", password);
        measure(("Firebird server " + server).c_str(), folder.string(), oneByOne, runs);
        // The folder with the database and alias file is removed once the server has been
        // measured.
        fs::remove_all(folder);
    }
    return 0;
}
