/*
 * Checks a send without making it. For each requested target model it reads the settings, field
 * widths, output folders and link program. When those are readable and the model takes the source,
 * it walks the stock records as the send would and collects problems in the records and, against
 * the last completed send, in prices and item counts. The data module is opened once, with a
 * frontend that keeps its errors, and is shared with every target. Each Report appends to the one
 * problem vector that runCheck returns, tagged with its target.
 */
#include "shell/Check.h"

#include "base/Error.h"
#include "base/Frontend.h"
#include "base/Text.h"
#include "data/DataModule.h"
#include "data/PluRecord.h"
#include "data/RecordPaths.h"
#include "data/SourceSystems.h"
#include "exports/ExportRun.h"
#include "exports/SendContext.h"
#include "exports/TargetModels.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "shell/History.h"
#include "shell/Startup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

namespace pondus {

namespace {

// Shows nothing; keeps the errors the data module reports while it opens.
class CheckFrontend : public QuietFrontend {
public:
    // The errors in the order they were reported; runCheck turns each into a database-unavailable
    // problem once the data module has opened.
    std::vector<std::string> errors;

    void showErrorMessage(std::string_view text) override { errors.emplace_back(text); }
    void showErrorReport(std::string_view text) override { errors.emplace_back(text); }
};

// Its start does nothing, so no program the context would start runs during a check.
class NoStarter : public ProgramStarter {
public:
    void start(const std::string&, const std::vector<std::string>&) override {}
};

// The problems of one target model, in the order they are found.
class Report {
public:
    // Holds a reference to the problem vector, so it must not outlive it; the source-wide report
    // uses an empty target.
    Report(std::string target, std::vector<CheckProblem>& problems)
        : m_target(std::move(target)), m_problems(problems) {}

