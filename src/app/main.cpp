/*
 * Starts the window application: only one running copy is allowed, the working folder is set to
 * the app folder, and the main window runs until the event loop ends. A startup failure shows a
 * critical box and ends with exit code 1, while a second copy ends with 0 and shows nothing.
 */
#include "app/Artwork.h"
#include "app/MainWindow.h"
#include "base/Error.h"
#include "platform/Platform.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QMessageBox>

namespace {

int startupError(const pondus::Error& error) {
    QMessageBox::critical(nullptr, "Application Error", QString::fromLocal8Bit(error.what()));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything else: a second copy ends at once, silently.
    std::unique_ptr<pondus::InstanceLock> lock;
    // The lock is taken before QApplication exists, so a second copy ends before any window
    // appears. An error here still needs an application object for its box.
    try {
        lock = pondus::InstanceLock::acquire(pondus::InstanceLockName);
    } catch (const pondus::Error& error) {
        QApplication application(argc, argv);
        return startupError(error);
    }
    if (!lock)
        return 0;

    QApplication application(argc, argv);
    QApplication::setApplicationName(pondus::ApplicationTitle);
    QApplication::setWindowIcon(pondus::applicationIcon());

    const std::string appFolder = pondus::appFolderFromEnvironment();
    try {
        // An empty app folder falls back to the root folder, and the error text then names no
        // folder.
        if (!pondus::changeCurrentFolder(appFolder.empty() ? "/" : appFolder))
            throw pondus::Error("Cannot open the app folder " + appFolder);
        pondus::ensureLanguageFolder(appFolder);
    } catch (const pondus::Error& error) {
        return startupError(error);
    }

    pondus::TfrmPonder frmPonder(appFolder);
    frmPonder.show();
    return application.exec();
}
