/*
 * Helpers shared by the send routines. They create the Log\Temp folder under the app folder, set
 * or clear the changed-since filter on the stock record sets, and build one fixed-column line of
 * the PLU list file.
 */
#include "exports/DirectSend.h"

#include "base/Error.h"
#include "base/Text.h"
#include "data/DataModule.h"
#include "data/RecordSet.h"
#include "platform/Paths.h"

namespace pondus {

void ensureLogTempFolder(const SendContext& context) {
    // The folder is created only when it is missing; a failed creation throws an Error instead of
    // letting a later file write fail.
    std::string folder = joinName(context.appFolder, "Log\\Temp");
    if (!folderExists(folder) && !createFolders(folder))
        throw Error("Cannot create " + folder);
}

void applyChangedSince(const SendContext& context, SourcePath path) {
    if (path == SourcePath::Kelp)
        return;
    // The MartenV8 path filters tblStockV8 on M_DATE_UPDATE, and every other path filters tblStock
    // on M_UPDATE. The text is always set but takes effect only when changedSince is true.
    RecordSet& stock =
        path == SourcePath::MartenV8 ? context.data.tblStockV8() : context.data.tblStock();
    std::string field = path == SourcePath::MartenV8 ? "M_DATE_UPDATE >= " : "M_UPDATE >= ";
    stock.setFilterText(field + context.changedSinceText);
    stock.setFiltered(context.changedSince);
}

void removeFilter(RecordSet& set) {
    set.setFiltered(false);
    set.setFilterText("");
}

void removeChangedSince(TdmScale& data) {
    removeFilter(data.tblStock());
    removeFilter(data.tblStockV8());
}

std::string pluListLine(std::string_view code, std::string_view description,
                        std::string_view formattedPrice) {
    return FitToWidth(code, 14, ' ') + FitToWidth(description, 41, ' ') +
           std::string(formattedPrice);
}

} // namespace pondus