    // The kind is a short tag such as "bad-setting"; the items are usually the PLU codes
    // concerned.
    void add(std::string kind, std::string message, std::vector<std::string> items = {}) {
        m_problems.push_back({std::move(kind), m_target, std::move(message), std::move(items)});
    }
    const std::string& target() const { return m_target; }

private:
    std::string m_target;
    std::vector<CheckProblem>& m_problems;
};

// For example keyName("GENERAL", "CALCULATION_PLU") gives "[GENERAL] CALCULATION_PLU".
std::string keyName(std::string_view section, std::string_view key) {
    return "[" + std::string(section) + "] " + std::string(key);
}

// A whole number as the send reads it; a bad-setting problem when it is not
// one, or not from lowest to highest.
std::optional<int> wholeNumber(const IniFile& settings, std::string_view section,
                               std::string_view key, std::string_view defaultText, Report& report,
                               int lowest = std::numeric_limits<int>::min(),
                               int highest = std::numeric_limits<int>::max()) {
    // With the default bounds of the whole int range, only text that is not a whole number fails.
    try {
        return settings.readWholeNumberIn(section, key, defaultText, lowest, highest);
    } catch (const Error& error) {
        report.add("bad-setting", keyName(section, key) + ": " + error.what());
        return std::nullopt;
    }
}

// A yes/no setting that is not a whole number reads as its default, silently.
void checkYesNo(const IniFile& settings, std::string_view section, std::string_view key,
                Report& report) {
    // readInteger gives its default for anything not a whole number, so two reads with different
    // defaults tell the cases apart: a stored 0 reads 0 and 0, a stored 1 reads 1 and 1, and only
    // a non-number gives 0 then 1.
    bool notNumber =
        settings.readInteger(section, key, 0) == 0 && settings.readInteger(section, key, 1) == 1;
    std::string text = settings.readString(section, key, "");
    // A missing or empty value also gives both defaults; the text test keeps those from being
    // reported.
    if (notNumber && !text.empty())
        report.add("bad-setting", keyName(section, key) + ": '" + text +
                                      "' is not a whole number; the send reads it as no");
}

// False when a whole number the send reads first is not one: the send would
// stop before its first record.
bool checkSettings(const IniFile& settings, const TargetModel& model, Report& report) {
    // All three are read before any result is tested, so every bad one gets its own problem.
    auto plu = wholeNumber(settings, "GENERAL", "CALCULATION_PLU", "0", report);
    auto scale = wholeNumber(settings, "GENERAL", "CALCULATION_SCALE", "1", report);
    auto factor = wholeNumber(settings, "GENERAL", "CALCULATION_VALUE", "1", report);
    // An empty optional never equals 0, so only a readable 0 is reported here.
    if (factor == 0)
        report.add("bad-setting", keyName("GENERAL", "CALCULATION_VALUE") +
                                      " is 0: every price would fail or become 0.00");
    checkYesNo(settings, "GENERAL", "BARCODE_PLUCODE", report);
    // Only the range from 0 up is checked; the value itself is not used.
    wholeNumber(settings, "GENERAL", "HISTORY_KEEP_SENDS", "5", report, 0);
    // The log-file flag only matters for a model whose link has a log file.
    if (!model.link.logFile.empty())
        checkYesNo(settings, model.name, "DELETE_LOG_FILE", report);
    return plu && scale && factor;
}

// False when a width is not a whole number; a width of zero or less is reported but still counts
// as readable.
bool checkWidths(const IniFile& settings, const TargetModel& model, Report& report) {
    bool readable = true;
    for (const char* key : {"SOURCE_PLUL", "SOURCE_PRICEL", "SOURCE_DESCL"}) {
        std::optional<int> width = wholeNumber(settings, model.name, key, "0", report);
        // Written so the loop goes on after a failure and every key is checked.
        readable = readable && width;
        if (width && *width <= 0)
            report.add("width-zero", keyName(model.name, key) + " is " + std::to_string(*width) +
                                         ": the field is empty on every line");
    }
    return readable;
}

// For example "C:\out\plu.txt" gives "C:\out" and "plu.txt" gives "", which checkFiles does not
// test.
std::string folderOf(std::string_view name) {
    size_t separator = name.find_last_of("\\/");
    return separator == std::string_view::npos ? "" : std::string(name.substr(0, separator));
}

void checkFiles(const IniFile& settings, const TargetModel& model, const std::string& appFolder,
                Report& report) {
    // An empty TARGET_FILE falls back to the model's default file in the application folder.
    std::string targetFile = settings.readString(model.name, "TARGET_FILE", "");
    if (targetFile.empty())
        targetFile = defaultTargetFile(&model, appFolder);
    std::vector<std::string> written{targetFile};
    // A model with a link program also writes a second file, by default the link's list file.
    if (model.hasLinkProgram())
        written.push_back(settings.readString(model.name, "TARGET_FILE_2", model.link.listFile));
    for (const std::string& name : written) {
        std::string folder = folderOf(name);
        if (!folder.empty() && !folderExists(folder))
            report.add("folder-missing", "The folder of " + name + " does not exist");
    }
    if (!model.hasLinkProgram())
        return;
    std::string program = linkProgramOf(settings, model, appFolder);
    if (!fileExists(program))
        report.add("link-program-missing", "The link program " + program +
                                               " does not exist: the scale would not get the file");
}

// The PLU codes of one target's records and their code fields, in the order
// of the walk. The texts lie one after the other in one buffer and a code
// field, a beginning of its code, is only a length: a node per code in maps
// and sets took more memory than the whole send. The searches sort record
// numbers, not the records.
class CodeTable {
public:
    // When the code starts with the field, the field is kept as a length from the code's own
    // bytes: code "123456" with field "1234" adds no bytes for the field.
    void add(std::string_view code, std::string_view field, bool cut) {
        Text codeText = store(code);
        Text fieldText =
            startsWith(code, field) ? Text{codeText.begin, uint32_t(field.size())} : store(field);
        m_records.push_back({codeText, fieldText, cut});
    }

