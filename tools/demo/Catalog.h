#pragma once

// The demo's catalog of a fresh-food service counter, read from the SQL file
// tools/demo/catalog.sql (installed as share/pondus/demo/catalog.sql).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pondus::demo {

struct Department {
    std::string menuGroup; // KELP menu group code
    std::string name;
    std::string barcodePrefix; // weighed-item EAN prefix
    int dateFlag;              // 1: the label carries the pack date
};

// PW: priced by weight, the price is per kg. PP: pre-packed, the price is per pack.
struct Item {
    size_t department; // index in Catalog::departments
    std::string plu;
    std::string desc; // Windows-1252 bytes, as the shop's database holds them (0xC9: E acute)
    std::string type;
    int cents; // retail price
    int shelfLifeDays;
};

// Items of other types: the store database holds them beside the weighed items,
// and every export passes them over.
struct OtherItem {
    std::string plu;
    std::string desc;
    std::string type;
    int cents;
    std::string barcodeStem; // the first 12 digits of the EAN
};

struct PriceLevel {
    std::string code;
    std::string desc;
    std::string otherDesc;
    int percentOfRetail;
};

// Where a promotion's date window lies. Running promotions hold today; the
// others are there as a shop's data has them, and give the normal price.
enum class Window { ThisWeek, AfternoonsThisWeek, Ended, Upcoming };

struct Promotion {
    std::string plu;
    int percentOff;
    Window window;
};

// Each list in the order of the file's rows.
struct Catalog {
    std::vector<Department> departments;
    std::vector<PriceLevel> priceLevels;
    std::vector<Item> items;
    std::vector<OtherItem> otherItems;
    std::vector<Promotion> promotions;

    const Department& departmentOf(const Item& item) const { return departments[item.department]; }
    const Promotion* promotionOf(std::string_view plu) const;
};

// Runs the SQL file in an empty in-memory database and reads the catalog back.
// Throws std::runtime_error naming the file when it cannot be read or does not
// hold a valid catalog.
Catalog readCatalog(const std::filesystem::path& file);

} // namespace pondus::demo
