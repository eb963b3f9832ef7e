// The CAS CL5000J PLU download file, one TAB-separated line per stock item,
// the line the CL5500J and CL5200J write as well:
//
//   Dept|Plu_No|SalesMode|Desc|UnitPrice|ItemCode|PackDate|ShelfLife|FixedPrice
//
// where | stands for one TAB.
//
// Dept, PackDate and FixedPrice are the section's keys; Plu_No and ItemCode
// the last five characters of the code and barcode fields; SalesMode and
// ShelfLife come from the record's path over the section's defaults; Desc and
// UnitPrice are the description and price fields. Beside it the PLU list file
// gets one line per item (pluListLine). Three record paths: KELP, MARTEN POS
// V8, and TILLV10 for every other source system.
#include "data/RecordPaths.h"
#include "data/RecordSet.h"
#include "exports/CasCommon.h"
#include "exports/ExportRun.h"
#include "exports/Exports.h"
#include "exports/LineFields.h"
#include "exports/TargetModels.h"

namespace pondus {

namespace {

// MARTEN POS V8: sales mode "2" when M_SALES_MODE is "1", shelf life from
// M_SHELF_LIFE, both only when the item has a Mas_Stock_Scale row.
CasRecord v8Record(ExportRun& run, const PathSets& sets, const CasSettings& settings) {
    CasRecord record{run.records().v8Record(sets.stock, *sets.price), "", settings.salesMode, "",
                     settings.shelfLife};
    if (!sets.weight->isEmpty()) {
        if (v8FixedPrice(*sets.weight))
            record.salesMode = "2";
        record.shelfLife = v8ShelfLife(*sets.weight);
    }
    cutCasCodes(record);
    return record;
}

// KELP: the stock record carries the scale data; the codes lose the flag code.
CasRecord kelpRecord(ExportRun& run, const PathSets& sets, const CasSettings& settings) {
    const RecordSet& stock = sets.stock;
    CasRecord record{run.records().kelpRecord(stock), "", settings.salesMode, "",
                     std::to_string(stock.asInteger("M_Scale_Shelf_Life"))};
    if (!stock.isNull("M_Scale_Sales_Mode") && stock.asText("M_Scale_Sales_Mode") == "1")
        record.salesMode = "2";
    cutCasCodes(record);
    return record;
}

} // namespace

CasRecordOf casRecordOf(SourcePath path) {
    switch (path) {
    case SourcePath::MartenV8:
        return v8Record;
    case SourcePath::Kelp:
        return kelpRecord;
    case SourcePath::Tillv10:
        break;
    }
    return casTillv10Record;
}

std::string casLine(const CasSettings& settings, const CasRecord& record,
                    const std::vector<std::string>& generalValues) {
    std::vector<std::string> columns{
        settings.dept,         record.pluNo,    record.salesMode,  record.plu.descriptionField,
        record.plu.priceField, record.itemCode, settings.packDate, record.shelfLife,
        settings.fixedPrice};
    columns.insert(columns.end(), generalValues.begin(), generalValues.end());
    return joined(columns, tab);
}

void exportCasCl5000J(SendContext& context) {
    runCasExport(context, {targetModel(TargetModelId::CasCl5000J), {}});
}

} // namespace pondus
