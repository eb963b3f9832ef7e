#include "exports/TargetModels.h"

#include "exports/DirectSend.h"
#include "exports/Exports.h"

#include <iterator>

namespace pondus {

namespace {

using enum TargetModelId;

constexpr LinkProgram plainFile{};

// The CL5200J differs from the CL5500J in its two extra columns (its export
// file), its default target file and being free to change it in the window.
constexpr TargetModel models[] = {
    {.id = IshidaBc3000,
     .name = "ISHIDA BC-3000",
     .routine = exportIshidaBc3000,
     .tillv10Only = true,
     .records = ModelRecords::Tillv10,
     .targetFile = "Data\\Scale\\ScaleLink_Pro_V2.txt",
     .fixedFile = false,
     .forcesBarcodePlu = false,
     .link = plainFile},
    {.id = BizerbaBc815,
     .name = "BIZERBA BC-815",
     .routine = exportBizerbaBc815,
     .tillv10Only = true,
     .records = ModelRecords::Tillv10,
     .targetFile = "Data\\Scale\\BC815.txt",
     .fixedFile = false,
     .forcesBarcodePlu = false,
     .link = plainFile},
    {.id = ScaleLinkProV3,
     .name = "SCALELINK PRO V3",
     .routine = exportScaleLinkProV3,
     .tillv10Only = true,
     .records = ModelRecords::Tillv10,
     .targetFile = "Data\\Scale\\ScaleLink_Pro_V3.txt",
     .fixedFile = false,
     .forcesBarcodePlu = false,
     .link = plainFile},
    {.id = ScaleLinkProV31I,
     .name = "SCALELINK PRO V31I",
     .routine = exportScaleLinkProV31I,
     .tillv10Only = true,
     .records = ModelRecords::Tillv10,
     .targetFile = "Data\\Scale\\ScaleLink_Pro_V31I.txt",
     .fixedFile = false,
     .forcesBarcodePlu = false,
     .link = plainFile},
    {.id = IshidaAstraXt,
     .name = "ISHIDA ASTRA XT (DIRECT SEND)",
     .routine = exportIshidaAstraXt,
     .tillv10Only = true,
     .records = ModelRecords::Tillv10,
     .targetFile = "Log\\Temp\\SendPlu.txt",
     .fixedFile = true,
     .forcesBarcodePlu = false,
     .link = {"IshidaDriver.exe", "Log\\Temp\\SendPlu2.txt", "ScaleSetup.txt",
              "Log\\Temp\\IshidaDrvLog.log"}},
    {.id = IshidaBc4000,
     .name = "ISHIDA BC4000 (DIRECT SEND)",
     .routine = exportIshidaBc4000,
     .tillv10Only = false,
     .records = ModelRecords::OfTheSource,
     .targetFile = "Log\\Temp\\SendPluBC4000.txt",
     .fixedFile = true,
     .forcesBarcodePlu = false,
     .link = {"IshidaDriverSlpV.exe", "Log\\Temp\\SendPlu2BC4000.txt", "ScaleSetupBC4000.txt",
              "Log\\Temp\\IshidaDrvLogBC4000.log"}},
    {.id = CasCl5000J,
     .name = "CAS CL5000J",
     .routine = exportCasCl5000J,
     .tillv10Only = false,
     .records = ModelRecords::OfTheSource,
     .targetFile = "Scale\\CAS\\PLU-Down-CL5000J.txt",
     .fixedFile = true,
     .forcesBarcodePlu = true,
     .link = {"Scale\\Cas\\CasLink.exe", "Scale\\Cas\\Plu-Down2-CL5000J.txt", "", ""}},
    {.id = CasCl5500J,
     .name = "CAS CL5500J",
     .routine = exportCasCl5500J,
     .tillv10Only = false,
     .records = ModelRecords::Tillv10,
     .targetFile = "Scale\\CL5500\\PLU-Down-CL5000J.txt",
     .fixedFile = true,
     .forcesBarcodePlu = true,
     .link = {"Scale\\CL5500\\CasLink.exe", "Scale\\CL5500\\Plu-Down2-CL5000J.txt", "", ""}},
    {.id = CasCl5200J,
     .name = "CAS CL5200J",
     .routine = exportCasCl5200J,
     .tillv10Only = false,
     .records = ModelRecords::Tillv10,
     .targetFile = otherTargetFile,
     .fixedFile = false,
     .forcesBarcodePlu = false,
     .link = {"Scale\\CL5500\\CasLink.exe", "Scale\\CL5500\\Plu-Down2-CL5000J.txt", "", ""}},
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

SourcePath recordPathOf(const TargetModel& model, std::string_view source) {
    return model.records == ModelRecords::Tillv10 ? SourcePath::Tillv10 : sourcePathOf(source);
}

} // namespace pondus
