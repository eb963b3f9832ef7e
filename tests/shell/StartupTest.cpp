/*
 * Tests the startup helpers. They create System\Setting\Language under the app folder, or raise an
 * error that names it. They trim a trailing separator from the app folder, prefer ScaleB.ini to
 * Scale.ini, and read the theme, store and flag codes with defaults when the files are absent.
 * They also map a scale model to its default target file and store default source and target files
 * only where settings lack them.
 */
#include "shell/Startup.h"

#include "base/Error.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace pondus;
using pondus::test::TempFolder;

TEST(Startup, CreatesTheLanguageFolder) {
    TempFolder folder;
    ensureLanguageFolder(folder.str());
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "System" / "Setting" / "Language"));
}

TEST(Startup, LanguageFolderThatCannotBeCreatedNamesIt) {
    TempFolder folder;
    // A plain file named System blocks the folder from being made. The message joins the parts
    // with backslashes.
    folder.write("System", "a file where the folder should be");
    try {
        ensureLanguageFolder(folder.str());
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create " + folder.str() + "\\System\\Setting\\Language");
    }
}

// On POSIX "/" becomes empty, so joinName gives "\Log\Temp"; the joined part keeps its backslashes
// on both platforms.
TEST(Startup, AppFolderHasNoTrailingSeparator) {
#ifdef _WIN32
    // A program at the root of drive C: has the app folder "C:".
    EXPECT_EQ(normaliseAppFolder("C:\\Pos\\"), "C:\\Pos");
    EXPECT_EQ(normaliseAppFolder("C:\\"), "C:");
    EXPECT_EQ(joinName(normaliseAppFolder("C:\\"), "Log\\Temp"), "C:\\Log\\Temp");
#else
    EXPECT_EQ(normaliseAppFolder("/srv/pos/"), "/srv/pos");
    EXPECT_EQ(normaliseAppFolder("/"), "");
    EXPECT_EQ(joinName(normaliseAppFolder("/"), "Log\\Temp"), "\\Log\\Temp");
#endif
}

TEST(Startup, ScaleBIniIsPreferredOverScaleIni) {
    TempFolder folder;
    // With neither file present, Scale.ini is the name chosen.
    EXPECT_EQ(openSettingsFile(folder.str()).path().filename(), "Scale.ini");
    folder.write("Scale.ini", "[GENERAL]\r\nDEFAULT_TARGET=A\r\n");
    folder.write("ScaleB.ini", "[GENERAL]\r\nDEFAULT_TARGET=B\r\n");
    // With both present, ScaleB.ini is read and written, and Scale.ini stays untouched.
    IniFile settings = openSettingsFile(folder.str());
    EXPECT_EQ(settings.readString("GENERAL", "DEFAULT_TARGET", ""), "B");
    settings.writeString("GENERAL", "DEFAULT_SOURCE", "TILLV10");
    EXPECT_EQ(folder.read("Scale.ini"), "[GENERAL]\r\nDEFAULT_TARGET=A\r\n");
}

TEST(Startup, ReadsSetupAndRegister) {
    TempFolder folder;
    // With no Setup.ini or Register.ini, themeIndex is 0 and storeCode is empty.
    RegisterValues none = readRegisterValues(folder.str());
    EXPECT_EQ(none.themeIndex, 0);
    EXPECT_EQ(none.storeCode, "");
    folder.write("Setup.ini", "[File]\r\nTheme_Skin=3\r\n");
    folder.write("Register.ini", "[STORE]\r\nDEFAULT_STORE=S01\r\n[SCALE]\r\nFLAG_CODE=20\r\n");
    RegisterValues values = readRegisterValues(folder.str());
    EXPECT_EQ(values.themeIndex, 3);
    EXPECT_EQ(values.storeCode, "S01");
    EXPECT_EQ(values.flagCode, "20");
}

// Model names match case-sensitively: "cas cl5000j" gets the same Data\Scale\Scale.txt fallback as
// "CAS CL5200J".
TEST(Startup, DefaultTargetFileByModel) {
    struct Case {
        const char* target;
        const char* file;
    } cases[] = {
        {"ISHIDA BC-3000", "C:\\Pos\\Data\\Scale\\ScaleLink_Pro_V2.txt"},
        {"BIZERBA BC-815", "C:\\Pos\\Data\\Scale\\BC815.txt"},
        {"SCALELINK PRO V3", "C:\\Pos\\Data\\Scale\\ScaleLink_Pro_V3.txt"},
        {"SCALELINK PRO V31I", "C:\\Pos\\Data\\Scale\\ScaleLink_Pro_V31I.txt"},
        {"ISHIDA ASTRA XT (DIRECT SEND)", "C:\\Pos\\Log\\Temp\\SendPlu.txt"},
        {"ISHIDA BC4000 (DIRECT SEND)", "C:\\Pos\\Log\\Temp\\SendPluBC4000.txt"},
        {"CAS CL5500J", "C:\\Pos\\Scale\\CL5500\\PLU-Down-CL5000J.txt"},
        {"CAS CL5000J", "C:\\Pos\\Scale\\CAS\\PLU-Down-CL5000J.txt"},
        {"CAS CL5200J", "C:\\Pos\\Data\\Scale\\Scale.txt"},
        {"cas cl5000j", "C:\\Pos\\Data\\Scale\\Scale.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultTargetFile(c.target, "C:\\Pos"), c.file) << c.target;
}

// An existing TARGET_FILE is returned as stored. A missing one is computed and written as a new
// section, in call order. A blank model "  " returns the app folder and writes nothing.
TEST(Startup, StoresDefaultFilesOnlyWhenMissing) {
    TempFolder folder;
    folder.write("Scale.ini", "[CAS CL5000J]\r\nTARGET_FILE=mine.txt\r\n");
    IniFile settings = openSettingsFile(folder.str());
    EXPECT_EQ(startupTargetFile(settings, "CAS CL5000J", "/pos"), "mine.txt");
    EXPECT_EQ(startupTargetFile(settings, "CAS CL5500J", "/pos"),
              "/pos\\Scale\\CL5500\\PLU-Down-CL5000J.txt");
    EXPECT_EQ(startupTargetFile(settings, "  ", "/pos"), "/pos");
    EXPECT_EQ(startupSourceFile(settings, "TILLV10", "/pos"), "/pos\\Data\\Scale\\Scale.txt");
    EXPECT_EQ(folder.read("Scale.ini"), "[CAS CL5000J]\r\nTARGET_FILE=mine.txt\r\n"
                                        "[CAS CL5500J]\r\n"
                                        "TARGET_FILE=/pos\\Scale\\CL5500\\PLU-Down-CL5000J.txt\r\n"
                                        "[TILLV10]\r\n"
                                        "SOURCE_FILE=/pos\\Data\\Scale\\Scale.txt\r\n");
}
