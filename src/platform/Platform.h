#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The few calls into the operating system, each in one place, with the Windows
// branch beside the POSIX one.
namespace pondus {

// The system-wide single-instance lock. Held until the object is destroyed or
// the process ends, however it ends.
class InstanceLock {
public:
    // Nothing when another process holds the lock of that name. Where the
    // lock is a file in the temporary folder (not on Windows, where it is a
    // named mutex), throws an Error that names the file when it cannot be
    // opened: a symbolic link at its name, for one.
    static std::unique_ptr<InstanceLock> acquire(const std::string& name);
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(long long handle) : m_handle(handle) {}
    long long m_handle;
};

// What tells whether a file changed since it was last read: equal stamps mean
// the same file with the same size and modification time.
struct FileStamp {
    bool exists = false;
    unsigned long long identity = 0;
    unsigned long long size = 0;
    long long modified = 0;

    bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(const std::filesystem::path& path);

// Writes bytes to a new file beside path and puts it in place of path in one
// step (a ReplacementFile), keeping the old file's permissions; the data is on
// disk before the switch. False when any part fails; path is then as it was.
bool replaceFileContent(const std::filesystem::path& path, std::string_view bytes);

// Makes the folder's entries, such as a file just put in place, durable.
void syncFolder(const std::filesystem::path& folder);

// The folder of the running program file, without a trailing separator.
std::string programFolder();
// The name of the running program file, without its folder ("pondus-cli").
std::string programFileName();
long long currentProcessId();

// Makes folder the current folder; false when that fails.
bool changeCurrentFolder(const std::string& folder);

// Starts program detached in the current folder, without a shell and without
// waiting, and without our standard handles. The reason it could not be
// started, or no error when it started; what the program does once started is
// not watched.
std::error_code startProgram(const std::string& program, const std::vector<std::string>& arguments);

// How a program that startProgramAndWait waited for came out.
struct WaitedProgram {
    // Why the program could not be started; nothing below holds then.
    std::error_code error;
    long long processId = 0;
    // The exit status when it ended within the wait (on POSIX, 128 and the
    // signal's number when a signal ended it, as the shell reports it).
    std::optional<int> exitCode;
    // It was still running when the wait ended. With no exit code either, it
    // ended but its status could not be had.
    bool stillRunning = false;
    // How long it ran; when still running, how long it was waited for.
    double seconds = 0;
};

// Called with the process id of a program just started, before the wait.
using ProgramStartedHook = std::function<void(long long processId)>;

// Starts program as startProgram does, in the current folder and without a
// shell (on Windows the words are quoted where a blank or a quote needs it),
// and waits at most waitSeconds for it to end. A program still running then
// is left running and outlives us; on POSIX it is reaped once it ends. It
// gets none of our standard handles: a caller that reads our output through a
// pipe is not held by it, or by what it starts, once the wait ends. started,
// when given, is called once the program runs, before the wait.
WaitedProgram startProgramAndWait(const std::string& program,
                                  const std::vector<std::string>& arguments, double waitSeconds,
                                  const ProgramStartedHook& started = {});

} // namespace pondus
