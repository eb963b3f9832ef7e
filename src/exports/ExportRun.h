#pragma once

#include "data/PluRecord.h"
#include "data/RecordPaths.h"
#include "exports/SendContext.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pondus {

class IniFile;
class FileCopy;
class OutputFile;
class RecordSet;
struct TargetModel;

// The frame every export routine runs: the clock taken once, the progress
// dialog, the scaling and the widths, the log panes, the per-record progress
// and log lines, and the finish that restores the window. An export that ends
// by an error leaves every earlier file as it was (its files are put in place
// only when it completes) and the window restored, when its run goes out of
// scope.
class ExportRun {
public:
    // Takes the clock, shows the progress dialog, reads the scaling (a setting
    // that is not a whole number fails here) and disables SEND and Cancel.
    explicit ExportRun(SendContext& context);
    ~ExportRun();
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    // The widths of the target model's section, each checked by readWidth.
    void readWidths();

    // What the walk writes for the stock set's current record: the record
    // for Memo1, the scale line for Memo2 and the scale file, and the line
    // of the PLU list file when there is one.
    struct RecordLines {
        PluRecord plu;
        std::string line;
        std::string listLine;
        ScaleParts parts; // sales mode, shelf life and date flag, where the model has them
    };
    // The files of a walk, all recreated empty: the scale file (a header
    // line first when there is one), then the PLU list file.
    struct Files {
        std::string scaleFile;
        std::optional<std::string> header;
        std::optional<std::string> listFile;
    };
    // The one walk of a stock set: clears the log panes, counts the records,
    // opens the files, moves the price query (if any) and the stock set to
    // their first rows, then per record moves the gauge, builds the record's
    // lines (an error there logs and writes nothing of it), logs and writes
    // them; closes the files at the end.
    void walk(RecordSet& stock, RecordSet* price, const Files& files,
              const std::function<RecordLines()>& linesOf);

    // Prepares the records of the walk with the run's clock, scaling and widths.
    RecordPreparer& records() { return m_records; }

    // Shows "Data Export Completed", then restores the window.
    void finishWithMessage();
    // Restores the window (the direct-send routines start their program first).
    void finish();

    SendContext& context() { return m_context; }
    const std::string& section() const { return m_context.target; }
    const Clock& clock() const { return m_terms.clock; }
    const Scaling& scaling() const { return m_terms.scaling; }
    const FieldWidths& widths() const { return m_terms.widths; }
    int lineCounter() const { return m_lineCounter; }

private:
    void start(RecordSet& stock);
    void switchIn(const std::vector<OutputFile*>& files);
    FileCopy* copyOf(const std::string& name);
    // The lines of the current record; an error there names the item by its PLU code.
    RecordLines linesOfItem(const RecordSet& stock, const std::function<RecordLines()>& linesOf);
    void advance();
    void logRecord(const PluRecord& record, const ScaleParts& parts);
    void logLine(std::string_view line);

    SendContext& m_context;
    RecordTerms m_terms;
    RecordPreparer m_records{m_context.settings, m_terms};
    int m_recordCount = 0;
    int m_progressCounter = 0;
    int m_lineCounter = 0;
    bool m_finished = false;
};

// A field width: no scale line needs more, and a mistyped one would fill the
// disk before the export ends.
constexpr int MaxWidth = 1000;
// A width setting (default "0"); one above MaxWidth fails with an error that
// names the section and the key.
int readWidth(const IniFile& settings, const std::string& section, std::string_view key);

// The texts of a section that the comma-separated scale lines carry as they stand.
struct TargetFields {
    std::string symbol; // TARGET_SYMBOL, the ESC byte when the key is missing
    std::string field1;
    std::string field2;
    std::string field3;
};
TargetFields readTargetFields(const IniFile& settings, const std::string& section);

// The rest of a plain file export once its settings are read: walks the stock
// query into the file of the target file field, one line a record, and shows
// "Data Export Completed".
using LineOf = std::function<std::string(const PluRecord&)>;
void writeStockFile(ExportRun& run, const LineOf& lineOf, bool readsBarcode = true);

// The gauge value: counter out of total in percent, rounded to the nearest
// whole number, an exact half to the even neighbour.
int progressPercent(int counter, int total);

// Joins a name from the settings to the app folder as the program forms the
// names of the programs it starts.
std::string programName(const SendContext& context, std::string_view runExe);

// The link program of a model with one, as its settings name it now.
std::string linkProgramOf(const IniFile& settings, const TargetModel& model,
                          const std::string& appFolder);

} // namespace pondus
