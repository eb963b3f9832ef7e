/*
 * Turns the current record of a stock set into a PluRecord along one of three source paths. The
 * paths differ in which stock fields hold the code, barcode and description, and in where the
 * price comes from. pathSetsOf picks the sets for a path, and recordOf dispatches to the path's
 * builder, which fills the codes and formatted price and leaves the rest to completePluRecord. The
 * Kelp path has no price or weight set, so its price is empty. The BARCODE_PLUCODE setting is
 * cached and read again only when the settings version changes. Free helpers find a record's code,
 * check the sent texts for control bytes and read the V8 weight fields.
 */
#include "data/RecordPaths.h"

#include "base/Text.h"
#include "data/DataModule.h"
#include "data/RecordSet.h"
#include "settings/IniFile.h"

#include <algorithm>
#include <span>

namespace pondus {

namespace {

// count characters of text from the zero-based position start; "" when the
// text ends before start or count is 0 or less.
std::string midPart(std::string_view text, size_t start, int count) {
    // The start is checked first because substr throws std::out_of_range when the start is past
    // the end.
    if (start >= text.size())
        return {};
    return leftPart(text.substr(start), count);
}

// The stock record's PLU code field on the TILLV10, MARTEN POS V8 and KELP paths.
constexpr std::string_view pluCodeFields[] = {"M_PluCode", "M_Stock_Code", "M_Scan_Code"};

constexpr std::string_view tillv10SentTexts[] = {"M_PluCode", "M_Barcode", "M_Desc"};
constexpr std::string_view v8SentTexts[] = {"M_Stock_Code", "M_Barcode", "M_Desc"};
constexpr std::string_view kelpSentTexts[] = {"M_Scan_Code", "M_Name"};

// The stock fields whose texts a path's records carry to the scale.
std::span<const std::string_view> sentTextsOf(SourcePath path) {
    switch (path) {
    case SourcePath::MartenV8:
        return v8SentTexts;
    case SourcePath::Kelp:
        return kelpSentTexts;
    case SourcePath::Tillv10:
        break;
    }
    // Tillv10, and any value not named in the switch, uses the TILLV10 field list.
    return tillv10SentTexts;
}

bool holdsControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), isControlByte);
}

} // namespace

PathSets pathSetsOf(TdmScale& data, SourcePath path) {
    switch (path) {
    case SourcePath::MartenV8:
        return {data.tblStockV8(), &data.tblStockPriceV8(), &data.qryWeightV8()};
    case SourcePath::Kelp:
        // The Kelp path gets null price and weight sets, so only code that does not dereference
        // them may follow this path.
        return {data.tblStockKelp(), nullptr, nullptr};
    case SourcePath::Tillv10:
        break;
    }
    return {data.tblStock(), &data.tblStockPrice(), &data.qryWeight()};
}

RecordPreparer::RecordPreparer(const IniFile& settings, const RecordTerms& terms)
    : m_settings(settings), m_terms(terms) {}

PluRecord RecordPreparer::recordOf(SourcePath path, const PathSets& sets) {
    switch (path) {
    case SourcePath::MartenV8:
        return v8Record(sets.stock, *sets.price);
    case SourcePath::Kelp:
        return kelpRecord(sets.stock);
    case SourcePath::Tillv10:
        break;
    }
    // For the Tillv10 and MarTEN V8 paths sets.price is dereferenced, which relies on pathSetsOf
    // having supplied a price set.
    return tillv10Record(sets.stock, *sets.price);
}

PluRecord RecordPreparer::tillv10Record(const RecordSet& stock, const RecordSet& price,
                                        bool readsBarcode) {
    std::string pluCode = stock.asText("M_PluCode");
    // When readsBarcode is false the item code is empty, so the barcode field is built from an
    // empty text.
    std::string itemCode = readsBarcode ? itemCodeOf(stock, pluCode) : std::string();
    std::string formattedPrice = formattedPriceOf(price, m_terms.clock, m_terms.scaling);
    return completed(std::move(pluCode), std::move(itemCode), std::move(formattedPrice),
                     stock.asText("M_Desc"));
}

