/*
 * Tests runSend, which takes a SendRequest, a Session over a settings file, a frontend and a
 * program starter, and returns a SendResult. The refusal cases check that a blank label, a missing
 * alias, an unsupported source and target pair or an unknown model name stops the send before any
 * setting is written or any data module becomes current. The failure cases check that a settings
 * file that cannot be written, or a section name holding "]", ends the send with one box. The
 * fixture cases run once per database engine and check the exported line, the stored defaults and
 * the global dmScale during and after a send.
 */
#include "shell/SendWorkflow.h"

#include "data/DataModule.h"
#include "exports/SendContext.h"
#include "settings/IniFile.h"
#include "support/RecordingFrontend.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace pondus;
using namespace pondus::test;

namespace {

// The starter does nothing, so a send never launches another program during these tests.
struct NoStart : ProgramStarter {
    void start(const std::string&, const std::vector<std::string>&) override {}
};

// Notes which data module is the current one when the export's message shows.
class WatchingFrontend : public RecordingFrontend {
public:
    // Stays null if no message is shown; otherwise it holds whatever dmScale pointed to when the
    // message appeared.
    TdmScale* currentAtMessage = nullptr;
    void showMessage(std::string_view text) override {
        currentAtMessage = dmScale;
        RecordingFrontend::showMessage(text);
    }
};

// The label is passed apart from the target so that a case can give a label that differs from it,
// such as the blank " \t ".
SendRequest request(const std::string& source, const std::string& target,
                    const std::string& label) {
    SendRequest request;
    request.targetLabel = label;
    request.source = source;
    request.target = target;
    request.sourceFile = "C:\\Pos\\In.txt";
    request.targetFile = "Out.txt";
    return request;
}

// Every refusal case starts from this text, so finding it unchanged afterwards proves that runSend
// stored nothing.
constexpr const char* OldSettings = "[GENERAL]\r\nDEFAULT_SOURCE=OLD\r\nDEFAULT_TARGET=OLD\r\n";

} // namespace

