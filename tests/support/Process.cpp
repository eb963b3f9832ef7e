/*
 * Starts programs for tests, through CreateProcessA on Windows and posix_spawn with this process's
 * environment elsewhere. runProgram waits and returns the exit code, or -1 when the start fails or
 * no exit code can be had. RunningProgram keeps a started child, with its handles held as long
 * long. running polls without blocking, pause stops the child, kill ends and reaps it and reports
 * whether the kill ended it, and the destructor kills it. m_ended turns running and kill into
 * plain answers once the child is gone.
 */
#include "support/Process.h"

#include <cstdint>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// Passing environ lets a child see changes made by setEnvironment.
extern char** environ;
#endif

namespace pondus::test {

#ifdef _WIN32

namespace {

// One word of a command line as the C runtime splits it again.
std::string quoted(const std::string& word) {
    // Backslashes are held back until the next character. Before a quote they are doubled plus
    // one, so a\"b becomes "a\\\"b"; otherwise they are written as they are. Trailing ones are
    // doubled so that the closing quote stays unescaped.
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

// The exit code TerminateProcess gives a killed program here.
constexpr UINT KilledCode = 137;

bool startProcess(const std::string& program, const std::vector<std::string>& arguments,
                  PROCESS_INFORMATION& process) {
    // The program path is both the application name and the first word of the command line;
    // handles are not inherited.
    std::string commandLine = quoted(program);
    for (const std::string& argument : arguments)
        commandLine += " " + quoted(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    return CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process) != 0;
}

HANDLE handleOf(long long handle) {
    // The handles pass through intptr_t so that they fit the long long members.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

} // namespace

RunningProgram::RunningProgram(const std::string& program,
                               const std::vector<std::string>& arguments) {
    PROCESS_INFORMATION process{};
    m_started = startProcess(program, arguments, process);
    // A failed start counts as ended, so running returns false and kill returns false.
    m_ended = !m_started;
    m_process = static_cast<long long>(reinterpret_cast<intptr_t>(process.hProcess));
    m_thread = static_cast<long long>(reinterpret_cast<intptr_t>(process.hThread));
}

RunningProgram::~RunningProgram() {
    // No handles exist when the start failed, so there is nothing to close.
    if (!m_started)
        return;
    kill();
    CloseHandle(handleOf(m_thread));
    CloseHandle(handleOf(m_process));
}

bool RunningProgram::running() {
    if (!m_ended)
        m_ended = WaitForSingleObject(handleOf(m_process), 0) == WAIT_OBJECT_0;
    return !m_ended;
}

void RunningProgram::pause() {
    SuspendThread(handleOf(m_thread));
}

bool RunningProgram::kill() {
    if (m_ended)
        return false;
    bool killed = TerminateProcess(handleOf(m_process), KilledCode) != 0;
    // Waiting until the process is gone makes the exit code final before it is read.
    WaitForSingleObject(handleOf(m_process), INFINITE);
    m_ended = true;
    DWORD status = 0;
    // True only if the termination call succeeded and the exit code is KilledCode.
    return killed && GetExitCodeProcess(handleOf(m_process), &status) && status == KilledCode;
}

int runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::string commandLine = quoted(program);
    for (const std::string& argument : arguments)
        commandLine += " " + quoted(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    bool exited = GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // -1 when the exit code could not be read.
    return exited ? int(status) : -1;
}

void setEnvironment(const char* name, const char* value) {
    // A null value is set to empty, which _putenv_s treats as removing the variable.
    _putenv_s(name, value ? value : "");
}

#else

int runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    // posix_spawn takes char*; the strings outlive the call, and argv[0] is the program path.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // A child that a signal ended also gives -1.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

RunningProgram::RunningProgram(const std::string& program,
                               const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    m_started = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
    m_ended = !m_started;
    m_process = child;
}

RunningProgram::~RunningProgram() {
    kill();
}

bool RunningProgram::running() {
    int status = 0;
    // WNOHANG returns 0 while the child runs; the pid or an error marks it ended.
    if (!m_ended && ::waitpid(pid_t(m_process), &status, WNOHANG) != 0)
        m_ended = true;
    return !m_ended;
}

// Waiting with WUNTRACED blocks until the child has stopped, so it is stopped on return.
void RunningProgram::pause() {
    ::kill(pid_t(m_process), SIGSTOP);
    ::waitpid(pid_t(m_process), nullptr, WUNTRACED);
}

bool RunningProgram::kill() {
    if (m_ended)
        return false;
    ::kill(pid_t(m_process), SIGKILL);
    int status = 0;
    ::waitpid(pid_t(m_process), &status, 0);
    m_ended = true;
    // True only when the status shows death by SIGKILL.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void setEnvironment(const char* name, const char* value) {
    // A null value removes the variable.
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

#endif

} // namespace pondus::test
