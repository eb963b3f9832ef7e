// The Ishida BC-3000 PLU file, one comma-separated line per stock item:
//
//   code,FIELD1,price,price,FIELD2,"desc","0code","barcode","FIELD3",SYMBOLdesc"
//
// FIELD1 to FIELD3 and SYMBOL are TARGET_FIELD1 to TARGET_FIELD3 and
// TARGET_SYMBOL (the ESC byte by default). The last field opens with the
// symbol, not with a quote.
#include "exports/ExportRun.h"
#include "exports/Exports.h"
#include "exports/LineFields.h"

namespace pondus {

void exportIshidaBc3000(SendContext& context) {
    ExportRun run(context);
    run.readWidths();
    TargetFields target = readTargetFields(context.settings, run.section());
    writeStockFile(run, [&](const PluRecord& plu) {
        return joined({plu.codeField, target.field1, plu.priceField, plu.priceField, target.field2,
                       inQuotes(plu.descriptionField), inQuotes("0" + plu.codeField),
                       inQuotes(plu.barcodeField), inQuotes(target.field3),
                       target.symbol + plu.descriptionField + "\""},
                      comma);
    });
}

} // namespace pondus
