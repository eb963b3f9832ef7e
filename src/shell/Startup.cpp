/*
 * Start-up helpers: finding the app folder from PONDUS_APP_DIR or the program's folder, creating
 * the language folder, choosing the settings file, reading the values of Setup.ini and
 * Register.ini, and filling in default source and target file names. The two startup file
 * functions may write to the settings before they read back, so what they return is what the
 * settings now hold. defaultTargetFile by name looks up the target model and hands it to the
 * overload that builds the path.
 */
#include "shell/Startup.h"

#include "base/Error.h"
#include "base/Text.h"
#include "exports/TargetModels.h"
#include "platform/Paths.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <filesystem>

namespace pondus {

namespace fs = std::filesystem;

std::string normaliseAppFolder(std::string_view folder) {
    std::error_code error;
    std::string text = nameText(fs::absolute(pathOfName(folder), error).lexically_normal());
    while (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

std::string appFolderFromEnvironment() {
    const char* configured = std::getenv("PONDUS_APP_DIR");
    // A variable that is set but empty counts as unset.
    return normaliseAppFolder(configured && *configured ? configured : programFolder());
}

void ensureLanguageFolder(const std::string& appFolder) {
    std::string folder = joinName(appFolder, LanguageFolder);
    if (!createFolders(folder))
        throw Error("Cannot create " + folder);
}

IniFile openSettingsFile(const std::string& appFolder) {
    std::string preferred = joinName(appFolder, "ScaleB.ini");
    if (fileExists(preferred))
        return IniFile(resolveName(preferred));
    return IniFile(resolveName(joinName(appFolder, "Scale.ini")));
}

RegisterValues readRegisterValues(const std::string& appFolder) {
    IniFile setup(resolveName(joinName(appFolder, "Setup.ini")));
    IniFile registry(resolveName(joinName(appFolder, "Register.ini")));
    RegisterValues values;
    // A missing key gives theme 0 and empty store and flag codes.
    values.themeIndex = setup.readInteger("File", "Theme_Skin", 0);
    values.storeCode = registry.readString("STORE", "DEFAULT_STORE", "");
    values.flagCode = registry.readString("SCALE", "FLAG_CODE", "");
    return values;
}

std::string defaultTargetFile(std::string_view target, const std::string& appFolder) {
    return defaultTargetFile(findTargetModel(target), appFolder);
}

std::string defaultTargetFile(const TargetModel* model, const std::string& appFolder) {
    // The name is joined with a backslash, not with joinName; a target no model knows gets
    // otherTargetFile.
    return appFolder + "\\" + std::string(model ? model->targetFile : otherTargetFile);
}

std::string startupSourceFile(IniFile& settings, const std::string& source,
                              const std::string& appFolder) {
    // Without a source system there is no section to store into: a first start
    // without settings leaves the settings file to the first SEND or Options OK.
    if (!source.empty() && settings.readString(source, "SOURCE_FILE", "").empty())
        settings.writeString(source, "SOURCE_FILE", appFolder + "\\Data\\Scale\\Scale.txt");
    // Reading back after the write returns the stored value, or the existing one when nothing was
    // written.
    return settings.readString(source, "SOURCE_FILE", "");
}

std::string startupTargetFile(IniFile& settings, const std::string& target,
                              const std::string& appFolder) {
    // A target of blanks only shows the app folder and stores nothing.
    if (trimBlanks(target).empty())
        return appFolder;
    if (settings.readString(target, "TARGET_FILE", "").empty())
        settings.writeString(target, "TARGET_FILE", defaultTargetFile(target, appFolder));
    return settings.readString(target, "TARGET_FILE", "");
}

} // namespace pondus
