#include "exports/CasCommon.h"
#include "exports/Exports.h"
#include "exports/TargetModels.h"

namespace pondus {

// Reads the TILLV10 record sets whatever the source system.
void exportCasCl5500J(SendContext& context) {
    runCasExport(context, {targetModel(TargetModelId::CasCl5500J), {}}, SourcePath::Tillv10,
                 casTillv10Record);
}

} // namespace pondus
