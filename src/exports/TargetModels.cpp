/*
 * Holds one constant row per scale model and answers lookups by id, by name and by source system.
 * A row gives the model's export routine, which sources it takes, the record path for each source,
 * its default target file, how the window treats the target file field and barcode box, and its
 * link program's files. Rows must stay in TargetModelId order, because targetModel indexes the
 * table directly; a compile-time check enforces this. Plain-file models carry an empty link row.
 */
#include "exports/TargetModels.h"

#include "base/Error.h"
#include "data/SourceSystems.h"
#include "exports/Exports.h"
#include "settings/IniFile.h"

#include <iterator>

namespace pondus {

namespace {

using enum TargetModelId;

// The link row of models without a driver program: every file name in it stays at its default.
constexpr LinkProgram plainFile{};

// The CL5200J differs from the CL5500J in its two extra columns (its export
// file), its default target file and being free to change it in the window.
constexpr TargetModel models[] = {
    {.id = IshidaBc3000,
     .name = "ISHIDA BC-3000",
     .routine = exportIshidaBc3000,
     .sources = TakenSources::Tillv10Only,
     .records = {.kelp = SourcePath::Tillv10, .martenV8 = SourcePath::Tillv10},
     .targetFile = "Data\\Scale\\ScaleLink_Pro_V2.txt",
     .targetFileField = TargetFileField::Editable,
     .barcodeBox = BarcodeBox::AsStored,
     .link = plainFile},
    {.id = BizerbaBc815,
     .name = "BIZERBA BC-815",
     .routine = exportBizerbaBc815,
     .sources = TakenSources::Tillv10Only,
     .records = {.kelp = SourcePath::Tillv10, .martenV8 = SourcePath::Tillv10},
     .targetFile = "Data\\Scale\\BC815.txt",
     .targetFileField = TargetFileField::Editable,
     .barcodeBox = BarcodeBox::AsStored,
     .link = plainFile},
    {.id = ScaleLinkProV3,
     .name = "SCALELINK PRO V3",
     .routine = exportScaleLinkProV3,
     .sources = TakenSources::Tillv10Only,
     .records = {.kelp = SourcePath::Tillv10, .martenV8 = SourcePath::Tillv10},
     .targetFile = "Data\\Scale\\ScaleLink_Pro_V3.txt",
     .targetFileField = TargetFileField::Editable,
     .barcodeBox = BarcodeBox::AsStored,
     .link = plainFile},
    {.id = ScaleLinkProV31I,
     .name = "SCALELINK PRO V31I",
     .routine = exportScaleLinkProV31I,
     .sources = TakenSources::Tillv10Only,
     .records = {.kelp = SourcePath::Tillv10, .martenV8 = SourcePath::Tillv10},
     .targetFile = "Data\\Scale\\ScaleLink_Pro_V31I.txt",
     .targetFileField = TargetFileField::Editable,
     .barcodeBox = BarcodeBox::AsStored,
     .link = plainFile},
    {.id = IshidaAstraXt,
     .name = "ISHIDA ASTRA XT (DIRECT SEND)",
     .routine = exportIshidaAstraXt,
     .sources = TakenSources::Tillv10Only,
     .records = {.kelp = SourcePath::Tillv10, .martenV8 = SourcePath::Tillv10},
     .targetFile = "Log\\Temp\\SendPlu.txt",
     .targetFileField = TargetFileField::Locked,
     .barcodeBox = BarcodeBox::AsStored,
     .link = {.runExe = "IshidaDriver.exe",
              .listFile = "Log\\Temp\\SendPlu2.txt",
              .setupFile = "ScaleSetup.txt",
              .logFile = "Log\\Temp\\IshidaDrvLog.log"}},
    {.id = IshidaBc4000,
     .name = "ISHIDA BC4000 (DIRECT SEND)",
     .routine = exportIshidaBc4000,
     .sources = TakenSources::Every,
     .records = {.kelp = SourcePath::Kelp, .martenV8 = SourcePath::MartenV8},
     .targetFile = "Log\\Temp\\SendPluBC4000.txt",
     .targetFileField = TargetFileField::Locked,
     .barcodeBox = BarcodeBox::AsStored,
     .link = {.runExe = "IshidaDriverSlpV.exe",
              .listFile = "Log\\Temp\\SendPlu2BC4000.txt",
              .setupFile = "ScaleSetupBC4000.txt",
              .logFile = "Log\\Temp\\IshidaDrvLogBC4000.log"}},
    {.id = CasCl5000J,
     .name = "CAS CL5000J",
     .routine = exportCasCl5000J,
     .sources = TakenSources::Every,
     .records = {.kelp = SourcePath::Kelp, .martenV8 = SourcePath::MartenV8},
     .targetFile = "Scale\\CAS\\PLU-Down-CL5000J.txt",
     .targetFileField = TargetFileField::Locked,
     .barcodeBox = BarcodeBox::TickedAndLocked,
     .link = {.runExe = "Scale\\Cas\\CasLink.exe",
              .listFile = "Scale\\Cas\\Plu-Down2-CL5000J.txt"}},
    {.id = CasCl5500J,
     .name = "CAS CL5500J",
     .routine = exportCasCl5500J,
     .sources = TakenSources::Every,
     .records = {.kelp = SourcePath::Tillv10, .martenV8 = SourcePath::Tillv10},
     .targetFile = "Scale\\CL5500\\PLU-Down-CL5000J.txt",
     .targetFileField = TargetFileField::Locked,
     .barcodeBox = BarcodeBox::TickedAndLocked,
     .link = {.runExe = "Scale\\CL5500\\CasLink.exe",
              .listFile = "Scale\\CL5500\\Plu-Down2-CL5000J.txt"}},
    {.id = CasCl5200J,
     .name = "CAS CL5200J",
     .routine = exportCasCl5200J,
     .sources = TakenSources::Every,
     .records = {.kelp = SourcePath::Tillv10, .martenV8 = SourcePath::Tillv10},
     .targetFile = otherTargetFile,
     .targetFileField = TargetFileField::Editable,
     .barcodeBox = BarcodeBox::AsStored,
     .link = {.runExe = "Scale\\CL5500\\CasLink.exe",
              .listFile = "Scale\\CL5500\\Plu-Down2-CL5000J.txt"}},
};

// Checks at compile time that row i carries the id whose value is i, so a row inserted out of
// place fails the build.
constexpr bool rowsInIdOrder() {
    for (size_t index = 0; index < std::size(models); ++index)
        if (size_t(models[index].id) != index)
            return false;
    return true;
}
static_assert(rowsInIdOrder(), "targetModel() finds a row by its id's position");

} // namespace

bool TargetModel::takes(std::string_view source) const {
    // With Every, any source is taken. Otherwise only a source that sourceSystemOf classifies as
    // Tillv10 is taken, so BC-3000 refuses a Kelp source and BC4000 accepts it.
    return sources == TakenSources::Every || sourceSystemOf(source) == SourceSystem::Tillv10;
}

// Kelp and MartenV8 sources get the model's own path, so a Kelp source gives the Kelp path on
// CL5000J but the Tillv10 path on CL5500J.
SourcePath TargetModel::recordPathFor(std::string_view source) const {
    switch (sourceSystemOf(source)) {
    case SourceSystem::Kelp:
        return records.kelp;
    case SourceSystem::MartenV8:
        return records.martenV8;
    // Every other source system reads Tillv10 records, whatever the row says.
    default:
        return SourcePath::Tillv10;
    }
}

// The whole table, in id order.
std::span<const TargetModel> targetModels() {
    return models;
}

// The first row whose name equals name exactly, case included; nullptr when none does.
const TargetModel* findTargetModel(std::string_view name) {
    for (const TargetModel& model : models)
        if (model.name == name)
            return &model;
    return nullptr;
}

std::string unknownModelText(std::string_view name) {
    // Control bytes in the name are escaped, so the message stays readable.
    return "No scale model \"" + escapeControlBytes(name) + "\"";
}

const TargetModel& targetModel(TargetModelId id) {
    // Direct indexing by the id's value; rowsInIdOrder guarantees row i carries id i.
    return models[size_t(id)];
}

LinkLogFile linkLogFile(const IniFile& settings, const TargetModel& model) {
    // The key is read from the section named after the model, not the run's section, and defaults
    // to the link row's log file. The key is returned alongside the name.
    return {settings.readString(model.name, LinkLogKey, model.link.logFile), LinkLogKey};
}

} // namespace pondus
