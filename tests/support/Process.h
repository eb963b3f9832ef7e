#pragma once

#include <string>
#include <vector>

// Starting the project's own programs from a test, and the environment they see.
namespace pondus::test {

// Runs program with the arguments (each passed as one word) and waits for it;
// its exit status, or -1 when it could not be run or did not exit normally.
int runProgram(const std::string& program, const std::vector<std::string>& arguments);

// Sets (or, with nullptr, removes) a variable of this process's environment.
void setEnvironment(const char* name, const char* value);

} // namespace pondus::test