    // Codes held by more than one record, in the order their second record came.
    std::vector<std::string> duplicates() const {
        // Ties are broken by record number, so within a run of one code the records are in walk
        // order and first[1] is the second record.
        std::vector<uint32_t> byCode = sortedRecords([&](uint32_t a, uint32_t b) {
            return std::pair(codeOf(a), a) < std::pair(codeOf(b), b);
        });
        std::vector<uint32_t> seconds;
        // For example codes A, B, A, C, B as records 0 to 4 give runs A{0,2}, B{1,4}, C{3};
        // seconds {2,4} yield "A", "B".
        forEachRun(byCode.begin(), byCode.end(), &CodeTable::codeOf, [&](auto first, auto last) {
            if (last - first > 1)
                seconds.push_back(first[1]);
        });
        std::sort(seconds.begin(), seconds.end());
        return codesOf(seconds);
    }

    // Codes that differ but share a code field once one of them was cut: by
    // code field, then by code.
    std::vector<std::string> cutCollisions() const {
        // Sorting by field and then code puts each field's codes together, in code order, inside
        // its run.
        std::vector<uint32_t> byField = sortedRecords([&](uint32_t a, uint32_t b) {
            return std::pair(fieldOf(a), codeOf(a)) < std::pair(fieldOf(b), codeOf(b));
        });
        std::vector<uint32_t> colliding;
        forEachRun(byField.begin(), byField.end(), &CodeTable::fieldOf, [&](auto first, auto last) {
            // A field whose records were none of them cut is skipped.
            if (std::none_of(first, last,
                             [this](uint32_t record) { return m_records[record].cut; }))
                return;
            std::vector<uint32_t> sharing; // a record of each code
            // One record is kept for each distinct code in the run; two or more mean different
            // codes end up with the same field.
            forEachRun(first, last, &CodeTable::codeOf,
                       [&](auto run, auto) { sharing.push_back(*run); });
            if (sharing.size() > 1)
                colliding.insert(colliding.end(), sharing.begin(), sharing.end());
        });
        return codesOf(colliding);
    }

private:
    // Offsets into m_bytes rather than views, because appending to m_bytes may move its bytes.
    struct Text {
        uint32_t begin;
        uint32_t size;
    };
    struct Record {
        Text code;
        Text field;
        bool cut;
    };

    Text store(std::string_view bytes) {
        // The offset is taken before the append, so it points at the first byte added.
        Text stored{uint32_t(m_bytes.size()), uint32_t(bytes.size())};
        m_bytes.append(bytes);
        return stored;
    }
    // The view is valid only until the next append; the sorts and runs use it after all records
    // are added.
    std::string_view text(Text stored) const {
        return std::string_view(m_bytes).substr(stored.begin, stored.size);
    }
    std::string_view codeOf(uint32_t record) const { return text(m_records[record].code); }
    std::string_view fieldOf(uint32_t record) const { return text(m_records[record].field); }
    std::vector<std::string> codesOf(const std::vector<uint32_t>& records) const {
        std::vector<std::string> codes;
        codes.reserve(records.size());
        for (uint32_t record : records)
            codes.emplace_back(codeOf(record));
        return codes;
    }
    // The record numbers, in the walk's order, sorted by less.
    template <class Less> std::vector<uint32_t> sortedRecords(Less less) const {
        // Record numbers 0 to n-1, which the sort then reorders; the records themselves stay in
        // place.
        std::vector<uint32_t> records(m_records.size());
        std::iota(records.begin(), records.end(), 0);
        std::sort(records.begin(), records.end(), less);
        return records;
    }
    using TextOf = std::string_view (CodeTable::*)(uint32_t) const;
    // Calls visit(begin, end) for each run of sorted record numbers whose texts
    // textOf are equal.
    template <class Iterator, class Visit>
    void forEachRun(Iterator first, Iterator last, TextOf textOf, Visit visit) const {
        // The records must be sorted by textOf so equal texts lie together; each record is
        // compared once, so a walk over all runs is linear.
        while (first != last) {
            const std::string_view runText = (this->*textOf)(*first);
            Iterator end = std::find_if(
                first, last, [&](uint32_t record) { return (this->*textOf)(record) != runText; });
            visit(first, end);
            first = end;
        }
    }

    std::string m_bytes;
    std::vector<Record> m_records;
};

// What the records of one target would carry, gathered over the walk.
class RecordFindings {
public:
    explicit RecordFindings(const FieldWidths& widths) : m_widths(widths) {}

