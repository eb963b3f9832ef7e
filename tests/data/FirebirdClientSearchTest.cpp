// Windows: where the Firebird client is looked for. Each case puts the
// stand-in client (fbclient-standin/) in some of the places and runs the probe
// from a program folder of its own, in a process of its own: a process loads
// the client once. The stand-in's error names the copy that was loaded.
#include "support/Process.h"
#include "support/SystemText.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ibase.h>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;
using pondus::test::TempFolder;

namespace {

constexpr REGSAM view64 = KEY_WOW64_64KEY;

// The registry record of Firebird's default instance, kept for one test: put
// back as it was when the test ends, with the keys it had to create removed.
class DefaultInstanceRecord {
public:
    DefaultInstanceRecord() {
        for (const char* key : keys)
            if (!exists(key))
                m_created.push_back(key);
        m_writable = RegCreateKeyExA(HKEY_LOCAL_MACHINE, keys.back(), 0, nullptr, 0,
                                     KEY_QUERY_VALUE | KEY_SET_VALUE | view64, nullptr, &m_key,
                                     nullptr) == ERROR_SUCCESS;
        if (m_writable)
            m_previous = read();
    }

    ~DefaultInstanceRecord() {
        if (m_writable) {
            write(m_previous);
            RegCloseKey(m_key);
        }
        for (auto key = m_created.rbegin(); key != m_created.rend(); ++key)
            RegDeleteKeyExA(HKEY_LOCAL_MACHINE, *key, view64, 0);
    }

    DefaultInstanceRecord(const DefaultInstanceRecord&) = delete;
    DefaultInstanceRecord& operator=(const DefaultInstanceRecord&) = delete;

    // False where the test may not write HKEY_LOCAL_MACHINE.
    bool writable() const { return m_writable; }

    // The root folder, as Firebird's installer writes it, or no record.
    void write(const std::optional<std::string>& root) {
        if (root)
            RegSetValueExA(m_key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(root->c_str()),
                           DWORD(root->size() + 1));
        else
            RegDeleteValueA(m_key, value);
    }

private:
    static constexpr const char* value = "DefaultInstance";
    static inline const std::vector<const char*> keys = {
        "SOFTWARE\\Firebird Project", "SOFTWARE\\Firebird Project\\Firebird Server",
        "SOFTWARE\\Firebird Project\\Firebird Server\\Instances"};

    static bool exists(const char* key) {
        HKEY handle;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | view64, &handle) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(handle);
        return true;
    }

    std::optional<std::string> read() const {
        char buffer[MAX_PATH * 2];
        DWORD size = sizeof buffer;
        if (RegGetValueA(m_key, nullptr, value, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        return std::string(buffer);
    }

    HKEY m_key = nullptr;
    bool m_writable = false;
    std::optional<std::string> m_previous;
    std::vector<const char*> m_created;
};

// PATH with one folder in front, for the programs started meanwhile.
class SearchPathWith {
public:
    explicit SearchPathWith(const fs::path& folder) {
        char buffer[32768];
        DWORD length = GetEnvironmentVariableA("PATH", buffer, sizeof buffer);
        m_previous.assign(buffer, length < sizeof buffer ? length : 0);
        SetEnvironmentVariableA("PATH", (folder.string() + ";" + m_previous).c_str());
    }
    ~SearchPathWith() { SetEnvironmentVariableA("PATH", m_previous.c_str()); }
    SearchPathWith(const SearchPathWith&) = delete;
    SearchPathWith& operator=(const SearchPathWith&) = delete;

private:
    std::string m_previous;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The places of one test: the probe's program folder, a Firebird
// installation (root and bin) and a folder on the search path.
class FirebirdClientSearch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_record.writable())
            GTEST_SKIP() << "the registry's HKEY_LOCAL_MACHINE is not writable here";
        for (const fs::path& place : {program, firebird / "bin", path})
            fs::create_directories(place);
        fs::copy_file(PONDUS_FBCLIENT_PROBE, program / "probe.exe");
    }

    static void put(const fs::path& folder, const char* standIn = PONDUS_FBCLIENT_STANDIN) {
        fs::copy_file(standIn, folder / "fbclient.dll");
    }

    // The error of opening a database from the probe, with the registry
    // naming the Firebird installation or nothing.
    std::string openThroughProbe(bool registryNamesFirebird) {
        m_record.write(registryNamesFirebird ? std::optional(firebird.string() + "\\")
                                             : std::nullopt);
        SearchPathWith searchPath(path);
        fs::path output = folder.path() / "error.txt";
        EXPECT_EQ(pondus::test::runProgram((program / "probe.exe").string(), {output.string()}), 0);
        return pondus::test::readFile(output);
    }

