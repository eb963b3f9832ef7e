#pragma once

#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace pondus::test {

// An app folder with a TILLV10 database of two items (1001 BEEF with a price,
// 1002 LAMB weighed), the settings of BIZERBA BC-815 and CAS CL5000J, and the
// single-instance lock in a temporary folder of its own, outside the app folder.
class TwoItemAppFolder {
public:
    explicit TwoItemAppFolder(Engine engine) {
        setEnvironment("TMPDIR", temp.str().c_str());
        app.write("Scale.ini", "[GENERAL]\r\n"
                               "DEFAULT_SOURCE=TILLV10\r\n"
                               "DEFAULT_TARGET=BIZERBA BC-815\r\n"
                               "DEFAULT_PRICE=P1\r\n"
                               "[BIZERBA BC-815]\r\nSOURCE_PLUL=4\r\nSOURCE_PRICEL=4\r\n"
                               "SOURCE_DESCL=5\r\n"
                               "[CAS CL5000J]\r\nSOURCE_PLUL=4\r\nSOURCE_PRICEL=4\r\n"
                               "SOURCE_DESCL=5\r\nSalesMode=0\r\nShelfLife=0\r\n");
        std::filesystem::create_directories(app.path() / "Data" / "Scale");
        std::filesystem::create_directories(app.path() / "Scale" / "CAS");
        db = std::make_unique<StoreDatabase>(engine, app.path());
        db->exec("INSERT INTO Mas_Stock (M_PluLinkID, M_PluCode, M_Barcode, M_Desc, M_Type) "
                 "VALUES ('L1', '1001', '2101001000', 'BEEF', 'PW');\n"
                 "INSERT INTO Mas_Stock (M_PluLinkID, M_PluCode, M_Barcode, M_Desc, M_Type) "
                 "VALUES ('L2', '1002', '2101002000', 'LAMB', 'PP');\n"
                 "INSERT INTO Mas_Stock_Price (M_PluLinkID, M_Price, M_DiscPrice, M_Level, "
                 "M_Qty, M_OfQty, M_DateActive, M_TimeActive) VALUES "
                 "('L1', 32.9, 29.9, 'P1', 1, 1, 'F', 'F');\n"
                 "INSERT INTO Mas_Stock_Weight (M_PluLinkID, M_Status) VALUES ('L2', '10051');");
    }
    // The CAS link program stood in for, told how to behave by the app
    // folder's standin.ini.
    void installCasStandIn() const {
        std::filesystem::path place = app.path() / "Scale" / "CAS" / "CasLink.exe";
        std::filesystem::copy_file(std::filesystem::path(PONDUS_STANDINS_DIR) / "CasLink.exe",
                                   place, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(place, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    }
    ~TwoItemAppFolder() {
        setEnvironment("TMPDIR", savedTmpdir.empty() ? nullptr : savedTmpdir.c_str());
    }
    TwoItemAppFolder(const TwoItemAppFolder&) = delete;
    TwoItemAppFolder& operator=(const TwoItemAppFolder&) = delete;

private:
    std::string savedTmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";

public:
    TempFolder temp;
    TempFolder app;
    std::unique_ptr<StoreDatabase> db;
};

} // namespace pondus::test
