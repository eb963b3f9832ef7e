#include "exports/TargetModels.h"

#include "exports/Exports.h"

#include <iterator>

namespace pondus {

namespace {

using enum TargetModelId;

constexpr LinkProgram plainFile{};

// The CL5200J differs from the CL5500J in its two extra columns (its export
// file), its default target file and being free to change it in the window.
constexpr TargetModel models[] = {
    {IshidaBc3000, "ISHIDA BC-3000", exportIshidaBc3000, true, "Data\\Scale\\ScaleLink_Pro_V2.txt",
     false, false, plainFile},
    {BizerbaBc815, "BIZERBA BC-815", exportBizerbaBc815, true, "Data\\Scale\\BC815.txt", false,
     false, plainFile},
    {ScaleLinkProV3, "SCALELINK PRO V3", exportScaleLinkProV3, true,
     "Data\\Scale\\ScaleLink_Pro_V3.txt", false, false, plainFile},
    {ScaleLinkProV31I, "SCALELINK PRO V31I", exportScaleLinkProV31I, true,
     "Data\\Scale\\ScaleLink_Pro_V31I.txt", false, false, plainFile},
    {IshidaAstraXt,
     "ISHIDA ASTRA XT (DIRECT SEND)",
     exportIshidaAstraXt,
     true,
     "Log\\Temp\\SendPlu.txt",
     true,
     false,
     {"IshidaDriver.exe", "Log\\Temp\\SendPlu2.txt", "ScaleSetup.txt",
      "Log\\Temp\\IshidaDrvLog.log"}},
    {IshidaBc4000,
     "ISHIDA BC4000 (DIRECT SEND)",
     exportIshidaBc4000,
     false,
     "Log\\Temp\\SendPluBC4000.txt",
     true,
     false,
     {"IshidaDriverSlpV.exe", "Log\\Temp\\SendPlu2BC4000.txt", "ScaleSetupBC4000.txt",
      "Log\\Temp\\IshidaDrvLogBC4000.log"}},
    {CasCl5000J,
     "CAS CL5000J",
     exportCasCl5000J,
     false,
     "Scale\\CAS\\PLU-Down-CL5000J.txt",
     true,
     true,
     {"Scale\\Cas\\CasLink.exe", "Scale\\Cas\\Plu-Down2-CL5000J.txt", "", ""}},
    {CasCl5500J,
     "CAS CL5500J",
     exportCasCl5500J,
     false,
     "Scale\\CL5500\\PLU-Down-CL5000J.txt",
     true,
     true,
     {"Scale\\CL5500\\CasLink.exe", "Scale\\CL5500\\Plu-Down2-CL5000J.txt", "", ""}},
    {CasCl5200J,
     "CAS CL5200J",
     exportCasCl5200J,
     false,
     otherTargetFile,
     false,
     false,
     {"Scale\\CL5500\\CasLink.exe", "Scale\\CL5500\\Plu-Down2-CL5000J.txt", "", ""}},
};

constexpr bool rowsInIdOrder() {
    for (size_t index = 0; index < std::size(models); ++index)
        if (size_t(models[index].id) != index)
            return false;
    return true;
}
static_assert(rowsInIdOrder(), "targetModel() finds a row by its id's position");

} // namespace

std::span<const TargetModel> targetModels() {
    return models;
}

const TargetModel* findTargetModel(std::string_view name) {
    for (const TargetModel& model : models)
        if (model.name == name)
            return &model;
    return nullptr;
}

const TargetModel& targetModel(TargetModelId id) {
    return models[size_t(id)];
}

} // namespace pondus
