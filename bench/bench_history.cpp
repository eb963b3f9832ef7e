// What the send history adds to a send of 100,000 weighed items (SQLite;
// "firebird" as first argument for the embedded Firebird engine): the same
// Astra XT send runs without its history entry and with it, in turns, and the
// median of the differences within a turn is set against the median send.
// The entry holds the hashes of the two files written and the 100,000 records
// kept for the next dry run.

#include "WeighedItems.h"
#include "base/Frontend.h"
#include "settings/IniFile.h"
#include "shell/SendWorkflow.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using pondus::test::Engine;

namespace {

constexpr int itemCount = 100000;
constexpr int turns = 9;
constexpr const char* target = "ISHIDA ASTRA XT (DIRECT SEND)";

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

double seconds(const std::function<void()>& action) {
    auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    Engine engine = pondus::bench::engineOfArguments(argc, argv);
    pondus::test::TempFolder app;
    fs::current_path(app.path());
    pondus::test::StoreDatabase db(engine, app.path());
    db.exec(pondus::bench::weighedItemsScript(itemCount));
    pondus::IniFile settings(app.path() / "ScaleB.ini");
    settings.writeString("GENERAL", "DEFAULT_PRICE", "P1");
    settings.writeString(target, "SOURCE_PLUL", "6");
    settings.writeString(target, "SOURCE_PRICEL", "6");
    settings.writeString(target, "SOURCE_DESCL", "24");

    pondus::SendRequest request;
    request.targetLabel = request.target = target;
    request.source = "TILLV10";
    request.targetFile = "Log\\Temp\\SendPlu.txt";
    request.clock = pondus::DateTime{2026, 3, 10, 12, 0, 0};
    pondus::Session session{app.str(), settings, ""};
    FailingFrontend frontend;
    NoStart starter;

    // The two sends take turns, each going first in every other turn, so that
    // a machine that slows down or speeds up during the run favours neither.
    std::vector<double> plain, recorded, added;
    auto sendPlain = [&] {
        plain.push_back(seconds(
            [&] { pondus::runSendWithoutHistory(request, session, frontend, starter, {}); }));
    };
    auto sendRecorded = [&] {
        recorded.push_back(seconds([&] { pondus::runSend(request, session, frontend, starter); }));
    };
    for (int turn = 0; turn < turns; ++turn) {
        if (turn % 2 == 0) {
            sendPlain();
            sendRecorded();
        } else {
            sendRecorded();
            sendPlain();
        }
        added.push_back(recorded.back() - plain.back());
    }
    double without = median(plain), with = median(recorded), difference = median(added);
    std::printf("%s, %d items, median of %d sends: without history %.3f s, with history %.3f s; "
                "median of the differences within a turn: history adds %.3f s (%.1f%%)\n",
                pondus::test::engineName(engine).c_str(), itemCount, turns, without, with,
                difference, difference / without * 100);
    fs::current_path(app.path().parent_path());
    return 0;
}
