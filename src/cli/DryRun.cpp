#include "cli/DryRun.h"

#include "base/Error.h"
#include "base/Text.h"
#include "cli/Cli.h"
#include "cli/CommandOptions.h"
#include "cli/TerminalFrontend.h"
#include "platform/FolderLock.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "settings/IniFile.h"
#include "shell/History.h"
#include "shell/Leftovers.h"
#include "shell/SendWorkflow.h"
#include "shell/Startup.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>

namespace fs = std::filesystem;

namespace pondus::cli {

namespace {

// The files of the app folder that a send reads besides the store database.
constexpr const char* SettingsFiles[] = {"ScaleB.ini", "Scale.ini", "Setup.ini", "Register.ini",
                                         "Alias.ini"};

// A name that leaves its folder alone: a server attach string (host:path), a
// drive-letter path or a rooted one.
bool isRelativeName(std::string_view name) {
    return !name.empty() && name[0] != '/' && name[0] != '\\' &&
           name.find(':') == std::string_view::npos;
}

// The last part of a name from a file field or the settings.
std::string lastPart(std::string_view name) {
    size_t separator = name.find_last_of("\\/");
    return std::string(separator == std::string_view::npos ? name : name.substr(separator + 1));
}

// A fresh folder in the system's temporary folder holding copies of the app
// folder's settings, with the store databases named by absolute paths, made
// the current folder; removed, and the app folder current again, when it goes.
class ScratchAppFolder {
public:
    explicit ScratchAppFolder(const std::string& appFolder) : m_appFolder(appFolder) {
        std::random_device random;
        do
            m_path = fs::temp_directory_path() / (DryRunFolderPrefix + std::to_string(random()));
        while (!fs::create_directory(m_path) || !holdFolder());
        try {
            copySettings();
            if (!changeCurrentFolder(path()))
                throw Error("Cannot open the folder " + path());
        } catch (...) {
            m_lock.reset();
            fs::remove_all(m_path);
            throw;
        }
    }
    ~ScratchAppFolder() {
        changeCurrentFolder(m_appFolder.empty() ? "/" : m_appFolder);
        // Released first: Windows removes no open file.
        m_lock.reset();
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    ScratchAppFolder(const ScratchAppFolder&) = delete;
    ScratchAppFolder& operator=(const ScratchAppFolder&) = delete;

    std::string path() const { return nameText(m_path); }

    // The target file field and the target model's other files, when they name
    // a place outside: by their last part inside the scratch folder. Relative
    // names stay, and find the app folder's folders mirrored there.
    void redirectFiles(SendRequest& request, IniFile& settings) const {
        if (!request.targetFile.empty() && !isRelativeName(request.targetFile))
            request.targetFile = nameText(m_path / pathOfName(lastPart(request.targetFile)));
        for (const char* key : {"TARGET_FILE_2", "TARGET_LOG_FILE"}) {
            std::string name = settings.readString(request.target, key, "");
            if (!name.empty() && !isRelativeName(name))
                settings.writeString(request.target, key, lastPart(name));
        }
    }

private:
    // A send removes the folders of dry runs whose lock is free; one that did
    // so between our making the folder and locking it leaves us a lock file
    // that has no name any more.
    bool holdFolder() {
        m_lock = FolderLock::acquire(m_path, 0);
        if (m_lock && fs::exists(m_path / FolderLock::FileName))
            return true;
        m_lock.reset();
        return false;
    }

    void copySettings() {
        mirrorFolders();
        for (const char* name : SettingsFiles) {
            fs::path original = resolveName(joinName(m_appFolder, name));
            if (fs::is_regular_file(original))
                fs::copy_file(original, m_path / name);
        }
        pinDatabases();
    }

    // The folders of the app folder, without their files, so that a send that
    // finds or misses a folder there does the same here.
    void mirrorFolders() {
        fs::path app = resolveName(m_appFolder);
        for (auto entry = fs::recursive_directory_iterator(app); entry != fs::end(entry); ++entry) {
            if (!entry->is_directory() || entry->is_symlink())
                continue;
            if (fs::equivalent(entry->path(), m_path)) {
                entry.disable_recursion_pending();
                continue;
            }
            fs::create_directories(m_path / fs::relative(entry->path(), app));
        }
    }

    // Relative DATABASE names resolve against the app folder, not the scratch one.
    void pinDatabases() {
        if (!fs::exists(m_path / "Alias.ini"))
            return;
        IniFile aliases(m_path / "Alias.ini");
        for (const std::string& alias : aliases.sectionNames()) {
            std::string database = aliases.readString(alias, "DATABASE", "");
            if (isRelativeName(database))
                aliases.writeString(alias, "DATABASE",
                                    nameText(resolveName(joinName(m_appFolder, database))));
        }
    }

    std::string m_appFolder;
    fs::path m_path;
    std::unique_ptr<FolderLock> m_lock;
};

// The dry run's window: its boxes go to the terminal, except the completion
// message, which the preview stands for.
class PreviewFrontend : public RunRecorder {
public:
    PreviewFrontend(Frontend& frontend, ProgramStarter& starter)
        : RunRecorder(frontend, &starter) {}
    void showMessage(std::string_view) override {}
};

// Starts nothing, shows nothing.
class NoLaunch : public ProgramStarter {
public:
    void start(const std::string&, const std::vector<std::string>&) override {}
    bool launches() const override { return false; }
};

nlohmann::ordered_json itemsJson(const std::vector<SentRecord>& records) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const SentRecord& record : records)
        items.push_back({{"plu", withoutTrailingBlanks(record.pluCode)},
                         {"description", withoutTrailingBlanks(record.description)},
                         {"price", withoutTrailingBlanks(record.priceText)}});
    return items;
}

void printJson(std::ostream& out, const std::string& target, const std::optional<LastSend>& last,
               size_t records, const SendPreview& preview) {
    nlohmann::ordered_json changed = nlohmann::ordered_json::array();
    for (const FieldChange& change : preview.changed)
        changed.push_back({{"plu", change.plu},
                           {"field", change.field},
                           {"old", change.oldValue},
                           {"new", change.newValue}});
    nlohmann::ordered_json result = {
        {"target", target},
        {"baseline", last ? nlohmann::ordered_json(last->started) : nullptr},
        {"records", records},
        {"added", itemsJson(preview.added)},
        {"removed", itemsJson(preview.removed)},
        {"changed", changed},
    };
    out << result.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

void printItem(std::ostream& out, const char* what, const SentRecord& record) {
    out << what << withoutTrailingBlanks(record.pluCode) << " "
        << withoutTrailingBlanks(record.description) << " "
        << withoutTrailingBlanks(record.priceText) << "\n";
}

void printText(std::ostream& out, const std::string& target, const std::optional<LastSend>& last,
               size_t records, const SendPreview& preview) {
    out << "Dry run of " << escapeControlBytes(target) << ": " << records << " records, ";
    if (last)
        out << "compared with the send of " << last->started << "\n";
    else
        out << "no completed send of " << escapeControlBytes(target)
            << " in the send history: every item is new\n";
    for (const SentRecord& record : preview.added)
        printItem(out, "added   ", record);
    for (const SentRecord& record : preview.removed)
        printItem(out, "removed ", record);
    for (const FieldChange& change : preview.changed)
        out << "changed " << change.plu << " " << change.field << ": " << change.oldValue << " -> "
            << change.newValue << "\n";
    if (preview.added.empty() && preview.removed.empty() && preview.changed.empty())
        out << "Nothing changes on the scale\n";
}

} // namespace

bool runDryRun(Context& context, const CommandOptions& options, TerminalFrontend& frontend,
               const ScratchRequest& makeRequest) {
    NoLaunch noLaunch;
    PreviewFrontend preview(frontend, noLaunch);
    std::string target;
    bool sendsChangesOnly = false;
    {
        ScratchAppFolder scratch(context.appFolder);
        IniFile settings = openSettingsFile(scratch.path());
        Session session{scratch.path(), settings, readRegisterValues(scratch.path()).flagCode};
        SendRequest request = makeRequest(session);
        scratch.redirectFiles(request, settings);
        target = request.target;
        sendsChangesOnly = request.changedSince;
        SendResult result =
            runSendWithoutHistory(request, session, preview, preview, preview.sink());
        if (result == SendResult::NothingToDo)
            context.err << "No target model is selected\n";
        if (result != SendResult::Completed)
            return false;
    }
    std::optional<LastSend> last = baselineOf(context.appFolder, target, frontend);
    SendPreview changes = compareWithBaseline(last ? last->records : std::vector<SentRecord>{},
                                              preview.records().unpacked());
    // A send of the changes leaves the scale's other items where they are.
    if (sendsChangesOnly)
        changes.removed.clear();
    printPreview(context.out, options.json, target, last, preview.records().size(), changes);
    return true;
}

std::optional<LastSend> baselineOf(const std::string& appFolder, const std::string& target,
                                   Frontend& frontend) {
    try {
        return lastCompletedSend(appFolder, target);
    } catch (const HistoryMovedAside& moved) {
        frontend.showWarning(moved.what());
        return std::nullopt;
    } catch (const Error& error) {
        throw Error(std::string("history unreadable: ") + error.what());
    }
}

void printPreview(std::ostream& out, bool json, const std::string& target,
                  const std::optional<LastSend>& last, size_t records, const SendPreview& preview) {
    (json ? printJson : printText)(out, target, last, records, preview);
}

} // namespace pondus::cli
