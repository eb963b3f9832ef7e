#include "cli/Cli.h"
#include "settings/IniFile.h"
#include "shell/History.h"
#include "shell/ScaleLog.h"
#include "shell/Startup.h"
#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace pondus;
using namespace pondus::test;
namespace fs = std::filesystem;

namespace {

// The scale files that a send of the two models below writes.
constexpr const char* ScaleFiles[] = {"Scale/CAS/PLU-Down-CL5000J.txt",
                                      "Scale/CAS/Plu-Down2-CL5000J.txt", "Log/Temp/SendPlu.txt",
                                      "Log/Temp/SendPlu2.txt"};

// The lines of the driver stand-in's log once it has finished.
constexpr size_t DriverLogLines = 5;

constexpr const char* CasModel = "CAS CL5000J";
constexpr const char* DirectModel = "ISHIDA ASTRA XT (DIRECT SEND)";

struct AppFolder {
    fs::path path;
    // The name as the programs hold it: bytes in the system's code page.
    std::string name;
};

#ifdef _WIN32
// The name in the system's code page; nothing when the code page lacks one
// of its characters.
std::optional<std::string> codePageName(const std::wstring& wide) {
    BOOL lost = FALSE;
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()),
                                     nullptr, 0, nullptr, &lost);
    std::string text(size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), text.data(),
                        length, nullptr, &lost);
    if (lost)
        return std::nullopt;
    return text;
}
#endif

// The folder names of a shop's "Märkte\Fleisch–Käse": ä is E4 in code page
// 1252, as in Latin-1, but the dash is 96, which Latin-1 does not have: a name
// taken byte for byte as Latin-1 or as UTF-8 names another folder.
std::optional<AppFolder> codePageFolder(const fs::path& root) {
#ifdef _WIN32
    fs::path path = root / L"M\u00e4rkte" / L"Fleisch\u2013K\u00e4se";
    std::optional<std::string> name = codePageName(path.native());
    if (!name)
        return std::nullopt;
    return AppFolder{path, *name};
#else
    // Elsewhere a name is its bytes, whatever they are.
    fs::path path = root / "M\xE4rkte" / "Fleisch\x96K\xE4se";
    return AppFolder{path, path.string()};
#endif
}

// Every file under the folder, by its name relative to it.
std::set<std::string> fileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.insert(fs::relative(entry.path(), folder).generic_string());
    return names;
}

