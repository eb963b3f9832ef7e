#include "shell/Check.h"

#include "exports/TargetModels.h"
#include "settings/IniFile.h"
#include "shell/SendWorkflow.h"
#include "support/RecordingFrontend.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace pondus::test {

namespace {

namespace fs = std::filesystem;

struct NoStart : ProgramStarter {
    void start(const std::string&, const std::vector<std::string>&) override {}
};

// Each description ends in a control byte, so that check names every item it
// examines under "control-bytes"; the tag before it finds the item in a scale
// file, whatever the file's format.
const std::map<std::string, std::string> tagOfCode = {
    {"1001", "QTILL1"}, {"1002", "QTILL2"}, {"2001", "QMART1"},
    {"2002", "QMART2"}, {"3001", "QKELP1"}, {"3002", "QKELP2"},
};

// An app folder, its current folder, with the three store databases, each
// holding items of its own, and settings under which every model writes them
// whole.
class CheckedRecords : public ::testing::TestWithParam<Engine> {
protected:
    CheckedRecords() : m_previousFolder(fs::current_path()) {
        skipWithoutClient(GetParam());
        fs::current_path(app.path());
        std::string settingsText = "[GENERAL]\r\nDEFAULT_PRICE=P1\r\nV8_DEFAULT_PRICE=P1\r\n";
        for (const TargetModel& model : targetModels())
            settingsText += "[" + std::string(model.name) +
                            "]\r\nSOURCE_PLUL=7\r\nSOURCE_PRICEL=6\r\nSOURCE_DESCL=20\r\n";
        app.write("Scale.ini", settingsText);
        // The folders of the CAS models' PLU list files.
        fs::create_directories(app.path() / "Scale" / "Cas");
        fs::create_directories(app.path() / "Scale" / "CL5500");
        tillv10.exec(tillv10Item("T1", "1001", "QTILL1") + tillv10Item("T2", "1002", "QTILL2"));
        v8.exec("INSERT INTO Mas_Stock VALUES ('S1', '2001', '9556000012345', 'QMART1\x1b', 30.5, "
                "'PW', '2026-03-05 00:00:00');\n"
                "INSERT INTO Mas_Stock VALUES ('S2', '2002', '9556000067890', 'QMART2\x1b', 8.25, "
                "'PW', '2026-03-05 00:00:00');");
        kelp.exec("INSERT INTO Mas_Scan_Plu VALUES ('3001', 'QKELP1\x1b', 'T', '1', 3, '1', "
                  "'001');\n"
                  "INSERT INTO Mas_Scan_Plu VALUES ('3002', 'QKELP2\x1b', 'T', '0', 0, '1', "
                  "'001');");
    }
    ~CheckedRecords() override { fs::current_path(m_previousFolder); }

    static std::string tillv10Item(const std::string& link, const std::string& code,
                                   const std::string& tag) {
        return "INSERT INTO Mas_Stock (M_PluLinkID, M_PluCode, M_Barcode, M_Desc, M_Type) "
               "VALUES ('" +
               link + "', '" + code + "', '21" + code + "000', '" + tag +
               "\x1b', 'PW');\n"
               "INSERT INTO Mas_Stock_Price (M_PluLinkID, M_Price, M_DiscPrice, M_Level, M_Qty, "
               "M_OfQty, M_DateActive, M_TimeActive) VALUES ('" +
               link + "', 12.5, 0, 'P1', 1, 1, 'F', 'F');\n";
    }

    // The tags of the items check lists as examined for the target.
    std::set<std::string> examinedByCheck(const std::string& source, const std::string& target) {
        std::set<std::string> tags;
        for (const CheckProblem& problem : runCheck({source, {target}, clock}, app.str(), settings))
            if (problem.kind == "control-bytes")
                for (const std::string& code : problem.items)
                    tags.insert(tagOfCode.at(code));
        return tags;
    }

    // The result, and the boxes that say why when it is not the one expected.
    std::pair<SendResult, std::vector<std::string>> send(const std::string& source,
                                                         const std::string& target) {
        SendRequest request;
        request.targetLabel = target;
        request.source = source;
        request.target = target;
        request.targetFile = "Out.txt";
        request.clock = clock;
        Session session{app.str(), settings, ""};
        RecordingFrontend frontend;
        NoStart starter;
        SendResult result = runSendWithoutHistory(request, session, frontend, starter, {});
        return {result, frontend.boxes};
    }

    std::set<std::string> tagsInWrittenFile() const {
        std::string text = app.read("Out.txt");
        std::set<std::string> tags;
        for (const auto& [code, tag] : tagOfCode)
            if (text.find(tag) != std::string::npos)
                tags.insert(tag);
        return tags;
    }

    TempFolder app;
    StoreDatabase tillv10{GetParam(), app.path(), "POSAPP", "tillv10"};
    StoreDatabase v8{GetParam(), app.path(), "MartenV8", "v8"};
    StoreDatabase kelp{GetParam(), app.path(), "KelpMas", "kelp"};
    IniFile settings{app.path() / "Scale.ini"};
    const DateTime clock{2026, 3, 10, 12, 0, 0};

private:
    fs::path m_previousFolder;
};

} // namespace

TEST_P(CheckedRecords, CheckExaminesExactlyTheRecordsTheSendWrites) {
    for (const TargetModel& model : targetModels()) {
        for (const char* source : {"TILLV10", "MARTEN POS V8", "KELP", "BRAVUS"}) {
            const std::string target(model.name);
            SCOPED_TRACE(target + " from " + source);
            fs::remove(app.path() / "Out.txt");
            std::set<std::string> examined = examinedByCheck(source, target);
            auto [result, boxes] = send(source, target);
            const bool refused =
                model.sources == TakenSources::Tillv10Only && std::string(source) != "TILLV10";
            EXPECT_EQ(result, refused ? SendResult::Refused : SendResult::Completed)
                << testing::PrintToString(boxes);
            std::set<std::string> written = tagsInWrittenFile();
            EXPECT_EQ(examined, written);
            EXPECT_EQ(written.empty(), refused);
        }
    }
}

// Codes repeated and codes cut together, the walk meeting them out of order:
// each duplicate is named once, where its second record comes; the colliding
// codes by code field, then by code.
TEST_P(CheckedRecords, DuplicatesAndCollisionsAreNamedInTheirOrder) {
    settings.writeString("BIZERBA BC-815", "SOURCE_PLUL", "4");
    const std::pair<const char*, const char*> items[] = {
        {"T3", "30002"}, {"T4", "1001"},  {"T5", "20021"}, {"T6", "30000"}, {"T7", "1002"},
        {"T8", "2002"},  {"T9", "20021"}, {"U1", "1001"},  {"U2", "30002"},
    };
    std::string statements;
    for (const auto& [link, code] : items)
        statements += tillv10Item(link, code, "X");
    tillv10.exec(statements);

    std::map<std::string, std::vector<std::string>> found;
    for (CheckProblem& problem :
         runCheck({"TILLV10", {"BIZERBA BC-815"}, clock}, app.str(), settings))
        found[problem.kind] = std::move(problem.items);
    using Codes = std::vector<std::string>;
    EXPECT_EQ(found["duplicate-plu"], (Codes{"1001", "1002", "20021", "30002"}));
    EXPECT_EQ(found["code-cut-collision"], (Codes{"2002", "20021", "30000", "30002"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, CheckedRecords,
                         ::testing::Values(Engine::Sqlite, Engine::Firebird),
                         [](const auto& instance) { return engineName(instance.param); });

} // namespace pondus::test
