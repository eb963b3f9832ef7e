// The link-program stand-ins as Windows programs, doing what the shell scripts
// beside this file do on Linux: append "FOLDER | NAME | WORDS" to
// standin-calls.log in the working folder; the Ishida drivers then write a
// driver log under the last of their words. Then each does what standin.ini in
// the working folder asks (see README.md). Names are taken as bytes in the
// system's code page (the ANSI functions), as Pondus passes them.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>

namespace {

std::string currentFolder() {
    char buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    return std::string(buffer, length);
}

// The name this program was started under: the Ishida driver is also copied
// as IshidaDriverSlpV.exe.
std::string ownName() {
    char buffer[MAX_PATH];
    std::string path(buffer, GetModuleFileNameA(nullptr, buffer, MAX_PATH));
    return path.substr(path.find_last_of("\\/") + 1);
}

void recordCall(const std::string& name, const std::vector<std::string>& words) {
    std::string line = currentFolder() + " | " + name + " |";
    for (const std::string& word : words)
        line += " " + word;
    std::ofstream log("standin-calls.log", std::ios::binary | std::ios::app);
    log << line << '\n';
}

void createParentFolders(const std::string& file) {
    for (size_t end = file.find_first_of("\\/"); end != std::string::npos;
         end = file.find_first_of("\\/", end + 1))
        CreateDirectoryA(file.substr(0, end).c_str(), nullptr);
}

// What standin.ini's [STANDIN] section asks for; without the file, nothing
// beyond recording the call.
struct StandinSettings {
    int exitCode = 0;
    double runSeconds = 0;
    std::string logFile;
    std::vector<std::string> logLines;
};

StandinSettings readStandinSettings() {
    StandinSettings settings;
    std::ifstream in("standin.ini", std::ios::binary);
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[STANDIN]";
            continue;
        }
        size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (key == "EXIT_CODE")
            settings.exitCode = std::atoi(value.c_str());
        else if (key == "RUN_SECONDS")
            settings.runSeconds = std::atof(value.c_str());
        else if (key == "LOG_FILE")
            settings.logFile = value;
        else if (key == "LOG_LINE")
            settings.logLines.push_back(value);
    }
    return settings;
}

// Appends the log lines, sleeps, and gives the exit status to end with.
int followStandinSettings(const StandinSettings& settings) {
    if (!settings.logFile.empty()) {
        createParentFolders(settings.logFile);
        std::ofstream log(settings.logFile, std::ios::binary | std::ios::app);
        for (const std::string& line : settings.logLines)
            log << line << "\r\n";
    }
    if (settings.runSeconds > 0)
        Sleep(DWORD(settings.runSeconds * 1000));
    return settings.exitCode;
}

#ifdef PONDUS_STANDIN_DRIVER_LOG
// All lines but the header line; -1 when the file cannot be read.
long pluLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return -1;
    long lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines > 0 ? lines - 1 : 0;
}

std::string now() {
    std::time_t clock = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&clock));
    return text;
}

// Called as: NAME SWITCHES... SEND_FILE SETUP_FILE LOG_FILE
int writeDriverLog(const std::string& name, const std::vector<std::string>& words) {
    if (words.size() < 3) {
        std::fprintf(stderr, "%s: expected the send file, the setup file and the log file\n",
                     name.c_str());
        return 2;
    }
    const std::string& send = words[words.size() - 3];
    const std::string& setup = words[words.size() - 2];
    const std::string& logFile = words[words.size() - 1];
    long lines = pluLines(send);
    std::ostringstream log;
    log << now() << " " << name << " started\r\n"
        << "Scale setup file: " << setup << "\r\n"
        << "PLU file: " << send << "\r\n";
    if (lines >= 0)
        log << "Sent " << lines << " PLU lines to the scale.\r\n"
            << now() << " " << name << " finished: OK\r\n";
    else
        log << "Cannot open the PLU file.\r\n" << now() << " " << name << " finished: FAILED\r\n";
    createParentFolders(logFile);
    std::ofstream(logFile, std::ios::binary) << log.str();
    return 0;
}
#endif

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    std::string name = ownName();
    recordCall(name, words);
#ifdef PONDUS_STANDIN_DRIVER_LOG
    if (int failed = writeDriverLog(name, words))
        return failed;
#endif
    return followStandinSettings(readStandinSettings());
}
