#pragma once

#include <string>
#include <vector>

// Starting the project's own programs from a test, and the environment they see.
namespace pondus::test {

// Runs program with the arguments (each passed as one word) and waits for it;
// its exit status, or -1 when it could not be run or did not exit normally.
int runProgram(const std::string& program, const std::vector<std::string>& arguments);

// A program started without waiting for it, to be paused and killed from
// outside: SIGSTOP and SIGKILL on POSIX, its main thread suspended and
// TerminateProcess on Windows. Killed and waited for when destroyed.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return m_started; }
    // False once the program has ended.
    bool running();
    // Stops the program where it is; it does nothing until killed.
    void pause();
    // Kills the program and waits for it; true when the kill is what ended it.
    bool kill();

private:
    bool m_started = false;
    bool m_ended = false;
    long long m_process = 0;
    long long m_thread = 0;
};

// Sets (or, with nullptr, removes) a variable of this process's environment.
void setEnvironment(const char* name, const char* value);

} // namespace pondus::test
