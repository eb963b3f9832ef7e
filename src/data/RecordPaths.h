#pragma once

#include "data/PluRecord.h"

#include <cstdint>
#include <optional>
#include <string>

// The record paths: the store records a send walks (those of TILLV10, of the
// MARTEN POS V8 or of KELP) and how a stock record of each becomes a PLU record.
namespace pondus {

class IniFile;
class RecordSet;
class TdmScale;

enum class SourcePath { Tillv10, MartenV8, Kelp };

// The record sets a path walks; the KELP path has no price and no weight query.
struct PathSets {
    RecordSet& stock;
    RecordSet* price;
    RecordSet* weight;
};
PathSets pathSetsOf(TdmScale& data, SourcePath path);

// What a run prepares its records with, fixed for the whole run.
struct RecordTerms {
    Clock clock;
    Scaling scaling;
    FieldWidths widths;
    std::string flagCode;     // Register.ini [SCALE] FLAG_CODE
    std::string v8PriceLevel; // GENERAL/V8_DEFAULT_PRICE
};

// Prepares the PLU records of one walk from the current records of its sets,
// with the terms as they stand at each record. GENERAL/BARCODE_PLUCODE is read
// again only when the settings file changed, so that a value saved during the
// send still reaches the records that follow.
class RecordPreparer {
public:
    RecordPreparer(const IniFile& settings, const RecordTerms& terms);

    // The record of the path's stock set.
    PluRecord recordOf(SourcePath path, const PathSets& sets);

    // TILLV10: M_PluCode, M_Barcode (or the PLU code when GENERAL/BARCODE_PLUCODE
    // is yes; no item code at all when readsBarcode is false), the effective
    // price of the price query, M_Desc.
    PluRecord tillv10Record(const RecordSet& stock, const RecordSet& price,
                            bool readsBarcode = true);
    // MARTEN POS V8: M_Stock_Code, M_Barcode (or the PLU code), M_Desc, and the
    // price of the V8 price level: M_P1_S1 of the stock record for "P1", else
    // M_P_S1 of the price query's first row ("0.00" without a row).
    PluRecord v8Record(const RecordSet& stock, const RecordSet& price);
    // KELP: M_Scan_Code as PLU code and item code, no price, M_Name. The code
    // field is the code width less the flag code's length, taken after the
    // flag code; the barcode field the first code-width characters.
    PluRecord kelpRecord(const RecordSet& stock);

private:
    bool barcodeIsPluCode();
    std::string itemCodeOf(const RecordSet& stock, const std::string& pluCode);
    PluRecord completed(std::string pluCode, std::string itemCode, std::string formattedPrice,
                        std::string_view description) const;

    const IniFile& m_settings;
    const RecordTerms& m_terms;
    uint64_t m_settingsVersion = 0; // none read yet: every read makes it at least 1
    bool m_barcodeIsPluCode = false;
};

// The PLU code of a stock record of any path, to name the item in an error;
// none when the set has no PLU code field that is not NULL.
std::optional<std::string> pluCodeOf(const RecordSet& stock);

// Whether a text of the stock record that reaches the scale holds a control
// byte, which the record carries as a blank.
bool sentTextsHaveControlBytes(const RecordSet& stock, SourcePath path);

// The scale data of the MARTEN POS V8 weight query's row (Mas_Stock_Scale):
// whether M_SALES_MODE is "1", and M_SHELF_LIFE in decimal (NULL gives "0").
bool v8FixedPrice(const RecordSet& weight);
std::string v8ShelfLife(const RecordSet& weight);

} // namespace pondus