// The stand-ins run detached: waits (at most half a minute, for a loaded
// machine) until the file holds count lines, and gives what it holds then.
std::string waitForLines(const fs::path& file, size_t count) {
    std::string content;
    for (int i = 0; i < 3000; ++i) {
        content = readFile(file);
        if (size_t(std::count(content.begin(), content.end(), '\n')) >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return content;
}

// Two app folders with the same settings, store database, link-program
// stand-ins and pondus-cli in them: one under a name in plain ASCII, one
// under a name with characters of the shop's code page. Each runs as a shop
// runs it, from the program file in the app folder.
class CodePageAppFolder : public ::testing::Test {
protected:
    std::string savedTmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    std::string savedAppDir = std::getenv("PONDUS_APP_DIR") ? std::getenv("PONDUS_APP_DIR") : "";
    fs::path savedFolder = fs::current_path();
    TempFolder temp;
    TempFolder root;
    AppFolder ascii;
    AppFolder shop;

    void SetUp() override {
        // The single-instance lock file, where there is one, goes apart.
        setEnvironment("TMPDIR", temp.str().c_str());
        setEnvironment("PONDUS_APP_DIR", nullptr);
        fs::path base = root.path();
#ifndef _WIN32
        // As the program sees its own folder: without links.
        base = fs::canonical(base);
#endif
        std::optional<AppFolder> folder = codePageFolder(base);
        if (!folder) {
#ifdef _WIN32
            GTEST_SKIP() << "The ANSI code page " << GetACP() << " has no \u00e4 or \u2013";
#else
            FAIL() << "No folder name";
#endif
        }
        shop = *folder;
        ascii = {base / "Maerkte" / "Fleisch-Kaese", (base / "Maerkte" / "Fleisch-Kaese").string()};
        for (const AppFolder* app : {&ascii, &shop})
            fill(app->path);
    }
    ~CodePageAppFolder() override {
        fs::current_path(savedFolder);
        setEnvironment("TMPDIR", savedTmpdir.empty() ? nullptr : savedTmpdir.c_str());
        setEnvironment("PONDUS_APP_DIR", savedAppDir.empty() ? nullptr : savedAppDir.c_str());
    }

    static void fill(const fs::path& app) {
        fs::create_directories(app / "Scale" / "CAS");
        fs::create_directories(app / "Data" / "Scale");
        std::ofstream(app / "Scale.ini", std::ios::binary)
            << "[GENERAL]\r\nDEFAULT_SOURCE=TILLV10\r\nDEFAULT_PRICE=P1\r\n"
               "[CAS CL5000J]\r\nSOURCE_PLUL=4\r\nSOURCE_PRICEL=4\r\nSOURCE_DESCL=5\r\n"
               "SalesMode=0\r\nShelfLife=0\r\n";
        StoreDatabase db(Engine::Sqlite, app);
        db.exec("INSERT INTO Mas_Stock (M_PluLinkID, M_PluCode, M_Barcode, M_Desc, M_Type) "
                "VALUES ('L1', '1001', '2101001000', 'RINDERHACK', 'PW');\n"
                "INSERT INTO Mas_Stock (M_PluLinkID, M_PluCode, M_Barcode, M_Desc, M_Type) "
                "VALUES ('L2', '1002', '2101002000', 'K\xC4SE', 'PP');\n"
                "INSERT INTO Mas_Stock_Price (M_PluLinkID, M_Price, M_DiscPrice, M_Level, "
                "M_Qty, M_OfQty, M_DateActive, M_TimeActive) VALUES "
                "('L1', 12.9, 0, 'P1', 1, 1, 'F', 'F');\n"
                "INSERT INTO Mas_Stock_Weight (M_PluLinkID, M_Status) VALUES ('L2', '10051');");
        install(fs::path(PONDUS_STANDINS_DIR) / "CasLink.exe",
                app / "Scale" / "CAS" / "CasLink.exe");
        install(fs::path(PONDUS_STANDINS_DIR) / "IshidaDriver.exe", app / "IshidaDriver.exe");
        install(PONDUS_CLI, app / fs::path(PONDUS_CLI).filename());
    }

    // A program put into an app folder: linked where the file system allows.
    static void install(const fs::path& program, const fs::path& place) {
        std::error_code notLinked;
        fs::create_hard_link(program, place, notLinked);
        if (notLinked)
            fs::copy_file(program, place);
        fs::permissions(place, fs::perms::owner_all, fs::perm_options::add);
    }

    static std::string program(const AppFolder& app) {
#ifdef _WIN32
        const char* separator = "\\";
#else
        const char* separator = "/";
#endif
        return app.name + separator + fs::path(PONDUS_CLI).filename().string();
    }

    // pondus-cli in this process, as the tests of the other commands run it.
    static std::string cliOutput(const AppFolder& app, std::vector<std::string> args) {
        args.insert(args.begin(), {"--app-dir", app.name});
        std::ostringstream out, err;
        int code = cli::run(args, out, err);
        EXPECT_EQ(code, 0) << err.str();
        return out.str();
    }
};

} // namespace

// A send of a CAS model and a direct-send model in one run: the files, the
// send history, the started link programs and the log viewer's file.
TEST_F(CodePageAppFolder, SendsAsFromAnAsciiFolder) {
    for (const AppFolder* app : {&ascii, &shop})
        ASSERT_EQ(runProgram(program(*app), {"send", "--target", CasModel, "--target", DirectModel,
                                             "--at", "2026-03-16T08:30"}),
                  0)
            << app->name;
    // Both link programs of each folder have run.
    std::map<const AppFolder*, std::string> calls;
    for (const AppFolder* app : {&ascii, &shop}) {
        calls[app] = waitForLines(app->path / "standin-calls.log", 2);
        waitForLines(app->path / "Log" / "Temp" / "IshidaDrvLog.log", DriverLogLines);
    }

    EXPECT_EQ(fileNames(shop.path), fileNames(ascii.path));
    for (const char* file : ScaleFiles) {
        EXPECT_NE(readFile(ascii.path / file), "") << file;
        EXPECT_EQ(readFile(shop.path / file), readFile(ascii.path / file)) << file;
    }

    // Newest first.
    std::vector<HistoryEntry> runs = readHistory(shop.name, std::nullopt, std::nullopt);
    ASSERT_EQ(runs.size(), 2u);
    const std::string sendFile = shop.name + "\\Log\\Temp\\SendPlu.txt";
    struct Expected {
        const char* target;
        std::string file;
        const char* relative;
        std::string program;
        std::string parameters;
    } expected[] = {
        {DirectModel, sendFile, "Log/Temp/SendPlu.txt", shop.name + "\\IshidaDriver.exe",
         "-u -r -l -fplu -c " + sendFile + " ScaleSetup.txt Log\\Temp\\IshidaDrvLog.log"},
        {CasModel, shop.name + "\\Scale\\CAS\\PLU-Down-CL5000J.txt",
         "Scale/CAS/PLU-Down-CL5000J.txt", shop.name + "\\Scale\\Cas\\CasLink.exe", ""},
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        const HistoryEntry& run = runs[i];
        SCOPED_TRACE(expected[i].target);
        EXPECT_EQ(run.target, expected[i].target);
        EXPECT_EQ(run.outcome, "completed");
        EXPECT_EQ(run.records, 2);
        ASSERT_FALSE(run.files.empty());
        EXPECT_EQ(run.files[0].name, expected[i].file);
        EXPECT_EQ(run.files[0].bytes, readFile(shop.path / expected[i].relative).size());
        ASSERT_TRUE(run.linkProgram);
        EXPECT_EQ(run.linkProgram->program, expected[i].program);
        EXPECT_EQ(run.linkProgram->parameters, expected[i].parameters);
        EXPECT_TRUE(run.linkProgram->started);
    }

    // The link programs ran in the app folder, the driver on the send file
    // named with it.
    EXPECT_NE(calls[&shop].find(shop.name + " | CasLink.exe |\n"), std::string::npos)
        << calls[&shop];
    EXPECT_NE(
        calls[&shop].find(shop.name + " | IshidaDriver.exe | " + expected[0].parameters + "\n"),
        std::string::npos)
        << calls[&shop];
    IniFile settings = openSettingsFile(shop.name);
    std::optional<std::vector<std::string>> log =
        collectScaleLog(scaleLogNames(settings, DirectModel, shop.name));
    ASSERT_TRUE(log);
    EXPECT_NE(std::find(log->begin(), log->end(), "Sent 2 PLU lines to the scale."), log->end());

    // A preview reads the same store database through a scratch copy of the
    // settings, and the history of this folder.
    EXPECT_NE(
        cliOutput(shop, {"send", "--dry-run", "--target", CasModel, "--at", "2026-03-16T08:30"})
            .find("Nothing changes on the scale"),
        std::string::npos);
}

// The folder from the environment, texts in the code page too; every file the
// store touches stays in the app folder.
TEST_F(CodePageAppFolder, SettingsStoredReadBack) {
    const std::string section = "Fleisch\x96K\xE4se";
    const std::string value = "K\xE4se \x80 1";
    setEnvironment("PONDUS_APP_DIR", shop.name.c_str());
    ASSERT_EQ(runProgram(PONDUS_CLI, {"config", "set", section, "DEFAULT_STORE", value}), 0);
    setEnvironment("PONDUS_APP_DIR", nullptr);

    EXPECT_EQ(cliOutput(shop, {"config", "get", section, "DEFAULT_STORE"}), value + "\n");
    EXPECT_EQ(IniFile(shop.path / "Scale.ini").readString(section, "DEFAULT_STORE", ""), value);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(shop.path.parent_path().parent_path()))
        names.insert(entry.path().filename().generic_string());
    EXPECT_EQ(names, (std::set<std::string>{"Maerkte",
                                            shop.path.parent_path().filename().generic_string()}));
}

// The demo maker takes its folder from the command line as the shop names it:
// the demo is made in that folder, and no folder of another name appears.
TEST(CodePageDemo, TheDemoIsMadeInTheFolderNamed) {
    TempFolder root;
    std::optional<AppFolder> folder = codePageFolder(root.path());
    if (!folder)
        GTEST_SKIP() << "The ANSI code page has no name for the folder";
    ASSERT_EQ(runProgram(PONDUS_MAKE_DEMO, {folder->name}), 0);
    EXPECT_TRUE(fs::is_regular_file(folder->path / "Scale.ini"));
    for (const auto& entry : fs::directory_iterator(root.path()))
        EXPECT_EQ(entry.path(), folder->path.parent_path());
}
