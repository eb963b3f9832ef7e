// The ScaleLink Pro V3 PLU import file, one comma-separated line per stock
// item, the price once, the PLU number repeated bare:
//
//   code,FIELD1,price,FIELD2,"desc",code,"barcode",FIELD3,SYMBOLdesc"
//
// FIELD1 to FIELD3 and SYMBOL are TARGET_FIELD1 to TARGET_FIELD3 and
// TARGET_SYMBOL (the ESC byte by default).
#include "exports/ExportRun.h"
#include "exports/Exports.h"
#include "exports/LineFields.h"

namespace pondus {

void exportScaleLinkProV3(SendContext& context) {
    ExportRun run(context);
    run.readWidths();
    TargetFields target = readTargetFields(context.settings, run.section());
    writeStockFile(run, [&](const PluRecord& plu) {
        return joined({plu.codeField, target.field1, plu.priceField, target.field2,
                       inQuotes(plu.descriptionField), plu.codeField, inQuotes(plu.barcodeField),
                       target.field3, target.symbol + plu.descriptionField + "\""},
                      comma);
    });
}

} // namespace pondus
