#pragma once

#include "data/RecordPaths.h"
#include "exports/SendContext.h"

#include <string>
#include <string_view>

// What the direct-send and CAS routines share: the Log\Temp folder, the
// Changed Since filter of a record path and the PLU list file line.
namespace pondus {

class RecordSet;
class TdmScale;

// The folder Log\Temp under the app folder, created with its parents when it is
// missing; fails with "Cannot create " and the folder.
void ensureLogTempFolder(const SendContext& context);

// Sets the Changed Since filter of the path's stock query ("M_UPDATE >= " or
// "M_DATE_UPDATE >= " and the date text), switched on when the box is ticked.
// The KELP path has no filter.
void applyChangedSince(const SendContext& context, SourcePath path);
// Switches the filter off and empties its text; allowed on a closed set.
void removeFilter(RecordSet& set);
// Removes the filters of tblStock and tblStockV8, whatever the path.
void removeChangedSince(TdmScale& data);

// A line of the PLU list file: the code fitted to 14, the description fitted
// to 41, then the formatted price.
std::string pluListLine(std::string_view code, std::string_view description,
                        std::string_view formattedPrice);

} // namespace pondus
