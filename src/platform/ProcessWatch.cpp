#include "platform/ProcessWatch.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#endif

namespace pondus {

#ifdef _WIN32

bool linkProcessRunning(long long processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(processId));
    if (!process)
        return false;
    bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

#else

namespace {

// A process that has ended but that its parent has not reaped yet: init, once
// the run that started it was killed, which in a container may never reap it.
bool isZombie(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string stat(std::istreambuf_iterator<char>(file), {});
    size_t name = stat.rfind(") ");
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'Z';
}

} // namespace

bool linkProcessRunning(long long processId) {
    auto process = pid_t(processId);
    return process > 0 && ::getsid(process) == process && !isZombie(process);
}

#endif

bool waitForLinkProcessEnd(long long processId, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (linkProcessRunning(processId)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace pondus
