/*
 * Runs the frame shared by every export. The constructor reads the scaling and locks the window.
 * walk writes each stock record through the caller's line builder into output files, completes
 * them all and then switches them in together. finish, or the destructor on an error path,
 * restores the window. readWidths fills the widths in the terms that the record preparer is built
 * with, so it comes before walk. Each walk resets the progress and log counters.
 */
#include "exports/ExportRun.h"

#include "base/Error.h"
#include "base/Frontend.h"
#include "data/DataModule.h"
#include "data/RecordSet.h"
#include "exports/FileCopies.h"
#include "exports/FileSwitch.h"
#include "exports/OutputFile.h"
#include "exports/TargetModels.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"

#include <cstdint>

namespace pondus {

ExportRun::ExportRun(SendContext& context) : m_context(context) {
    m_terms.clock = {formatYYYYMMDD(context.clock), formatHHMM(context.clock)};
    m_terms.flagCode = context.flagCode;
    m_terms.v8PriceLevel = context.v8PriceLevel;
    context.frontend.showProgress();
    // The progress dialog is already showing. A destructor does not run for a constructor that
    // throws, so a scaling setting that fails to read must close the dialog here before
    // rethrowing.
    try {
        IniFile& settings = context.settings;
        int plu = settings.readWholeNumberText("GENERAL", "CALCULATION_PLU", "0");
        int scale = settings.readWholeNumberText("GENERAL", "CALCULATION_SCALE", "1");
        int factor = settings.readWholeNumberText("GENERAL", "CALCULATION_VALUE", "1");
        m_terms.scaling = scalingFromPositions(plu, scale, factor);
    } catch (...) {
        context.frontend.closeProgress();
        throw;
    }
    // SEND and Cancel are disabled only after the scaling has been read, so a failed construction
    // leaves them enabled.
    context.frontend.setSendEnabled(false);
    context.frontend.setCancelEnabled(false);
}

// When finish was never called, an error ended the run. This re-enables the buttons and closes the
// progress dialog so the window is usable again.
ExportRun::~ExportRun() {
    if (!m_finished) {
        m_context.frontend.setSendEnabled(true);
        m_context.frontend.setCancelEnabled(true);
        m_context.frontend.closeProgress();
    }
}

void ExportRun::readWidths() {
    const IniFile& settings = m_context.settings;
    m_terms.widths.code = readWidth(settings, section(), "SOURCE_PLUL");
    m_terms.widths.price = readWidth(settings, section(), "SOURCE_PRICEL");
    m_terms.widths.description = readWidth(settings, section(), "SOURCE_DESCL");
}

void ExportRun::walk(RecordSet& stock, RecordSet* price, const Files& files,
                     const std::function<RecordLines()>& linesOf) {
    m_context.frontend.clearLogs();
    start(stock);
    OutputFile scale(files.scaleFile, copyOf(files.scaleFile));
    std::optional<OutputFile> list;
    if (files.listFile)
        list.emplace(*files.listFile, copyOf(*files.listFile));
    if (files.header)
        scale.writeLine(*files.header);
    // The price query is moved to its first row once, before the stock loop starts. Its position
    // is then left to the record builder.
    if (price)
        price->first();
    for (stock.first(); !stock.eof(); stock.next()) {
        advance();
        RecordLines lines = linesOfItem(stock, linesOf);
        logRecord(lines.plu, lines.parts);
        logLine(lines.line);
        scale.writeLine(lines.line);
        if (list)
            list->writeLine(lines.listLine);
    }
    // Both files whole on disk before either is put in place: a failure
    // leaves both earlier files as they were.
    std::vector<OutputFile*> completed{&scale};
    if (list)
        completed.push_back(&*list);
    // Every file is completed before any is switched in, so a failure while completing leaves all
    // earlier targets untouched.
    for (OutputFile* file : completed)
        file->complete();
    switchIn(completed);
}

ExportRun::RecordLines ExportRun::linesOfItem(const RecordSet& stock,
                                              const std::function<RecordLines()>& linesOf) {
    try {
        // An Error from the builder gets the item's PLU code added when one can be read, then
        // propagates. The walk stops, and nothing of that record is logged or written.
        return linesOf();
    } catch (Error& error) {
        if (std::optional<std::string> code = pluCodeOf(stock))
            error.within("item " + *code);
        throw;
    }
}

FileCopy* ExportRun::copyOf(const std::string& name) {
    // With no copy store in the context, files are written without copies.
    return m_context.fileCopies ? m_context.fileCopies->copyOf(name) : nullptr;
}

void ExportRun::switchIn(const std::vector<OutputFile*>& files) {
    if (m_context.fileSwitch) {
        m_context.fileSwitch->switchIn(files);
        return;
    }
    // Without a shared switch, a local one is used with an empty start time. Its destructor
    // removes the switch record once the files are in place.
    FileSwitch own({section(), m_context.source, ""});
    own.switchIn(files);
}

void ExportRun::start(RecordSet& stock) {
    m_recordCount = stock.recordCount();
    m_progressCounter = 0;
    m_lineCounter = 0;
}

void ExportRun::advance() {
    ++m_progressCounter;
    m_context.frontend.setProgress(progressPercent(m_progressCounter, m_recordCount));
    m_context.frontend.repaint();
}

void ExportRun::logRecord(const PluRecord& record, const ScaleParts& parts) {
    if (m_context.recordSink)
        m_context.recordSink(record, parts);
    // The counter grows even when logs are not kept, so lineCounter() counts the records written
    // either way.
    ++m_lineCounter;
    if (!m_context.frontend.keepsLogs())
        return;
    m_context.frontend.appendLog1("# " + std::to_string(m_lineCounter));
    m_context.frontend.appendLog1(record.pluCode + " " + record.description + " " +
                                  record.priceText);
}

void ExportRun::logLine(std::string_view line) {
    if (!m_context.frontend.keepsLogs())
        return;
    m_context.frontend.appendLog2("# " + std::to_string(m_lineCounter));
    m_context.frontend.appendLog2(line);
}

void ExportRun::finishWithMessage() {
    m_context.frontend.showMessage("Data Export Completed");
    finish();
}

void ExportRun::finish() {
    m_finished = true;
    m_context.frontend.setSendEnabled(true);
    m_context.frontend.setCancelEnabled(true);
    m_context.frontend.closeProgress();
}

int readWidth(const IniFile& settings, const std::string& section, std::string_view key) {
    int width = settings.readWholeNumberText(section, key, "0");
    // For example, SOURCE_PLUL=1200 fails and names the section, while 1000 is accepted.
    if (width > MaxWidth)
        throw Error("The width " + std::string(key) + " in section [" + section + "] is " +
                    std::to_string(width) + "; it may be at most " + std::to_string(MaxWidth));
    return width;
}

TargetFields readTargetFields(const IniFile& settings, const std::string& section) {
    return {settings.readString(section, "TARGET_SYMBOL", "\x1b"),
            settings.readString(section, "TARGET_FIELD1", ""),
            settings.readString(section, "TARGET_FIELD2", ""),
            settings.readString(section, "TARGET_FIELD3", "")};
}

void writeStockFile(ExportRun& run, const LineOf& lineOf, bool readsBarcode) {
    RecordSet& stock = run.context().data.tblStock();
    RecordSet& price = run.context().data.tblStockPrice();
    // A plain file export has no header and no PLU list file. Its lines carry no scale parts.
    run.walk(stock, &price, {run.context().targetFile, std::nullopt, std::nullopt}, [&] {
        PluRecord plu = run.records().tillv10Record(stock, price, readsBarcode);
        std::string line = lineOf(plu);
        return ExportRun::RecordLines{std::move(plu), std::move(line), "", {}};
    });
    run.finishWithMessage();
}

// In whole numbers: a floating-point share can fall just beside an exact half.
// The count is taken before the walk, from a database the POS may change
// meanwhile: a walk that meets more records than counted stays at 100.
int progressPercent(int counter, int total) {
    // This check also catches a total of zero, avoiding division by zero. The 64-bit product keeps
    // counter*100 from overflowing. Example: 3 of 8 gives 300/8 = 37 rest 4, and twice the rest
    // equals 8, an exact half. 37 is odd, so the result is 38. For 1 of 8, 12.5 stays 12.
    if (counter >= total)
        return 100;
    int64_t hundredfold = int64_t(counter) * 100;
    int64_t percent = hundredfold / total;
    int64_t twiceRest = 2 * (hundredfold % total);
    if (twiceRest > total || (twiceRest == total && percent % 2 == 1))
        ++percent;
    return int(percent);
}

std::string programName(const SendContext& context, std::string_view runExe) {
    return joinName(context.appFolder, runExe);
}

std::string linkProgramOf(const IniFile& settings, const TargetModel& model,
                          const std::string& appFolder) {
    // TARGET_RUN_EXE is read from the model's own section. The model's built-in program name is
    // used when the key is missing.
    return joinName(appFolder,
                    settings.readString(model.name, "TARGET_RUN_EXE", model.link.runExe));
}

} // namespace pondus
