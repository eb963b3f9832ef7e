// The CAS CL5500J PLU download file: the CL5000J line (CasCl5000J.cpp) from
// the TILLV10 record sets whatever the source system (its row in the model
// table says so), with the CL5500 folder's defaults:
//
//   Dept|Plu_No|SalesMode|Desc|UnitPrice|ItemCode|PackDate|ShelfLife|FixedPrice
//
// where | stands for one TAB.
#include "exports/CasCommon.h"
#include "exports/Exports.h"
#include "exports/TargetModels.h"

namespace pondus {

void exportCasCl5500J(SendContext& context) {
    runCasExport(context, {targetModel(TargetModelId::CasCl5500J), {}});
}

} // namespace pondus