    TempFolder folder;
    fs::path program = folder.path() / "Program";
    fs::path firebird = folder.path() / "Firebird";
    fs::path path = folder.path() / "Path";

private:
    DefaultInstanceRecord m_record;
};

} // namespace

// The first place holding the client wins: the program's folder, then the
// installation the registry names (its root folder, as from Firebird 3, or
// its bin folder), then the search path. Opening a database through the
// stand-in ends in the stand-in's error.
TEST_F(FirebirdClientSearch, ProgramFolderBeatsRegistryBeatsSearchPath) {
    struct Case {
        std::vector<fs::path> standIns;
        bool registryNamesFirebird;
        fs::path loaded;
    };
    const std::vector<Case> cases = {
        {{program, firebird, firebird / "bin", path}, true, program},
        {{firebird, firebird / "bin", path}, true, firebird},
        {{firebird / "bin", path}, true, firebird / "bin"},
        {{path}, true, path},
        {{path}, false, path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("expected from " + c.loaded.string());
        for (const fs::path& place : {program, firebird, firebird / "bin", path})
            fs::remove(place / "fbclient.dll");
        for (const fs::path& place : c.standIns)
            put(place);
        EXPECT_EQ(openThroughProbe(c.registryNamesFirebird),
                  "Cannot open the database store.fdb: Firebird stand-in " +
                      (c.loaded / "fbclient.dll").string() + ": error " +
                      std::to_string(isc_unavailable));
    }
}

// Without a client anywhere, the error names each place looked in.
TEST_F(FirebirdClientSearch, MissingClientErrorNamesEveryPlace) {
    const std::string notThere = ": " + pondus::test::missingFileText();
    struct Case {
        bool registryNamesFirebird;
        std::vector<std::string> registryLines;
    };
    const std::vector<Case> cases = {
        {true,
         {"Looked in the Firebird installation that the registry names, " + firebird.string() +
              notThere,
          "Looked in its bin folder " + (firebird / "bin").string() + notThere}},
        {false,
         {"The registry names no 64-bit Firebird installation (HKEY_LOCAL_MACHINE\\SOFTWARE\\"
          "Firebird Project\\Firebird Server\\Instances, DefaultInstance)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registryNamesFirebird ? "registry names Firebird" : "no registry record");
        std::vector<std::string> lines = linesOf(openThroughProbe(c.registryNamesFirebird));
        ASSERT_EQ(lines.size(), 3 + c.registryLines.size());
        EXPECT_EQ(lines[0], "Cannot load the Firebird client library fbclient.dll");
        EXPECT_EQ(lines[1], "Looked in the program's folder " + program.string() + notThere);
        for (size_t i = 0; i < c.registryLines.size(); ++i)
            EXPECT_EQ(lines[2 + i], c.registryLines[i]);
        EXPECT_EQ(lines.back().rfind("Looked on the system's search path: ", 0), 0u)
            << lines.back();
    }
}

// A client without every entry point the driver uses is named, with the
// entry point it lacks, rather than passed over for one further on.
TEST_F(FirebirdClientSearch, IncompleteClientIsNamedWithWhatItLacks) {
    put(program, PONDUS_FBCLIENT_STANDIN_INCOMPLETE);
    put(path);
    EXPECT_EQ(openThroughProbe(true), "Cannot load the Firebird client library fbclient.dll\n" +
                                          (program / "fbclient.dll").string() +
                                          " lacks the entry point fb_shutdown");
}

// A 32-bit client, a 32-bit Firebird's, is named as such wherever it is found,
// and the places after it are still looked in.
TEST_F(FirebirdClientSearch, ThirtyTwoBitClientIsNamedAndPassedOver) {
    const auto thirtyTwoBit = [](const fs::path& place) {
        return (place / "fbclient.dll").string() +
               " is a 32-bit library; Pondus needs the 64-bit Firebird client: install the "
               "64-bit client, or put its fbclient.dll beside pondus.exe";
    };
    put(program, PONDUS_FBCLIENT_STANDIN_32BIT);
    put(firebird, PONDUS_FBCLIENT_STANDIN_32BIT);
    put(path);
    EXPECT_EQ(openThroughProbe(true), "Cannot open the database store.fdb: Firebird stand-in " +
                                          (path / "fbclient.dll").string() + ": error " +
                                          std::to_string(isc_unavailable));

    fs::remove(path / "fbclient.dll");
    std::vector<std::string> lines = linesOf(openThroughProbe(true));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Cannot load the Firebird client library fbclient.dll");
    EXPECT_EQ(lines[1],
              "Looked in the program's folder " + program.string() + ": " + thirtyTwoBit(program));
    EXPECT_EQ(lines[2], "Looked in the Firebird installation that the registry names, " +
                            firebird.string() + ": " + thirtyTwoBit(firebird));
}
