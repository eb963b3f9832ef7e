#include "platform/Platform.h"

#include "platform/ReplacementFile.h"

#include <chrono>
#include <filesystem>

#ifdef _WIN32
#include "platform/WindowsError.h"

#include <algorithm>
#include <windows.h>
#else
#include "base/Error.h"
#include "platform/FolderLock.h"
#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;
#endif

namespace pondus {

namespace fs = std::filesystem;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

bool replaceFileContent(const fs::path& path, std::string_view bytes) {
    ReplacementFile file(path);
    return file.isOpen() && file.write(bytes) && file.commit();
}

#ifdef _WIN32

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& name) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    if (mutex == nullptr)
        return nullptr;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(reinterpret_cast<long long>(mutex)));
}

InstanceLock::~InstanceLock() {
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

FileStamp fileStamp(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.wstring().c_str(), GetFileExInfoStandard, &data))
        return {};
    return {true, 0, (unsigned long long)data.nFileSizeHigh << 32 | data.nFileSizeLow,
            (long long)((unsigned long long)data.ftLastWriteTime.dwHighDateTime << 32 |
                        data.ftLastWriteTime.dwLowDateTime)};
}

void syncFolder(const fs::path&) {
    // MOVEFILE_WRITE_THROUGH has made the switch durable already.
}

std::string programFolder() {
    char buffer[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, length);
    return path.substr(0, path.find_last_of('\\'));
}

std::string programFileName() {
    char buffer[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, length);
    return path.substr(path.find_last_of('\\') + 1);
}

long long currentProcessId() {
    return GetCurrentProcessId();
}

bool changeCurrentFolder(const std::string& folder) {
    return SetCurrentDirectoryA(folder.c_str()) != 0;
}

std::error_code startProgram(const std::string& program,
                             const std::vector<std::string>& arguments) {
    std::string parameters;
    for (const std::string& argument : arguments)
        parameters += (parameters.empty() ? "" : " ") + argument;
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "Open";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    // No working folder given: the program starts in ours.
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOW;
    if (!ShellExecuteExA(&info))
        return lastWindowsError();
    return {};
}

namespace {

// One word of a command line, as the C runtime splits it again. A word with
// no blank and no quote goes as it is, as the words of startProgram's
// parameter text do, for link programs that read their command line whole.
std::string commandLineWord(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos)
        return word;
    std::string text = "\"";
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + "\"";
}

// The wait in the milliseconds WaitForSingleObject takes, short of INFINITE.
DWORD waitMilliseconds(double seconds) {
    return DWORD(std::clamp(seconds * 1000.0, 0.0, double(INFINITE - 1)));
}

} // namespace

WaitedProgram startProgramAndWait(const std::string& program,
                                  const std::vector<std::string>& arguments, double waitSeconds,
                                  const ProgramStartedHook& started) {
    std::string commandLine = commandLineWord(program);
    for (const std::string& argument : arguments)
        commandLine += " " + commandLineWord(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // No standard handles, and none inherited (bInheritHandles is FALSE):
    // nothing of the program keeps a pipe that our caller reads open.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = nullptr;
    startup.hStdError = nullptr;
    PROCESS_INFORMATION process{};
    WaitedProgram run;
    auto startTime = std::chrono::steady_clock::now();
    // No working folder given: the program starts in ours.
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        run.error = lastWindowsError();
        return run;
    }
    CloseHandle(process.hThread);
    run.processId = process.dwProcessId;
    if (started)
        started(run.processId);
    DWORD waited = WaitForSingleObject(process.hProcess,
                                       waitMilliseconds(waitSeconds - secondsSince(startTime)));
    run.seconds = secondsSince(startTime);
    DWORD status = 0;
    if (waited == WAIT_TIMEOUT)
        run.stillRunning = true;
    else if (waited == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &status))
        run.exitCode = int(status);
    // Closing our handle leaves a running program running.
    CloseHandle(process.hProcess);
    return run;
}

