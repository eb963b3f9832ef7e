#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The test environment sets the offscreen platform; the listing of the
    // tests at build time runs without it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName("Pondus");
#ifdef PONDUS_TEST_FONT_DIR
    // The offscreen platform of Windows knows none of the system's fonts, and
    // every text would be measured in a placeholder's wide boxes: under Wine
    // the window is laid out in the build machine's DejaVu fonts.
    const QDir fonts(PONDUS_TEST_FONT_DIR);
    for (const QString& file :
         fonts.entryList({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"}))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    // What Windows itself does for the log viewer's font.
    QFont::insertSubstitution("Courier New", "DejaVu Sans Mono");
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
