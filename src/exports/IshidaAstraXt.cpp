// The Ishida Astra XT PLU send file: the header line (TARGET_COLUMN_HEADER_1
// and _2 joined), then one comma-separated line per stock item of 49 columns
// in this fixed order, whatever the header says:
//
//   Plu_No,SalesMode,MarkFlag,DateFlag,...,UnitPrice,...,ItemCode,PosCode,RegCode,Dept,Group,Desc
//
// Plu_No and ItemCode are the code field, UnitPrice the price field, PosCode
// the barcode field; SalesMode, DateFlag and ShelfLife come from the weight
// status over the section's defaults; Desc is its default ("2,") followed by
// the quoted description; every other column is its key in the section.
// Beside it the PLU list file gets one line per item (pluListLine).
#include "data/DataModule.h"
#include "data/RecordSet.h"
#include "exports/DirectSend.h"
#include "exports/ExportRun.h"
#include "exports/Exports.h"
#include "exports/IshidaCommon.h"
#include "exports/LineFields.h"
#include "exports/TargetModels.h"
#include "settings/IniFile.h"

#include <array>
#include <map>
#include <vector>

namespace pondus {

namespace {

constexpr std::string_view astraHeader1 =
    "Plu_No,SalesMode,MarkFlag,DateFlag,TimeFlag,PosSelect,OpenPrice,ExpTimeFlag,ForcedTare,"
    "WrappingMode,WrappingSpeed,Volume,LabellingPos,Rotate,LabelFormat,BarCodeNum,BestBeforeFlag,"
    "PackQuant,Tare,ShelfLife,";

// The columns of a data line, in their fixed order whatever the header says.
constexpr std::array<std::string_view, 49> astraColumns{
    "Plu_No",       "SalesMode",   "MarkFlag",    "DateFlag",     "TimeFlag",       "PosSelect",
    "OpenPrice",    "ExpTimeFlag", "ForcedTare",  "WrappingMode", "WrappingSpeed",  "Volume",
    "LabellingPos", "Rotate",      "LabelFormat", "BarCodeNum",   "BestBeforeFlag", "PackQuant",
    "Tare",         "ShelfLife",   "ExpTime",     "PackTime",     "Posflag",        "Message1",
    "Message7",     "Coupon",      "Nutrition",   "TaxNo",        "Random",         "TrayNo",
    "Logo1",        "Logo2",       "PropTare",    "BestBefore",   "UnitPrice",      "Weight",
    "CostPrice",    "MarkPrice",   "UpperLimit",  "LowerLimit",   "ExMessage2",     "ExMessage3",
    "NutritionID",  "ItemCode",    "PosCode",     "RegCode",      "Dept",           "Group",
    "Desc",
};

bool filledByRoutine(std::string_view column) {
    return column == "Plu_No" || column == "UnitPrice" || column == "ItemCode" ||
           column == "PosCode";
}

// The column defaults of the section, read once per run in column order.
std::map<std::string_view, std::string> readColumnDefaults(const ExportRun& run,
                                                           const IniFile& settings) {
    std::map<std::string_view, std::string> defaults;
    for (std::string_view column : astraColumns)
        if (!filledByRoutine(column))
            defaults[column] =
                settings.readString(run.section(), column, column == "Desc" ? "2," : "");
    return defaults;
}

std::string columnValue(std::string_view column, const PluRecord& record, const ScaleFields& fields,
                        const std::map<std::string_view, std::string>& defaults) {
    if (column == "Plu_No" || column == "ItemCode")
        return record.codeField;
    if (column == "SalesMode")
        return fields.salesMode;
    if (column == "DateFlag")
        return fields.dateFlag;
    if (column == "ShelfLife")
        return fields.shelfLife;
    if (column == "UnitPrice")
        return record.priceField;
    if (column == "PosCode")
        return record.barcodeField;
    if (column == "Desc")
        return defaults.at(column) + inQuotes(record.descriptionField);
    return defaults.at(column);
}

std::string astraLine(const PluRecord& record, const ScaleFields& fields,
                      const std::map<std::string_view, std::string>& defaults) {
    std::vector<std::string> values;
    for (std::string_view column : astraColumns)
        values.push_back(columnValue(column, record, fields, defaults));
    return joined(values, comma);
}

} // namespace

void exportIshidaAstraXt(SendContext& context) {
    ExportRun run(context);
    run.readWidths();
    IshidaSettings settings =
        readIshidaSettings(run, targetModel(TargetModelId::IshidaAstraXt), astraHeader1);
    std::map<std::string_view, std::string> defaults = readColumnDefaults(run, context.settings);
    ScaleFields columnFields{defaults.at("SalesMode"), defaults.at("ShelfLife"),
                             defaults.at("DateFlag")};
    ensureLogTempFolder(context);

    RecordSet& stock = context.data.tblStock();
    RecordSet& price = context.data.tblStockPrice();
    RecordSet& weight = context.data.qryWeight();
    applyChangedSince(context, SourcePath::Tillv10);
    run.walk(stock, &price, {context.targetFile, settings.headerLine(), settings.listFile}, [&] {
        PluRecord record = run.records().tillv10Record(stock, price);
        ScaleFields fields = ishidaScaleFields(weight, columnFields);
        std::string line = astraLine(record, fields, defaults);
        std::string listLine =
            pluListLine(record.codeField, record.descriptionField, record.formattedPrice);
        return ExportRun::RecordLines{std::move(record),
                                      std::move(line),
                                      std::move(listLine),
                                      {fields.salesMode, fields.shelfLife, fields.dateFlag}};
    });
    removeFilter(stock);
    startIshidaDriver(run, settings);
    run.finish();
}

} // namespace pondus
