// app_folder_holder FOLDER SIGNALS [--window]: holds the lock of FOLDER as a
// send in progress does, through the same core code; with --window also the
// single-instance lock, as an open window does. It writes SIGNALS/held once it
// holds the locks and lets them go when SIGNALS/release appears (or after a
// minute). Exit status 1 when a lock could not be had.
#include "platform/FolderLock.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "shell/Startup.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 3)
        return 2;
    const fs::path signals = argv[2];
    std::unique_ptr<pondus::InstanceLock> window;
    if (argc > 3 && std::string(argv[3]) == "--window" &&
        !(window = pondus::InstanceLock::acquire(pondus::InstanceLockName)))
        return 1;
    std::unique_ptr<pondus::FolderLock> lock =
        pondus::FolderLock::acquire(pondus::pathOfName(argv[1]), 0);
    if (!lock)
        return 1;
    std::ofstream(signals / "held") << "held";
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!fs::exists(signals / "release") && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}
