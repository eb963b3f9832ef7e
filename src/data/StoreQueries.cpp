/*
 * Holds the SQL texts and field declarations used to read the store databases, in two naming
 * schemes: one keyed by M_PluLinkID and one, with V8 in its names, keyed by M_Stock_ID. The stock,
 * price-level, menu-group and scan queries read whole tables, while the price and weight queries
 * take a named parameter bound to the current stock record's link, so they are run once per stock
 * record. stockPriceFields adds a computed Description field whose lookup builds an index over the
 * stock set's current table the first time it is needed and rebuilds it whenever that table is
 * replaced.
 */
#include "data/StoreQueries.h"

#include "data/RecordSetImpl.h"
#include "data/Value.h"

#include <memory>
#include <unordered_map>

namespace pondus::data {

namespace {

// Puts a newline between lines and none after the last, so {"Select", "*"} gives "Select\n*" and
// an empty list gives an empty string; the newline is the only separator between words of adjacent
// lines.
std::string joinLines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

} // namespace

const std::string stockSql = joinLines({"Select", "*", "From", "Mas_Stock", "Where",
                                        "M_Type='PW' or M_Type='PP'", "Order By", "M_PluLinkID"});
const std::string priceLevelSql =
    joinLines({"Select", "*", "From Mas_PriceLevel", "Order By", "M_Code"});
// Only price rows with M_Qty and M_OfQty both 1 are read, for the one stock record whose link is
// bound to :M_PluLinkID.
const std::string stockPriceSql = joinLines(
    {"Select", "M_PluCode, M_Price, M_PluLinkID, M_Level,", "M_DateFrom, M_DateTo, M_DateActive, ",
     "M_TimeFrom, M_TimeTo, M_TimeActive,", "M_DiscPrice", "From", "Mas_Stock_Price", "Where",
     "(M_Qty = 1) and ", "(M_OfQty = 1) and", "(M_PluLinkID=:M_PluLinkID)"});
const std::string weightSql =
    joinLines({"Select", "* ", "From", "Mas_Stock_Weight", "Where", "M_PluLinkID=:M_PluLinkID"});
// Reads only the scan rows whose M_Scale is 'T', ordered by scan code.
const std::string stockKelpSql = joinLines(
    {"Select", "*", "From", "Mas_Scan_Plu", "Where", "M_Scale = 'T'", "Order By", "M_Scan_Code"});
const std::string menuGroupSql =
    joinLines({"Select", "*", "From Mas_Menu_Group", "Order By", "M_Code"});
const std::string stockV8Sql =
    joinLines({"Select", "*", "From", "Mas_Stock", "Where",
               "M_Stock_Type='PW' or M_Stock_Type='PP'", "Order By", "M_Stock_ID"});
const std::string priceLevelV8Sql =
    joinLines({"Select", "*", "From Mas_Price_Level", "Order By", "M_Code"});
const std::string stockPriceV8Sql =
    joinLines({"Select", "M_Stock_Code, M_P_S1, M_Stock_ID, M_Price_Level", "From",
               "Mas_Stock_Price", "Where", "M_Stock_ID=:M_Stock_ID"});
const std::string weightV8Sql =
    joinLines({"Select", "* ", "From", "Mas_Stock_Scale", "Where", "M_Stock_ID=:M_Stock_ID"});

// Declared names are upper case; M_CODE is FixedText, so trailing blanks do not count when it is
// compared.
const std::vector<FieldDeclaration> priceLevelFields = {
    {"M_CODE", FieldType::FixedText}, {"M_DESC", FieldType::Text}, {"M_ODESC", FieldType::Text}};
const std::vector<FieldDeclaration> weightFields = {{"M_PLULINKID", FieldType::Text},
                                                    {"M_STATUS", FieldType::Text}};
const std::vector<FieldDeclaration> menuGroupFields = {{"M_CODE", FieldType::Text},
                                                       {"M_NAME", FieldType::Text}};
const std::vector<FieldDeclaration> priceLevelV8Fields = {
    {"M_CODE", FieldType::FixedText}, {"M_DESC", FieldType::Text}, {"M_DESC2", FieldType::Text}};
const std::vector<FieldDeclaration> stockPriceV8Fields = {{"M_STOCK_CODE", FieldType::Text},
                                                          {"M_P_S1", FieldType::Float},
                                                          {"M_STOCK_ID", FieldType::Text},
                                                          {"M_PRICE_LEVEL", FieldType::Text}};
const std::vector<FieldDeclaration> weightV8Fields = {{"M_STOCK_ID", FieldType::Text},
                                                      {"M_SALES_MODE", FieldType::FixedText},
                                                      {"M_SHELF_LIFE", FieldType::Integer},
                                                      {"M_DATE_FLAG", FieldType::FixedText}};

// The M_DESC of the stock record whose M_PLULINKID equals the price row's.
namespace {

// stockImpl is kept as a raw pointer, so the stock record set must outlive every call of the
// returned lookup; the index is shared, so copies of the lookup share one cache.
FieldLookup stockDescriptionLookup(RecordSet& stock) {
    // Kept for the stock rows it was built from; the stock set holds a
    // window of its rows at a time, the current record's among them.
    struct Index {
        // A weak pointer lets the lookup notice a new table without keeping the old one alive.
        std::weak_ptr<const data::Table> table;
        // Keys are the link's text; for a duplicate link, try_emplace keeps the first row.
        std::unordered_map<std::string, uint32_t> rowByLink;
        size_t descColumn = 0;
    };
    auto index = std::make_shared<Index>();
    RecordSet::Impl* stockImpl = &stock.impl();
    return [index, stockImpl](const RecordSet::Impl& prices, uint32_t row) -> data::Value {
        // A closed stock set gives NULL for every price row.
        if (!stockImpl->open)
            return {};
        // A table differing from the one indexed means the stock set now holds another window of
        // rows, so the map is rebuilt from the new table.
        if (index->table.lock() != stockImpl->table) {
            index->table = stockImpl->table;
            index->rowByLink.clear();
            size_t link = stockImpl->fields[stockImpl->fieldIndex("M_PLULINKID")].column;
            index->descColumn = stockImpl->fields[stockImpl->fieldIndex("M_DESC")].column;
            // NULL links are skipped. Keys go through valueAsText, so an integer link 42 on one
            // side matches the text "42" on the other.
            for (uint32_t i = 0; i < stockImpl->table->rowCount(); ++i) {
                const data::Value& key = stockImpl->table->at(i, link);
                if (!data::isNullValue(key))
                    index->rowByLink.try_emplace(data::valueAsText(key), i);
            }
        }
        // The price row's link column is found by name on each call.
        size_t linkColumn = prices.fields[prices.fieldIndex("M_PLULINKID")].column;
        const data::Value& link = prices.table->at(row, linkColumn);
        // A NULL link, or one with no stock row in the current window, gives NULL.
        if (data::isNullValue(link))
            return {};
        auto found = index->rowByLink.find(data::valueAsText(link));
        if (found == index->rowByLink.end())
            return {};
        // The row number is valid only for the table the index was built from, which the check
        // above ensures is the current one.
        return stockImpl->table->at(found->second, index->descColumn);
    };
}

} // namespace

std::vector<FieldDeclaration> stockPriceFields(RecordSet& stock) {
    return {{"M_PLUCODE", FieldType::Text},
            {"Description", FieldType::Text, stockDescriptionLookup(stock)},
            {"M_PRICE", FieldType::Float},
            {"M_PLULINKID", FieldType::Text},
            {"M_LEVEL", FieldType::FixedText},
            {"M_DATEFROM", FieldType::DateTime},
            {"M_DATETO", FieldType::DateTime},
            {"M_DATEACTIVE", FieldType::FixedText},
            {"M_DISCPRICE", FieldType::Float},
            {"M_TIMEFROM", FieldType::DateTime},
            {"M_TIMETO", FieldType::DateTime},
            {"M_TIMEACTIVE", FieldType::FixedText}};
}

} // namespace pondus::data
