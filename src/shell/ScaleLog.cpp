/*
 * Works out and reads the two files the View Log viewer shows for a target model: its link log and
 * its sent-data file, each joined to the app folder. scaleLogNames takes both from the model's row
 * or its settings section. scaleLogFileLines and scaleLogNotFoundText describe them, and
 * collectScaleLog reads them through readTextLines.
 */
#include "shell/ScaleLog.h"

#include "base/Error.h"
#include "base/Text.h"
#include "exports/TargetModels.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"

#include <fstream>
#include <iterator>

namespace pondus {

namespace {

void appendLines(std::vector<std::string>& lines, const std::string& name) {
    std::vector<std::string> read = readTextLines(name);
    lines.insert(lines.end(), read.begin(), read.end());
}

// The sent-data file of a model without a list file of its own.
constexpr std::string_view OtherSentDataFile = "Log\\Temp\\SendPlu2.txt";

std::string noLogFileText(const std::string& target) {
    return "No log file is set for " + target + ": " + std::string(LinkLogKey) +
           " in its section [" + target + "] sets one";
}

} // namespace

ScaleLogNames scaleLogNames(const IniFile& settings, const std::string& target,
                            const std::string& appFolder) {
    const TargetModel* model = findTargetModel(target);
    // A known model's log comes from linkLogFile; a target with no model row reads its section's
    // key directly.
    std::string log =
        model ? linkLogFile(settings, *model).name : settings.readString(target, LinkLogKey, "");
    std::string_view sentData =
        model && !model->link.listFile.empty() ? model->link.listFile : OtherSentDataFile;
    // An empty log stays empty rather than becoming the app folder alone; the other functions take
    // an empty name as none set. TARGET_FILE_2 in the section overrides the default sent-data
    // name.
    return {target, log.empty() ? std::string() : joinName(appFolder, log),
            joinName(appFolder, settings.readString(target, "TARGET_FILE_2", sentData))};
}

std::vector<std::string> scaleLogFileLines(const ScaleLogNames& names) {
    std::string log = names.logFile.empty()       ? noLogFileText(names.target)
                      : fileExists(names.logFile) ? "Log file: " + names.logFile
                                                  : "Log file: " + names.logFile + " (not there)";
    return {log, "Sent data: " + names.sentDataFile};
}

std::optional<std::vector<std::string>> collectScaleLog(const ScaleLogNames& names) {
    std::vector<std::string> lines;
    if (!names.logFile.empty() && fileExists(names.logFile)) {
        // The sent-data file comes first even though only the log decided.
        appendLines(lines, names.sentDataFile);
        // The empty line separates the sent-data lines from the log lines in the viewer.
        lines.emplace_back();
        appendLines(lines, names.logFile);
        return lines;
    }
    // Without a log the sent-data file alone is shown, still followed by one empty line.
    if (fileExists(names.sentDataFile)) {
        appendLines(lines, names.sentDataFile);
        lines.emplace_back();
        return lines;
    }
    return std::nullopt;
}

std::string scaleLogNotFoundText(const ScaleLogNames& names) {
    return "Scale Log Not Found !\r\n" +
           (names.logFile.empty() ? noLogFileText(names.target) : "[" + names.logFile + "]");
}

std::vector<std::string> readTextLines(const std::string& name) {
    // Checked first so that a missing file gets its own message; an existing file that will not
    // open counts as access denied.
    if (!fileExists(name))
        throw Error("File not found: " + name);
    std::ifstream file(resolveName(name), std::ios::binary);
    if (!file.is_open())
        throw Error("File access denied");
    std::string text(std::istreambuf_iterator<char>(file), {});
    // bad() rather than fail(): reaching the end of the file sets eofbit, and only a read error
    // fails here.
    if (file.bad())
        throw Error("File access denied");
    return splitTextLines(text);
}

} // namespace pondus