    void add(const PluRecord& record, bool controlBytes) {
        const std::string& code = record.pluCode;
        // A price width of zero or less turns the check off; with width 6, the text "1234.50" (7
        // characters) is reported.
        if (m_widths.price > 0 && int(record.priceText.size()) > m_widths.price)
            m_priceCut.push_back(code);
        // A negative price is told by a leading '-' in the formatted price.
        if (!record.formattedPrice.empty() && record.formattedPrice.front() == '-')
            m_negative.push_back(code);
        if (controlBytes)
            m_controlBytes.push_back(code);
        // A code counts as cut only when the code width is positive and the code is longer.
        m_codes.add(code, record.codeField, m_widths.code > 0 && int(code.size()) > m_widths.code);
    }

    // Problems come in a fixed order: price-cut, negative-price, duplicate-plu,
    // code-cut-collision, control-bytes.
    void report(Report& report) const {
        if (!m_priceCut.empty())
            report.add("price-cut",
                       "Price texts longer than the price width of " +
                           std::to_string(m_widths.price) + ": the leftmost digits would be sent",
                       m_priceCut);
        if (!m_negative.empty())
            report.add("negative-price", "Effective prices below zero", m_negative);
        if (auto duplicates = m_codes.duplicates(); !duplicates.empty())
            report.add("duplicate-plu", "PLU codes held by more than one stock item",
                       std::move(duplicates));
        if (auto collisions = m_codes.cutCollisions(); !collisions.empty())
            report.add("code-cut-collision",
                       "PLU codes that become equal when cut to the code width of " +
                           std::to_string(m_widths.code),
                       std::move(collisions));
        if (!m_controlBytes.empty())
            report.add("control-bytes", "Texts holding control bytes, which would go out as blanks",
                       m_controlBytes);
    }

private:
    FieldWidths m_widths;
    std::vector<std::string> m_priceCut, m_negative, m_controlBytes;
    CodeTable m_codes;
};

// A price text as a number: digits with a decimal point and a sign where the
// model's format has them; nothing for any other text.
std::optional<double> priceValue(std::string_view text) {
    std::string trimmed = trimBlanks(text);
    // Only a sign, a point and digits pass, so blanks inside or letters give nothing.
    if (trimmed.empty() || trimmed.find_first_not_of("-.0123456789") != std::string::npos)
        return std::nullopt;
    try {
        size_t used = 0;
        double value = std::stod(trimmed, &used);
        // The whole text must be used: "12.50" gives 12.5, "1-2" passes the filter but stod stops
        // after "1", so nothing; "-" makes stod throw, caught below.
        return used == trimmed.size() ? std::optional(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The price texts of the last completed send by PLU code, in one buffer
// sorted by code: a map of strings would take more memory than the walk.
class SentPrices {
public:
    void add(std::string_view code, std::string_view price) {
        uint32_t begin = uint32_t(m_bytes.size());
        // Code and price lie side by side, so the price starts at begin plus codeSize.
        m_bytes.append(code).append(price);
        m_entries.push_back({begin, uint32_t(code.size()), uint32_t(price.size())});
    }
    // Must run after the last add and before any priceOf; the stable sort keeps equal codes in the
    // order added, so a repeated code finds its first entry.
    void sort() {
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [this](const Entry& a, const Entry& b) { return codeOf(a) < codeOf(b); });
    }
    std::optional<std::string_view> priceOf(std::string_view code) const {
        // A binary search that finds the first entry whose code is not less than the one wanted.
        auto found = std::lower_bound(
            m_entries.begin(), m_entries.end(), code,
            [this](const Entry& entry, std::string_view wanted) { return codeOf(entry) < wanted; });
        if (found == m_entries.end() || codeOf(*found) != code)
            return std::nullopt;
        return std::string_view(m_bytes).substr(found->begin + found->codeSize, found->priceSize);
    }

private:
    struct Entry {
        uint32_t begin, codeSize, priceSize;
    };
    std::string_view codeOf(const Entry& entry) const {
        return std::string_view(m_bytes).substr(entry.begin, entry.codeSize);
    }
    std::string m_bytes;
    std::vector<Entry> m_entries;
};

// The send against the last completed send of its model: prices that jumped,
// items that went missing, a send of nothing. Each kind is off when its
// percentage setting is 0.
class Guards {
public:
    // The history is read only for the guards that are on; trailing blanks are cut from the sent
    // texts, as from the record's, so padded texts still match.
    Guards(const std::string& appFolder, const std::string& target, int pricePercent,
           int itemsPercent)
        : m_pricePercent(pricePercent), m_itemsPercent(itemsPercent) {
        if (m_pricePercent > 0) {
            forEachKeptRecord(appFolder, target, [this](const SentRecord& record) {
                m_sent.add(withoutTrailingBlanks(record.pluCode),
                           withoutTrailingBlanks(record.priceText));
            });
            m_sent.sort();
        }
        if (m_itemsPercent > 0)
            m_lastFullSend = lastFullSendRecords(appFolder, target);
    }

    void add(const PluRecord& record) {
        // Counted even with the price guard off, since the empty and dropped checks need the
        // count.
        ++m_items;
        if (m_pricePercent <= 0)
            return;
        std::string code = withoutTrailingBlanks(record.pluCode);
        std::optional<std::string_view> sent = m_sent.priceOf(code);
        // A code not in the last send, or a price that is not a number, is never a jump.
        if (sent && jumped(*sent, withoutTrailingBlanks(record.priceText)))
            m_jumps.push_back(std::move(code));
    }

    void report(Report& report) const {
        if (!m_jumps.empty())
            report.add("price-jump",
                       "Prices that differ by more than " + std::to_string(m_pricePercent) +
                           "% from the last completed send",
                       m_jumps);
        // The empty send is reported whatever the percentages are.
        if (m_items == 0)
            report.add("empty-send", "The send would carry no item");
        else if (m_lastFullSend && m_items * 100 < *m_lastFullSend * m_itemsPercent)
            report.add("items-dropped", "The send would carry " + std::to_string(m_items) +
                                            " items, fewer than " + std::to_string(m_itemsPercent) +
                                            "% of the " + std::to_string(*m_lastFullSend) +
                                            " of the last completed send of every item");
    }

private:
    // Equal or unreadable prices never jump; from 0 any change does; else with 50%, 10.00 to 16.00
    // gives 600 > 500, a jump, and 15.00 gives 500, not one.
    bool jumped(std::string_view before, std::string_view now) const {
        std::optional<double> old = priceValue(before), current = priceValue(now);
        if (!old || !current || *old == *current)
            return false;
        if (*old == 0)
            return true;
        return std::abs(*current - *old) * 100 > std::abs(*old) * m_pricePercent;
    }

    int m_pricePercent;
    int64_t m_itemsPercent;
    SentPrices m_sent;
    std::optional<int64_t> m_lastFullSend;
    int64_t m_items = 0;
    std::vector<std::string> m_jumps;
};

void checkRecords(SendContext& context, const TargetModel& model, Report& report,
                  std::optional<Guards>& guards) {
    SourcePath path = model.recordPathFor(context.source);
    PathSets sets = pathSetsOf(context.data, path);
    // Without an open stock table nothing is walked and nothing, not even the guard results, is
    // reported.
    if (!sets.stock.isOpen())
        return;
    ExportRun run(context);
    // The widths must be read before widths() hands them to the findings.
    run.readWidths();
    RecordFindings findings(run.widths());
    // The price table is moved to its first row before the walk.
    if (sets.price)
        sets.price->first();
    for (sets.stock.first(); !sets.stock.eof(); sets.stock.next()) {
        try {
            PluRecord record = run.records().recordOf(path, sets);
            findings.add(record, sentTextsHaveControlBytes(sets.stock, path));
            if (guards)
                guards->add(record);
        } catch (const Error& error) {
            report.add("send-error", std::string("The send would stop: ") + error.what());
            findings.report(report);
            return;
        }
    }
    findings.report(report);
    if (guards)
        guards->report(report);
}

// A guard percentage above this is a typing error, not a setting.
constexpr int MaxGuardPercent = 1000;

// The guards of the target, with the settings that tune them; none when a
// setting is not a whole number or the history cannot be read, which the
// report then says.
std::optional<Guards> guardsOf(const IniFile& settings, const std::string& appFolder,
                               Report& report) {
    // Both percentages must lie from 0 to 1000; either unreadable gives no guards.
    auto price =
        wholeNumber(settings, "GENERAL", "PRICE_GUARD_PERCENT", "50", report, 0, MaxGuardPercent);
    auto items =
        wholeNumber(settings, "GENERAL", "ITEMS_GUARD_PERCENT", "50", report, 0, MaxGuardPercent);
    if (!price || !items)
        return std::nullopt;
    try {
        // Builds the Guards inside the optional; its constructor reads the history and may throw.
        return std::optional<Guards>(std::in_place, appFolder, report.target(), *price, *items);
    } catch (const Error& error) {
        report.add("history-unreadable", error.what());
        return std::nullopt;
    }
}

} // namespace

std::vector<CheckProblem> runCheck(const CheckRequest& request, const std::string& appFolder,
                                   IniFile& settings) {
    std::vector<CheckProblem> problems;
    // Problems not tied to a target carry the empty target.
    Report source("", problems);
    const bool tillv10 = sourceSystemOf(request.source) == SourceSystem::Tillv10;
    // Only a Tillv10 source needs the POSAPP alias.
    if (tillv10 && !aliasKnown(appFolder, "POSAPP"))
        source.add("database-unavailable", "No Alias : [POSAPP]");

    CheckFrontend frontend;
    TdmScale data(request.source, appFolder, frontend);
    // The data module reports its opening errors through the frontend, which holds them until now.
    for (const std::string& error : frontend.errors)
        source.add("database-unavailable", error);
    // The Tillv10 price table is filtered once to the DEFAULT_PRICE level and kept so for every
    // target.
    if (tillv10 && data.tblStockPrice().isOpen()) {
        data.tblStockPrice().setFilterText(
            priceLevelFilter(settings.readString("GENERAL", "DEFAULT_PRICE", "")));
        data.tblStockPrice().setFiltered(true);
    }
    // Read once and shared by every target's context.
    const std::string flagCode = readRegisterValues(appFolder).flagCode;

    NoStarter starter;
    for (const std::string& target : request.targets) {
        Report report(target, problems);
        // An unknown target gets one problem and no further checks.
        const TargetModel* model = findTargetModel(target);
        if (!model) {
            report.add("unknown-model", unknownModelText(target));
            continue;
        }
        bool readable = checkSettings(settings, *model, report);
        // checkWidths comes first in the expression so it runs even when the settings already
        // failed.
        readable = checkWidths(settings, *model, report) && readable;
        // Files are checked even when settings are unreadable, since their checks need no record.
        checkFiles(settings, *model, appFolder, report);
        // Records are walked only when every setting the send reads first is readable and the
        // model takes this source.
        if (!readable || !model->takes(request.source))
            continue;
        // The file names and changed-since text are left empty and recordSink is left at its
        // default value.
        SendContext context{
            .appFolder = appFolder,
            .settings = settings,
            .frontend = frontend,
            .data = data,
            .starter = starter,
            .source = request.source,
            .target = target,
            .sourceFile = "",
            .targetFile = "",
            .changedSinceText = "",
            .defaultPriceLevel = settings.readString("GENERAL", "DEFAULT_PRICE", ""),
            .v8PriceLevel = settings.readString("GENERAL", "V8_DEFAULT_PRICE", ""),
            .flagCode = flagCode,
            .clock = request.clock,
            .recordSink = {},
        };
        // Built for each target, so each compares with that target's own history.
        std::optional<Guards> guards = guardsOf(settings, appFolder, report);
        try {
            checkRecords(context, *model, report, guards);
        } catch (const Error& error) {
            report.add("send-error", std::string("The send would stop: ") + error.what());
        }
    }
    // One vector for all targets, grouped by target in request order, source-wide problems first.
    return problems;
}

} // namespace pondus
