// The Bizerba BC-815 PLU file, one comma-separated line per stock item:
//
//   code,desc,price,W
//
// The barcode is not read.
#include "exports/ExportRun.h"
#include "exports/Exports.h"
#include "exports/LineFields.h"

namespace pondus {

void exportBizerbaBc815(SendContext& context) {
    ExportRun run(context);
    run.readWidths();
    writeStockFile(
        run,
        [](const PluRecord& plu) {
            return joined({plu.codeField, plu.descriptionField, plu.priceField, "W"}, comma);
        },
        false);
}

} // namespace pondus
