// The CAS CL5200J PLU download file: the CL5000J line (CasCl5000J.cpp) from
// the TILLV10 record sets whatever the source system (its row in the model
// table says so), then GENERAL/FixedVal1 and GENERAL/FixedVal2:
//
//   Dept|Plu_No|SalesMode|Desc|UnitPrice|ItemCode|PackDate|ShelfLife|FixedPrice|FixedVal1|FixedVal2
//
// where | stands for one TAB.
#include "exports/CasCommon.h"
#include "exports/Exports.h"
#include "exports/TargetModels.h"

namespace pondus {

void exportCasCl5200J(SendContext& context) {
    runCasExport(context, {targetModel(TargetModelId::CasCl5200J), {"FixedVal1", "FixedVal2"}});
}

} // namespace pondus