// aliasKnown decides whether Alias.ini defines [POSAPP]. The lower-case "cas cl5000j" case is
// refused as an unknown model even with no alias, and "tillv10" with a direct-send target is
// refused as unsupported with no alias, so both checks come before the alias check.
TEST(SendWorkflow, RefusalsChangeNothing) {
    struct Case {
        const char* source;
        const char* target;
        const char* label;
        bool aliasKnown;
        SendResult result;
        std::vector<std::string> boxes;
    } cases[] = {
        {"TILLV10", "ISHIDA BC-3000", " \t ", true, SendResult::NothingToDo, {}},
        {"TILLV10",
         "CAS CL5200J",
         "CAS CL5200J",
         false,
         SendResult::Refused,
         {"Error: No Alias : [POSAPP]"}},
        {"TILLV10",
         "ISHIDA BC-3000",
         "ISHIDA BC-3000",
         false,
         SendResult::Refused,
         {"Error: No Alias : [POSAPP]"}},
        {"BRAVUS",
         "ISHIDA BC-3000",
         "x",
         true,
         SendResult::Refused,
         {"Error: Model No Supported !"}},
        {"BRAVUS",
         "BIZERBA BC-815",
         "x",
         true,
         SendResult::Refused,
         {"Error: Model No Supported !"}},
        {"BRAVUS",
         "SCALELINK PRO V3",
         "x",
         true,
         SendResult::Refused,
         {"Error: Model No Supported !"}},
        {"KELP",
         "SCALELINK PRO V31I",
         "x",
         true,
         SendResult::Refused,
         {"Error: Model No Supported !"}},
        // A text that names no model, even in other letter case, before the alias.
        {"TILLV10",
         "cas cl5000j",
         "cas cl5000j",
         false,
         SendResult::Refused,
         {"Error: No scale model \"cas cl5000j\""}},
        {"BRAVUS",
         "FOO]BAR",
         "FOO]BAR",
         true,
         SendResult::Refused,
         {"Error: No scale model \"FOO]BAR\""}},
        {"tillv10",
         "ISHIDA ASTRA XT (DIRECT SEND)",
         "x",
         false,
         SendResult::Refused,
         {"Error: Model No Supported !"}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so no Alias.ini or Scale.ini left by an earlier case can
        // change the result.
        TempFolder app;
        if (c.aliasKnown)
            app.write("Alias.ini", "[POSAPP]\r\nDRIVER=SQLITE\r\nDATABASE=none.db\r\n");
        app.write("Scale.ini", OldSettings);
        IniFile settings(app.path() / "Scale.ini");
        Session session{app.str(), settings, ""};
        RecordingFrontend frontend;
        NoStart starter;
        EXPECT_EQ(runSend(request(c.source, c.target, c.label), session, frontend, starter),
                  c.result)
            << c.source << " " << c.target;
        EXPECT_EQ(frontend.boxes, c.boxes);
        // No send state was recorded, so every refusal happens before the send control is touched.
        EXPECT_TRUE(frontend.sendStates.empty());
        EXPECT_EQ(app.read("Scale.ini"), OldSettings);
        // dmScale is global state shared by the tests; a refusal must leave no data module
        // current.
        EXPECT_EQ(dmScale, nullptr);
    }
}

// The settings file lies in a folder that does not exist, so storing the defaults fails. The
// states {false, true} show that the send was disabled at the start and enabled again after the
// failure.
TEST(SendWorkflow, FailingStoreEndsTheSendBeforeAnyDataModule) {
    TempFolder app;
    // No alias: a data module would report its connection error in a box of its own.
    std::filesystem::path missing = app.path() / "Gone" / "Scale.ini";
    IniFile settings(missing);
    Session session{app.str(), settings, ""};
    RecordingFrontend frontend;
    NoStart starter;
    EXPECT_EQ(runSend(request("BRAVUS", "CAS CL5000J", "CAS CL5000J"), session, frontend, starter),
              SendResult::Failed);
    EXPECT_EQ(frontend.boxes,
              std::vector<std::string>{"Pondus: Unable to write to " + missing.string() + "."});
    EXPECT_EQ(frontend.sendStates, (std::vector<bool>{false, true}));
}

// "]" ends an INI section name, so a source named "A]B" could never be read back. runSend fails
// with a box that quotes the name and the settings path, and Scale.ini stays as it was.
TEST(SendWorkflow, SectionNameThatCouldNeverBeReadBackEndsTheSendBeforeAnyStore) {
    struct Case {
        const char* source;
        const char* target;
        const char* refused;
    } cases[] = {
        {"A]B", "CAS CL5000J", "A]B"},
    };
    for (const Case& c : cases) {
        TempFolder app;
        auto path = app.write("Scale.ini", OldSettings);
        IniFile settings(path);
        Session session{app.str(), settings, ""};
        RecordingFrontend frontend;
        NoStart starter;
        EXPECT_EQ(runSend(request(c.source, c.target, c.target), session, frontend, starter),
                  SendResult::Failed);
        EXPECT_EQ(frontend.boxes,
                  std::vector<std::string>{"Pondus: Cannot store the section name \"" +
                                           std::string(c.refused) + "\" in " + path.string() +
                                           ", as \"]\" ends a section name."});
        EXPECT_EQ(app.read("Scale.ini"), OldSettings) << c.refused;
        EXPECT_EQ(dmScale, nullptr);
    }
}

// Members are built in declaration order, so app exists before db and settings take its path. The
// constructor stores one item with code 7 and two price rows, 2 at level P1 and 3 at level P2, and
// puts three numeric values under the BIZERBA BC-815 section.
class SendWorkflowOnDatabase : public ::testing::TestWithParam<Engine> {
protected:
    TempFolder app;
    StoreDatabase db{GetParam(), app.path()};
    IniFile settings{app.path() / "Scale.ini"};
    WatchingFrontend frontend;
    NoStart starter;

    SendWorkflowOnDatabase() {
        db.exec("INSERT INTO Mas_Stock (M_PluLinkID, M_PluCode, M_Barcode, M_Desc, M_Type) "
                "VALUES ('L1', '7', '7', 'SEVEN', 'PP');\n"
                "INSERT INTO Mas_Stock_Price (M_PluLinkID, M_Price, M_Level, M_Qty, M_OfQty, "
                "M_DateActive, M_TimeActive) VALUES ('L1', 2, 'P1', 1, 1, 'F', 'F');\n"
                "INSERT INTO Mas_Stock_Price (M_PluLinkID, M_Price, M_Level, M_Qty, M_OfQty, "
                "M_DateActive, M_TimeActive) VALUES ('L1', 3, 'P2', 1, 1, 'F', 'F');");
        settings.writeString("BIZERBA BC-815", "SOURCE_PLUL", "2");
        settings.writeString("BIZERBA BC-815", "SOURCE_PRICEL", "4");
        settings.writeString("BIZERBA BC-815", "SOURCE_DESCL", "5");
    }

    // The target file is redirected into the temporary folder so that the test can read it. The
    // frontend is shared across calls, so its records build up from one send to the next.
    SendResult send(const std::string& target) {
        SendRequest sendRequest = request("TILLV10", target, target);
        sendRequest.targetFile = (app.path() / "Out.txt").string();
        Session session{app.str(), settings, ""};
        return runSend(sendRequest, session, frontend, starter);
    }
};

// Cases trace the level choice: P2 selects the row with price 3 and gives "0300", P1 gives "0200",
// and with no DEFAULT_PRICE the line carries "0000".
TEST_P(SendWorkflowOnDatabase, StoresTheDefaultsAndNarrowsPricesToTheDefaultLevel) {
    struct Case {
        const char* level; // nullptr: DEFAULT_PRICE missing
        const char* line;
    } cases[] = {{"P2", "7,SEVEN,0300,W"}, {"P1", "7,SEVEN,0200,W"}, {nullptr, "7,SEVEN,0000,W"}};
    for (const Case& c : cases) {
        // Emptying Scale.ini and writing the three values again keeps the DEFAULT_PRICE of one
        // case from reaching the next.
        app.write("Scale.ini", "");
        settings.writeString("BIZERBA BC-815", "SOURCE_PLUL", "2");
        settings.writeString("BIZERBA BC-815", "SOURCE_PRICEL", "4");
        settings.writeString("BIZERBA BC-815", "SOURCE_DESCL", "5");
        if (c.level)
            settings.writeString("GENERAL", "DEFAULT_PRICE", c.level);
        ASSERT_EQ(send("BIZERBA BC-815"), SendResult::Completed);
        EXPECT_EQ(app.read("Out.txt"), std::string(c.line) + "\r\n");
        // After a completed send, the source and target are stored under GENERAL, and each file
        // name is stored under its own model's section.
        EXPECT_EQ(settings.readString("GENERAL", "DEFAULT_SOURCE", ""), "TILLV10");
        EXPECT_EQ(settings.readString("GENERAL", "DEFAULT_TARGET", ""), "BIZERBA BC-815");
        EXPECT_EQ(settings.readString("TILLV10", "SOURCE_FILE", ""), "C:\\Pos\\In.txt");
        EXPECT_EQ(settings.readString("BIZERBA BC-815", "TARGET_FILE", ""),
                  (app.path() / "Out.txt").string());
    }
}

// A startup module is made current first. At the export's message a different, non-null module
// must be current. Afterwards dmScale is null rather than the startup module, and the last send
// state shows the send enabled again.
TEST_P(SendWorkflowOnDatabase, SendDataModuleIsCurrentOnlyDuringTheSend) {
    TdmScale startup("", app.str(), frontend);
    dmScale = &startup;
    ASSERT_EQ(send("BIZERBA BC-815"), SendResult::Completed);
    EXPECT_NE(frontend.currentAtMessage, nullptr);
    EXPECT_NE(frontend.currentAtMessage, &startup);
    EXPECT_EQ(dmScale, nullptr);
    EXPECT_EQ(frontend.sendStates.back(), true);
}

// A non-integer SOURCE_DESCL makes the export fail after the defaults were stored. The box carries
// the conversion message, the frontend reports itself restored, and DEFAULT_TARGET is kept.
TEST_P(SendWorkflowOnDatabase, FailedExportKeepsTheStoredDefaultsAndEnablesSend) {
    settings.writeString("BIZERBA BC-815", "SOURCE_DESCL", "wide");
    ASSERT_EQ(send("BIZERBA BC-815"), SendResult::Failed);
    EXPECT_EQ(frontend.boxes,
              std::vector<std::string>{"Pondus: 'wide' is not a valid integer value."});
    EXPECT_TRUE(frontend.restored());
    EXPECT_EQ(settings.readString("GENERAL", "DEFAULT_TARGET", ""), "BIZERBA BC-815");
    EXPECT_EQ(dmScale, nullptr);
}

// The third argument names each instance by engineName of its engine.
INSTANTIATE_TEST_SUITE_P(Engines, SendWorkflowOnDatabase,
                         ::testing::Values(Engine::Sqlite, Engine::Firebird),
                         [](const auto& instance) { return engineName(instance.param); });