PluRecord RecordPreparer::v8Record(const RecordSet& stock, const RecordSet& price) {
    std::string pluCode = stock.asText("M_Stock_Code");
    std::string itemCode = itemCodeOf(stock, pluCode);
    std::string formattedPrice = "0.00";
    // Price level "P1" reads the price from the stock record itself, ignoring the price set. Any
    // other level uses the price set's current row, and when that set has no row the price stays
    // "0.00". For example, M_P1_S1 of 2.5 with Divide and factor 1 gives "2.50".
    if (m_terms.v8PriceLevel == "P1")
        formattedPrice = formatMoney(scaleToMoney(stock.asFloat("M_P1_S1"), m_terms.scaling));
    else if (!price.eof())
        formattedPrice = formatMoney(scaleToMoney(price.asFloat("M_P_S1"), m_terms.scaling));
    return completed(std::move(pluCode), std::move(itemCode), std::move(formattedPrice),
                     stock.asText("M_Desc"));
}

PluRecord RecordPreparer::kelpRecord(const RecordSet& stock) {
    std::string scanCode = stock.asText("M_Scan_Code");
    // The price is empty, so the price text comes out as zeros filled to the price width.
    PluRecord record = completed(scanCode, scanCode, "", stock.asText("M_Name"));
    int codeWidth = m_terms.widths.code;
    const std::string& flagCode = m_terms.flagCode;
    // The codes as the record holds them, control bytes blanked.
    record.codeField = midPart(record.pluCode, flagCode.size(), codeWidth - int(flagCode.size()));
    record.barcodeField = leftPart(record.pluCode, codeWidth);
    return record;
}

bool RecordPreparer::barcodeIsPluCode() {
    uint64_t version = m_settings.version();
    // The setting is read again only when the settings version changes, so repeated calls stay
    // cheap.
    if (version != m_settingsVersion) {
        m_settingsVersion = version;
        m_barcodeIsPluCode = m_settings.readBool("GENERAL", "BARCODE_PLUCODE", false);
    }
    return m_barcodeIsPluCode;
}

std::string RecordPreparer::itemCodeOf(const RecordSet& stock, const std::string& pluCode) {
    return barcodeIsPluCode() ? pluCode : stock.asText("M_Barcode");
}

PluRecord RecordPreparer::completed(std::string pluCode, std::string itemCode,
                                    std::string formattedPrice,
                                    std::string_view description) const {
    PluRecord record;
    record.pluCode = std::move(pluCode);
    record.itemCode = std::move(itemCode);
    record.formattedPrice = std::move(formattedPrice);
    completePluRecord(record, description, m_terms.widths);
    return record;
}

std::optional<std::string> pluCodeOf(const RecordSet& stock) {
    // The fields are tried in order, and the first one the set has with a non-null value wins. A
    // set with none of them gives nullopt.
    for (std::string_view field : pluCodeFields)
        if (stock.hasField(field) && !stock.isNull(field))
            return stock.asText(field);
    return std::nullopt;
}

bool sentTextsHaveControlBytes(const RecordSet& stock, SourcePath path) {
    std::span<const std::string_view> fields = sentTextsOf(path);
    return std::any_of(fields.begin(), fields.end(), [&](std::string_view field) {
        // A null field is skipped instead of being read as text.
        return !stock.isNull(field) && holdsControlByte(stock.asText(field));
    });
}

bool v8FixedPrice(const RecordSet& weight) {
    // Only the exact text "1" marks a fixed price, and a null mode does not.
    return !weight.isNull("M_SALES_MODE") && weight.asText("M_SALES_MODE") == "1";
}

std::string v8ShelfLife(const RecordSet& weight) {
    // A null shelf life gives "0".
    return weight.isNull("M_SHELF_LIFE") ? "0" : std::to_string(weight.asInteger("M_SHELF_LIFE"));
}

} // namespace pondus
