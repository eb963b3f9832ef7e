/*
 * Reads the settings shared by the two direct-send exports, merges a record's weight status over
 * the column defaults, and starts the driver program. readIshidaSettings falls back to the model's
 * own rows for every key it reads. The names it returns are the ones startIshidaDriver later
 * passes to the driver.
 */
#include "exports/IshidaCommon.h"

#include "base/Text.h"
#include "data/PluRecord.h"
#include "exports/ExportRun.h"
#include "exports/TargetModels.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"

#include <filesystem>
#include <system_error>

namespace pondus {

IshidaSettings readIshidaSettings(ExportRun& run, const TargetModel& model,
                                  std::string_view header1) {
    const IniFile& ini = run.context().settings;
    const std::string& section = run.section();
    const LinkProgram& link = model.link;
    IshidaSettings settings;
    settings.targetFile = ini.readString(section, "TARGET_FILE", model.targetFile);
    settings.listFile = ini.readString(section, "TARGET_FILE_2", link.listFile);
    settings.setupFile = ini.readString(section, "TARGET_SETUP_FILE", link.setupFile);
    // The one name not read from the run's section: linkLogFile reads it from the section named
    // after the model.
    settings.logFile = linkLogFile(ini, model).name;
    settings.runExe = ini.readString(section, "TARGET_RUN_EXE", link.runExe);
    settings.runCmd = ini.readString(section, "TARGET_RUN_CMD", "-u -r -l -fplu -c");
    // headerLine joins header1 and header2 with nothing between them, so header1 must end with a
    // comma, as the BC4000 default does.
    settings.header1 = ini.readString(section, "TARGET_COLUMN_HEADER_1", header1);
    settings.header2 = ini.readString(section, "TARGET_COLUMN_HEADER_2", ishidaHeader2);
    return settings;
}

ScaleFields ishidaScaleFields(const RecordSet& weight, ScaleFields fields) {
    // With no status from weightStatusOf, the defaults come back unchanged. With a status, shelf
    // life and date flag always come from it, but sales mode changes only to "1" for a fixed-price
    // status and otherwise keeps its default.
    if (std::optional<std::string> status = weightStatusOf(weight)) {
        if (isFixedPriceStatus(*status))
            fields.salesMode = "1";
        fields.shelfLife = shelfLifeOfStatus(*status);
        fields.dateFlag = dateFlagOfStatus(*status);
    }
    return fields;
}

void startIshidaDriver(ExportRun& run, const IshidaSettings& settings) {
    SendContext& context = run.context();
    if (context.settings.readBool(run.section(), "DELETE_LOG_FILE", false)) {
        // Only a file: a folder of that name is left alone, as the file deletion
        // of the shops' system leaves it.
        std::filesystem::path log = resolveName(settings.logFile);
        // The error_code overloads throw nothing: a missing log makes is_directory false and
        // remove a no-op.
        std::error_code ignored;
        if (!std::filesystem::is_directory(log, ignored))
            std::filesystem::remove(log, ignored);
    }
    // With the default switches, this gives five switch words, then the send, setup and log file
    // names.
    std::string parameters = settings.runCmd + " " + settings.targetFile + " " +
                             settings.setupFile + " " + settings.logFile;
    context.starter.start(programName(context, settings.runExe), splitWords(parameters));
}

} // namespace pondus