#else

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& name) {
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    if (error)
        throw Error("Cannot find the temporary folder for the lock file " + name + ": " +
                    error.message());
    // The file stays behind when its holder ends.
    fs::path file = folder / name;
    int fd = openLockFile(file);
    if (fd < 0)
        throw Error("Cannot open the lock file " + nameText(file) + ": " +
                    std::generic_category().message(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() {
    ::close(int(m_handle));
}

FileStamp fileStamp(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {true, (unsigned long long)info.st_dev << 32 ^ info.st_ino,
            (unsigned long long)info.st_size,
            (long long)info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string programFolder() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    return program.parent_path().string();
}

std::string programFileName() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).filename().string();
}

long long currentProcessId() {
    return ::getpid();
}

bool changeCurrentFolder(const std::string& folder) {
    return ::chdir(folder.c_str()) == 0;
}

namespace {

std::error_code lastErrno() {
    return {errno, std::generic_category()};
}

// Runs in the child of a fork, before the exec: the program's standard input,
// output and error become /dev/null, so that neither it nor what it starts
// keeps a pipe of our caller's open after we end.
void leaveStandardHandles() {
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return;
    for (int handle = 0; handle <= 2; ++handle)
        ::dup2(null, handle);
}

void waitUntilEnded(pid_t child) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// An errno sent through the pipe; false when the pipe was closed without one.
bool readErrno(int pipe, int& error) {
    ssize_t got;
    do
        got = ::read(pipe, &error, sizeof error);
    while (got < 0 && errno == EINTR);
    return got == sizeof error;
}

// The program's name and its arguments as execve takes them, null-terminated.
std::vector<char*> argumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Runs in the child of a fork, so only calls that are safe there. The link
// program is started in a grandchild, which the child leaves running on its
// own. A failed exec sends its errno through a pipe of the child's, which then
// waits for the grandchild to end, so that no copy of our files (such as the
// single-instance lock) outlives the report, and passes the errno on. A
// successful exec closes that pipe, which then reads as empty.
[[noreturn]] void startGrandchild(const char* program, char* const* argv, int report) {
    ::setsid();
    int exec[2];
    int error = 0;
    if (::pipe2(exec, O_CLOEXEC) != 0) {
        error = errno;
        (void)!::write(report, &error, sizeof error);
        ::_exit(0);
    }
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
        leaveStandardHandles();
        ::execve(program, argv, environ);
        error = errno;
        (void)!::write(exec[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(exec[1]);
    if (grandchild < 0) {
        error = errno;
    } else if (readErrno(exec[0], error)) {
        waitUntilEnded(grandchild);
    }
    if (error != 0)
        (void)!::write(report, &error, sizeof error);
    ::_exit(0);
}

} // namespace

std::error_code startProgram(const std::string& program,
                             const std::vector<std::string>& arguments) {
    // A double fork: the link program outlives us and never becomes our zombie.
    std::vector<char*> argv = argumentVector(program, arguments);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return lastErrno();
    pid_t child = ::fork();
    if (child < 0) {
        std::error_code error = lastErrno();
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0)
        startGrandchild(program.c_str(), argv.data(), report[1]);
    ::close(report[1]);
    int childError = 0;
    bool failed = readErrno(report[0], childError);
    ::close(report[0]);
    waitUntilEnded(child);
    if (failed)
        return {childError, std::generic_category()};
    return {};
}

namespace {

// Runs in the child of a fork: the program in a session of its own, as
// startProgram starts it. A failed exec sends its errno through the pipe; a
// successful one closes it.
[[noreturn]] void execInChild(const char* program, char* const* argv, int report) {
    ::setsid();
    leaveStandardHandles();
    ::execve(program, argv, environ);
    int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

// A child left running is reaped by a thread of its own once it ends, so that
// it is not our zombie until we exit.
void reapWhenEnded(pid_t child) {
    std::thread([child] { waitUntilEnded(child); }).detach();
}

int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Polls the started child until it ends or the wait is over.
void waitForChild(pid_t child, double waitSeconds, std::chrono::steady_clock::time_point started,
                  WaitedProgram& run) {
    for (;;) {
        int status = 0;
        pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) {
            run.exitCode = exitStatus(status);
            return;
        }
        if (ended < 0 && errno != EINTR)
            return;
        if (secondsSince(started) >= waitSeconds) {
            run.stillRunning = true;
            reapWhenEnded(child);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

WaitedProgram startProgramAndWait(const std::string& program,
                                  const std::vector<std::string>& arguments, double waitSeconds,
                                  const ProgramStartedHook& started) {
    std::vector<char*> argv = argumentVector(program, arguments);
    WaitedProgram run;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        run.error = lastErrno();
        return run;
    }
    auto startTime = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child < 0) {
        run.error = lastErrno();
        ::close(report[0]);
        ::close(report[1]);
        return run;
    }
    if (child == 0)
        execInChild(program.c_str(), argv.data(), report[1]);
    ::close(report[1]);
    int execError = 0;
    bool failed = readErrno(report[0], execError);
    ::close(report[0]);
    if (failed) {
        waitUntilEnded(child);
        run.error = {execError, std::generic_category()};
        return run;
    }
    run.processId = child;
    if (started)
        started(run.processId);
    waitForChild(child, waitSeconds, startTime, run);
    run.seconds = secondsSince(startTime);
    return run;
}

#endif

} // namespace pondus
