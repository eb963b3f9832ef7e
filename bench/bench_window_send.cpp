// What the window adds to a send: the CAS CL5000J send of 100,000 weighed
// items (SQLite) started by a click on the big target label of the main
// window, on the offscreen platform, against the same send run by the send
// workflow with a front end that shows nothing, as pondus-cli runs it.
//
// The window's send echoes every record into both export log panes and keeps
// the progress dialog up to date; the time until the window has nothing more
// to do (the panes laid out, the dialog closed) is what is measured. Each send
// runs in a process of its own, the two taking turns, and both wall-clock and
// processor time (user + system) are printed as medians.
//
//   bench_window_send [--items N] [--runs RUNS]

#include "WeighedItems.h"
#include "app/LogPane.h"
#include "app/MainWindow.h"
#include "base/Frontend.h"
#include "platform/DetachedStarter.h"
#include "settings/IniFile.h"
#include "shell/SendWorkflow.h"
#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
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

namespace {

constexpr const char* target = "CAS CL5000J";
constexpr const char* sendOnce = "--send-once";

struct Times {
    double wall = 0;
    double processor = 0;
};

Times now() {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    auto wall = std::chrono::steady_clock::now().time_since_epoch();
    return {std::chrono::duration<double>(wall).count(), double(cpu.tv_sec) + cpu.tv_nsec / 1e9};
}

Times since(const Times& start) {
    Times end = now();
    return {end.wall - start.wall, end.processor - start.processor};
}

[[noreturn]] void fail(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    std::exit(1);
}

// The front end of the send without a window: shows nothing and keeps no log
// lines, as pondus-cli without --log; an error or a warning ends the benchmark.
class FailingFrontend : public pondus::QuietFrontend {
public:
    void showErrorMessage(std::string_view text) override { fail(text); }
    void showErrorReport(std::string_view text) override { fail(text); }
    void showWarning(std::string_view text) override { fail(text); }
};

Times sendWithoutWindow(const fs::path& app) {
    pondus::IniFile settings(app / "ScaleB.ini");
    pondus::SendRequest request;
    request.targetLabel = request.target = target;
    request.source = "TILLV10";
    request.targetFile = settings.readString(target, "TARGET_FILE", "");
    request.clock = pondus::DateTime{2026, 3, 10, 12, 0, 0};
    pondus::Session session{app.string(), settings, ""};
    FailingFrontend frontend;
    pondus::DetachedStarter starter;
    Times start = now();
    pondus::runSend(request, session, frontend, starter);
    return since(start);
}

// Any box or dialog during the window's send is a failure.
int failOnDialog(QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    fail(box ? (box->windowTitle() + ": " + box->text()).toStdString()
             : "unexpected dialog " + dialog.objectName().toStdString());
}

void expectEveryRecordIn(const pondus::TfrmPonder& window, int items) {
    for (const char* pane : {"Memo1", "Memo2"}) {
        int lines = window.findChild<pondus::LogPane*>(pane)->lineCount();
        if (lines != 2 * items)
            fail(std::string(pane) + " holds " + std::to_string(lines) + " lines, not " +
                 std::to_string(2 * items));
    }
}

Times sendFromWindow(const fs::path& app, int items) {
    int argc = 1;
    char name[] = "bench_window_send";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    pondus::TfrmPonder window(app.string(), failOnDialog);
    window.show();
    QCoreApplication::processEvents();

    Times start = now();
    QTest::mouseClick(window.findChild<QLabel*>("lblISchida1"), Qt::LeftButton);
    QCoreApplication::processEvents();
    Times taken = since(start);
    expectEveryRecordIn(window, items);
    return taken;
}

// The child: one send, from the window or without one; its times go to the
// file named.
int sendOnceAndNoteTimes(const fs::path& app, bool fromWindow, int items,
                         const fs::path& timeFile) {
    fs::current_path(app);
    Times taken = fromWindow ? sendFromWindow(app, items) : sendWithoutWindow(app);
    std::ofstream(timeFile) << taken.wall << ' ' << taken.processor << '\n';
    return 0;
}

void prepareAppFolder(const fs::path& app, int items) {
    pondus::test::StoreDatabase db(pondus::test::Engine::Sqlite, app);
    db.exec(pondus::bench::weighedItemsScript(items));
    // The link program's folder, where the PLU list file goes too.
    fs::create_directories(app / "Scale" / "Cas");
    fs::copy_file(fs::path(PONDUS_STANDINS_DIR) / "CasLink.exe",
                  app / "Scale" / "Cas" / "CasLink.exe");
    pondus::IniFile settings(app / "ScaleB.ini");
    settings.writeString("GENERAL", "DEFAULT_SOURCE", "TILLV10");
    settings.writeString("GENERAL", "DEFAULT_TARGET", target);
    settings.writeString("GENERAL", "DEFAULT_PRICE", "P1");
    settings.writeString("GENERAL", "FILE_LOG", "Y");
    settings.writeString(target, "TARGET_FILE", "Log\\Temp\\CasPlu.txt");
    settings.writeString(target, "SOURCE_PLUL", "6");
    settings.writeString(target, "SOURCE_PRICEL", "6");
    settings.writeString(target, "SOURCE_DESCL", "24");
}

Times timedSend(const fs::path& app, bool fromWindow, int items) {
    fs::path timeFile = app / "send-times.txt";
    fs::remove(timeFile);
    int status = pondus::test::runProgram(fs::canonical("/proc/self/exe").string(),
                                          {sendOnce, app.string(), fromWindow ? "window" : "plain",
                                           std::to_string(items), timeFile.string()});
    Times taken;
    if (status != 0 || !(std::ifstream(timeFile) >> taken.wall >> taken.processor))
        fail("the send in a process of its own failed (status " + std::to_string(status) + ")");
    return taken;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
    std::vector<double> wall, processor;
    void add(const Times& times) {
        wall.push_back(times.wall);
        processor.push_back(times.processor);
    }
};

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

int argumentValue(int argc, char** argv, const char* option, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], sendOnce) == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return sendOnceAndNoteTimes(argv[2], std::strcmp(argv[3], "window") == 0,
                                    std::atoi(argv[4]), argv[5]);
    }
    const int items = argumentValue(argc, argv, "--items", 100000);
    const int runs = argumentValue(argc, argv, "--runs", 5);

    pondus::test::TempFolder app;
    prepareAppFolder(app.path(), items);
    std::printf("load average before: %.2f\n", loadAverage());

    // The two take turns, each going first in every other turn, so that a
    // machine that slows down or speeds up during the run favours neither.
    Series window, plain;
    for (int run = 0; run < runs; ++run) {
        bool windowFirst = run % 2 == 0;
        for (bool fromWindow : {windowFirst, !windowFirst}) {
            Times taken = timedSend(app.path(), fromWindow, items);
            (fromWindow ? window : plain).add(taken);
            std::printf("  %-14s %6.3f s, processor %6.3f s\n",
                        fromWindow ? "window" : "without window", taken.wall, taken.processor);
        }
    }
    std::printf("%s, %d items, median of %d sends each, a process per send (load average after "
                "%.2f):\n"
                "  from the window %.3f s (processor %.3f s)\n"
                "  without window  %.3f s (processor %.3f s)\n"
                "  window / without window: %.2f (processor %.2f)\n",
                target, items, runs, loadAverage(), median(window.wall), median(window.processor),
                median(plain.wall), median(plain.processor),
                median(window.wall) / median(plain.wall),
                median(window.processor) / median(plain.processor));
    return 0;
}
