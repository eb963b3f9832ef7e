/*
 * Runs the export shared by the three CAS models. It reads the section's keys after the field
 * widths and then picks the record builder for the record path named by the model's row. It walks
 * the stock records, writing one download line and one PLU list line for each. The Changed Since
 * filter is applied just before the walk and removed just after it, and the link program is
 * started before the run finishes.
 */
#include "exports/CasCommon.h"

#include "base/Text.h"
#include "data/DataModule.h"
#include "data/RecordSet.h"
#include "exports/DirectSend.h"
#include "exports/ExportRun.h"
#include "exports/TargetModels.h"
#include "settings/IniFile.h"

namespace pondus {

namespace {

// TARGET_FILE_2 and TARGET_RUN_EXE fall back to the model's link defaults; every other key falls
// back to an empty text.
CasSettings readCasSettings(ExportRun& run, const CasModel& model) {
    const IniFile& ini = run.context().settings;
    const std::string& section = run.section();
    CasSettings settings;
    settings.listFile = ini.readString(section, "TARGET_FILE_2", model.model.link.listFile);
    settings.runExe = ini.readString(section, "TARGET_RUN_EXE", model.model.link.runExe);
    settings.dept = ini.readString(section, "Dept", "");
    settings.salesMode = ini.readString(section, "SalesMode", "");
    settings.packDate = ini.readString(section, "PackDate", "");
    settings.shelfLife = ini.readString(section, "ShelfLife", "");
    settings.fixedPrice = ini.readString(section, "FixedPrice", "");
    return settings;
}

} // namespace

void cutCasCodes(CasRecord& record) {
    record.pluNo = rightPart(record.plu.codeField, 5);
    record.itemCode = rightPart(record.plu.barcodeField, 5);
}

// The section's sales mode and shelf life stay in place unless the weight set yields a status.
CasRecord casTillv10Record(ExportRun& run, const PathSets& sets, const CasSettings& settings) {
    CasRecord record{run.records().tillv10Record(sets.stock, *sets.price), "", settings.salesMode,
                     "", settings.shelfLife};
    if (std::optional<std::string> status = weightStatusOf(*sets.weight)) {
        if (isFixedPriceStatus(*status))
            record.salesMode = "1";
        record.shelfLife = shelfLifeOfStatus(*status);
    }
    cutCasCodes(record);
    return record;
}

void runCasExport(SendContext& context, const CasModel& model) {
    ExportRun run(context);
    run.readWidths();
    CasSettings settings = readCasSettings(run, model);
    std::vector<std::string> generalValues;
    // The GENERAL values are read once, in the order of generalColumns, and end every line alike.
    for (std::string_view key : model.generalColumns)
        generalValues.push_back(context.settings.readString("GENERAL", key, ""));
    ensureLogTempFolder(context);

    // The path comes from the model's row rather than the source system directly, so one model can
    // use TILLV10 records for any source.
    SourcePath path = model.model.recordPathFor(context.source);
    CasRecordOf recordOf = casRecordOf(path);
    PathSets sets = pathSetsOf(context.data, path);
    // Placed just before the walk and removed just after it, so the filter covers only this walk's
    // queries.
    applyChangedSince(context, path);
    // Download lines go to the target file and list lines to the section's list file; the middle
    // file is not written.
    run.walk(sets.stock, sets.price, {context.targetFile, std::nullopt, settings.listFile}, [&] {
        CasRecord record = recordOf(run, sets, settings);
        std::string line = casLine(settings, record, generalValues);
        std::string listLine =
            pluListLine(record.pluNo, record.plu.descriptionField, record.plu.formattedPrice);
        return ExportRun::RecordLines{std::move(record.plu),
                                      std::move(line),
                                      std::move(listLine),
                                      {record.salesMode, record.shelfLife, {}}};
    });
    removeChangedSince(context.data);
    // The link program is started with no parameters after the filter is removed and before the
    // run is finished.
    context.starter.start(programName(context, settings.runExe), {});
    run.finish();
}

} // namespace pondus
