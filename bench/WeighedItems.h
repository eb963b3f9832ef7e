#pragma once

#include "support/StoreDatabase.h"

#include <cstring>
#include <string>

// What bench_direct_send and bench_history share: their store of weighed items
// and the engine named on their command line.
namespace pondus::bench {

// Items L100000 to L100000 + count - 1 (count at most 100,000), with one price
// row at level P1 and one weight row each.
inline std::string weighedItemsScript(int count) {
    std::string script = "CREATE TABLE Bench_Digit (D INTEGER);\n";
    for (int d = 0; d < 10; ++d)
        script += "INSERT INTO Bench_Digit VALUES (" + std::to_string(d) + ");\n";
    return script +
           "INSERT INTO Mas_Stock SELECT 'L' || CAST(n AS VARCHAR(10)), CAST(n AS VARCHAR(10)),\n"
           " '2' || CAST(n AS VARCHAR(10)), 'ITEM ' || CAST(n AS VARCHAR(10)), NULL, 'PW', 'KG',\n"
           " 1.5, '2026-03-01 10:00:00'\n"
           " FROM (SELECT 100000 + a.D * 10000 + b.D * 1000 + c.D * 100 + d.D * 10 + e.D AS n\n"
           " FROM Bench_Digit a, Bench_Digit b, Bench_Digit c, Bench_Digit d, Bench_Digit e) t\n"
           " WHERE n < " +
           std::to_string(100000 + count) +
           ";\n"
           "INSERT INTO Mas_Stock_Price SELECT M_PluCode, 12.5, M_PluLinkID, 'P1', NULL, NULL,\n"
           " 'F', NULL, NULL, 'F', 0, 1, 1 FROM Mas_Stock;\n"
           "INSERT INTO Mas_Stock_Weight SELECT M_PluLinkID, '10071' FROM Mas_Stock;\n";
}

// SQLite, or Firebird's embedded engine when the first argument is "firebird".
inline test::Engine engineOfArguments(int argc, char** argv) {
    return argc > 1 && std::strcmp(argv[1], "firebird") == 0 ? test::Engine::Firebird
                                                             : test::Engine::Sqlite;
}

} // namespace pondus::bench
