// What the send history adds to a send of 100,000 weighed items (SQLite;
// "firebird" as first argument for the embedded Firebird engine; --turns N
// for other than 15 turns): the same Astra XT send runs without its history
// entry and with it, in turns, and the median of the differences within a
// turn is set against the median send, for wall-clock and processor time.
// The entry holds the hashes of the two files written and the 100,000 records
// kept for the next dry run.
//
// Each send runs in a process of its own, as pondus-cli runs it. Within one
// process, what a send leaves in the C library's heap changes the time of the
// next by as much as the whole history costs (a page of fresh memory costs
// about 10 µs on the machine these figures come from): the same code measured
// from -4% to +5% there, depending on which send had run before.

#include "WeighedItems.h"
#include "base/Frontend.h"
#include "settings/IniFile.h"
#include "shell/SendWorkflow.h"
#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using pondus::test::Engine;

namespace {

constexpr int itemCount = 100000;
constexpr const char* target = "ISHIDA ASTRA XT (DIRECT SEND)";
constexpr const char* sendOnce = "--send-once";

// A window that shows nothing, so that only the send and its history are
// timed; an error or a warning ends the benchmark.
class FailingFrontend : public pondus::QuietFrontend {
public:
    void showErrorMessage(std::string_view text) override { fail(text); }
    void showErrorReport(std::string_view text) override { fail(text); }
    void showWarning(std::string_view text) override { fail(text); }

private:
    static void fail(std::string_view text) {
        std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
        std::exit(1);
    }
};

class NoStart : public pondus::ProgramStarter {
public:
    void start(const std::string&, const std::vector<std::string>&) override {}
    bool launches() const override { return false; }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The child: one send in the app folder, with or without its history entry;
// the seconds it took, wall-clock and processor time, go to the file named.
int sendOnceAndNoteTime(const fs::path& app, bool withHistory, const fs::path& timeFile) {
    fs::current_path(app);
    pondus::IniFile settings(app / "ScaleB.ini");
    pondus::SendRequest request;
    request.targetLabel = request.target = target;
    request.source = "TILLV10";
    request.targetFile = "Log\\Temp\\SendPlu.txt";
    request.clock = pondus::DateTime{2026, 3, 10, 12, 0, 0};
    pondus::Session session{app.string(), settings, ""};
    FailingFrontend frontend;
    NoStart starter;

    auto start = std::chrono::steady_clock::now();
    std::clock_t processorStart = std::clock();
    if (withHistory)
        pondus::runSend(request, session, frontend, starter);
    else
        pondus::runSendWithoutHistory(request, session, frontend, starter, {});
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double processorSeconds = double(std::clock() - processorStart) / CLOCKS_PER_SEC;
    std::ofstream(timeFile) << seconds << ' ' << processorSeconds << '\n';
    return 0;
}

void prepareAppFolder(Engine engine, const fs::path& app) {
    pondus::test::StoreDatabase db(engine, app);
    db.exec(pondus::bench::weighedItemsScript(itemCount));
    pondus::IniFile settings(app / "ScaleB.ini");
    settings.writeString("GENERAL", "DEFAULT_PRICE", "P1");
    settings.writeString(target, "SOURCE_PLUL", "6");
    settings.writeString(target, "SOURCE_PRICEL", "6");
    settings.writeString(target, "SOURCE_DESCL", "24");
}

struct SendTime {
    double seconds = 0;
    double processorSeconds = 0;
};

SendTime timedSend(const fs::path& app, bool withHistory) {
    fs::path timeFile = app / "send-seconds.txt";
    int status = pondus::test::runProgram(
        fs::canonical("/proc/self/exe").string(),
        {sendOnce, app.string(), withHistory ? "with" : "without", timeFile.string()});
    SendTime time;
    if (status != 0 || !(std::ifstream(timeFile) >> time.seconds >> time.processorSeconds)) {
        std::fprintf(stderr, "the send in a process of its own failed (status %d)\n", status);
        std::exit(1);
    }
    return time;
}

int turnsOfArguments(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--turns") == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    return 15;
}

// The median send without history, and the median of what the history added
// within a turn.
void printFigures(const char* what, const std::vector<double>& plain,
                  const std::vector<double>& recorded) {
    std::vector<double> added;
    for (size_t turn = 0; turn < plain.size(); ++turn)
        added.push_back(recorded[turn] - plain[turn]);
    double without = median(plain), difference = median(added);
    std::printf("  %s: without history %.3f s, with history %.3f s; history adds %.3f s "
                "(%.1f%%)\n",
                what, without, median(recorded), difference, difference / without * 100);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], sendOnce) == 0)
        return sendOnceAndNoteTime(argv[2], std::strcmp(argv[3], "with") == 0, argv[4]);

    Engine engine = pondus::bench::engineOfArguments(argc, argv);
    const int turns = turnsOfArguments(argc, argv);
    pondus::test::TempFolder app;
    prepareAppFolder(engine, app.path());

    // The two sends take turns, each going first in every other turn, so that
    // a machine that slows down or speeds up during the run favours neither.
    std::vector<double> plain, recorded, plainProcessor, recordedProcessor;
    for (int turn = 0; turn < turns; ++turn) {
        bool plainFirst = turn % 2 == 0;
        for (bool withHistory : {!plainFirst, plainFirst}) {
            SendTime time = timedSend(app.path(), withHistory);
            (withHistory ? recorded : plain).push_back(time.seconds);
            (withHistory ? recordedProcessor : plainProcessor).push_back(time.processorSeconds);
        }
    }
    std::printf("%s, %d items, medians of %d sends each, each in a process of its own, and of "
                "the differences within a turn:\n",
                pondus::test::engineName(engine).c_str(), itemCount, turns);
    printFigures("wall-clock", plain, recorded);
    printFigures("processor time", plainProcessor, recordedProcessor);
    return 0;
}
