// How long the BC4000 export takes over a store database of 10,000 weighed
// items (SQLite; "firebird" as first argument for the embedded Firebird
// engine), compared with the Astra XT export over the same items. The BC4000
// takes the value of every looked-up column from the settings as they are for
// each record; the Astra XT reads its column defaults once per run. The
// difference is the cost of doing so.

#include "WeighedItems.h"
#include "data/DataModule.h"
#include "exports/Exports.h"
#include "exports/SendContext.h"
#include "settings/IniFile.h"
#include "support/RecordingFrontend.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using pondus::test::Engine;

namespace {

constexpr int itemCount = 10000;

struct NoStart : pondus::ProgramStarter {
    void start(const std::string&, const std::vector<std::string>&) override {}
};

double run(void (*routine)(pondus::SendContext&), const std::string& target, const fs::path& app,
           pondus::IniFile& settings) {
    pondus::test::RecordingFrontend frontend;
    NoStart starter;
    pondus::TdmScale data("TILLV10", app.string(), frontend);
    pondus::SendContext context{app.string(),
                                settings,
                                frontend,
                                data,
                                starter,
                                "TILLV10",
                                target,
                                "",
                                "Send.txt",
                                false,
                                "'01/03/2026'",
                                "P1",
                                "",
                                "",
                                pondus::DateTime{2026, 3, 10, 12, 0, 0},
                                {}};
    auto start = std::chrono::steady_clock::now();
    routine(context);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    Engine engine = pondus::bench::engineOfArguments(argc, argv);
    pondus::test::TempFolder app;
    fs::current_path(app.path());
    pondus::test::StoreDatabase db(engine, app.path());
    db.exec(pondus::bench::weighedItemsScript(itemCount));
    pondus::IniFile settings(app.path() / "ScaleB.ini");
    for (const char* target : {"ISHIDA BC4000 (DIRECT SEND)", "ISHIDA ASTRA XT (DIRECT SEND)"}) {
        settings.writeString(target, "SOURCE_PLUL", "6");
        settings.writeString(target, "SOURCE_PRICEL", "6");
        settings.writeString(target, "SOURCE_DESCL", "24");
        for (const char* key : {"MarkFlag", "TimeFlag", "LabelFormat", "Tare", "Dept", "Group"})
            settings.writeString(target, key, "1");
    }
    double bc4000 =
        run(pondus::exportIshidaBc4000, "ISHIDA BC4000 (DIRECT SEND)", app.path(), settings);
    double astra =
        run(pondus::exportIshidaAstraXt, "ISHIDA ASTRA XT (DIRECT SEND)", app.path(), settings);
    std::printf("%s, %d items: BC4000 %.3f s (%.1f us per record), Astra XT %.3f s (%.1f us "
                "per record)\n",
                pondus::test::engineName(engine).c_str(), itemCount, bc4000,
                bc4000 / itemCount * 1e6, astra, astra / itemCount * 1e6);
    fs::current_path(app.path().parent_path());
    return 0;
}
