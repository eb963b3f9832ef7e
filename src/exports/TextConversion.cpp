#include "exports/TextConversion.h"

#include "base/Error.h"
#include "base/Frontend.h"
#include "base/Text.h"
#include "exports/ExportRun.h"
#include "exports/OutputFile.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>

// The BRAVUS text export turned into a scale file: each item runs from a line
// that starts with the start marker to a line that starts with the end marker;
// the PLU code and the price are cut from the first line, the description from
// the last one.
namespace pondus {

namespace {

// A part of a text from a 1-based position with a length: a position below 1
// counts as 1, a position past the end or a length of 0 or less gives "".
std::string cutPart(std::string_view text, int position, int length) {
    size_t start = position < 1 ? 0 : size_t(position) - 1;
    if (start >= text.size() || length <= 0)
        return "";
    return std::string(text.substr(start, size_t(length)));
}

struct Cutting {
    std::string startMarker;
    std::string endMarker;
    int markerLength = 0;
    int pluStart = 0, pluLength = 0;
    int priceStart = 0, priceLength = 0;
    int descriptionStart = 0, descriptionLength = 0;

    std::string prefixOf(std::string_view line) const { return leftPart(line, markerLength); }
    bool isStartLine(std::string_view line) const { return prefixOf(line) == startMarker; }
    bool isEndLine(std::string_view line) const { return prefixOf(line) == endMarker; }
};

Cutting readCutting(const IniFile& settings, const std::string& section) {
    Cutting cutting;
    cutting.startMarker = settings.readString(section, "SOURCE_STROW", "");
    cutting.endMarker = settings.readString(section, "SOURCE_ENDROW", "");
    cutting.markerLength = settings.readWholeNumberText(section, "SOURCE_DIGITROW", "");
    cutting.pluStart = settings.readWholeNumberText(section, "SOURCE_PLUS", "0");
    cutting.pluLength = readWidth(settings, section, "SOURCE_PLUL");
    cutting.priceStart = settings.readWholeNumberText(section, "SOURCE_PRICES", "0");
    cutting.priceLength = readWidth(settings, section, "SOURCE_PRICEL");
    cutting.descriptionStart = settings.readWholeNumberText(section, "SOURCE_DESCS", "0");
    cutting.descriptionLength = readWidth(settings, section, "SOURCE_DESCL");
    return cutting;
}

std::string outputLine(const Cutting& cutting, const TargetFields& format,
                       std::string_view firstLine, std::string_view lastLine) {
    std::string plu = blankControlBytes(cutPart(firstLine, cutting.pluStart, cutting.pluLength));
    std::string price =
        blankControlBytes(cutPart(firstLine, cutting.priceStart, cutting.priceLength));
    std::string description =
        blankControlBytes(cutPart(lastLine, cutting.descriptionStart, cutting.descriptionLength));
    return plu + "," + format.field1 + "," + price + "," + price + "," + format.field2 + ",\"" +
           description + "\",\"0" + plu + "\",\"000000" + plu + "\",\"" + format.field3 + "\",\"" +
           format.symbol + description + "\"";
}

// The lines of the text export, read one at a time as splitTextLines would
// split the whole: a line ends at LF or CR LF, the byte 1A ends the text, and
// a line break at the very end starts no further line. A file that cannot be
// read, such as a folder, fails with its file error.
class InputLines {
public:
    explicit InputLines(const std::string& name) : m_name(name), m_file(openFile(name, "rb")) {
        if (!m_file)
            throw Error("Cannot open file \"" + name + "\". " + lastFileError());
    }
    ~InputLines() { std::fclose(m_file); }
    InputLines(const InputLines&) = delete;
    InputLines& operator=(const InputLines&) = delete;

    // The next line into line; false at the end of the text.
    bool next(std::string& line) {
        line.clear();
        while (!m_ended) {
            if (m_position == m_block.size() && !readBlock()) {
                m_ended = true;
                break;
            }
            std::string_view rest(m_block.data() + m_position, m_block.size() - m_position);
            size_t stop = rest.find_first_of("\n\x1a");
            line.append(rest.substr(0, stop));
            if (stop == std::string_view::npos) {
                m_position = m_block.size();
                continue;
            }
            m_position += stop + 1;
            if (rest[stop] == '\x1a') {
                m_ended = true;
                break;
            }
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        return !line.empty();
    }

private:
    static constexpr size_t BlockSize = 64 * 1024;

    bool readBlock() {
        m_block.resize(BlockSize);
        size_t got = std::fread(m_block.data(), 1, BlockSize, m_file);
        if (got == 0 && std::ferror(m_file))
            throw Error("Cannot read file \"" + m_name + "\". " + lastFileError());
        m_block.resize(got);
        m_position = 0;
        return got > 0;
    }

    std::string m_name;
    std::FILE* m_file;
    std::string m_block;
    size_t m_position = 0;
    bool m_ended = false;
};

int countLines(const std::string& name) {
    InputLines input(name);
    std::string line;
    int count = 0;
    while (input.next(line))
        ++count;
    return count;
}

class ProgressDialog {
public:
    explicit ProgressDialog(Frontend& frontend) : m_frontend(frontend) { frontend.showProgress(); }
    ~ProgressDialog() { m_frontend.closeProgress(); }
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

private:
    Frontend& m_frontend;
};

SwitchedFile convert(const ConvertRequest& request, const IniFile& settings, Frontend& frontend) {
    ProgressDialog progress(frontend);
    Cutting cutting = readCutting(settings, request.source);
    TargetFields format = readTargetFields(settings, request.target);
    frontend.clearLogs();
    int lineTotal = countLines(request.sourceFile);
    OutputFile output(request.targetFile);
    // The input is closed before the output is put in place, which may be the
    // input itself: Windows does not replace a file that is open.
    auto input = std::make_unique<InputLines>(request.sourceFile);

    std::string line, firstLine, lastLine;
    int itemNumber = 0;
    for (int lineNumber = 1; input->next(line); ++lineNumber) {
        // The input may have grown since it was counted.
        frontend.setProgress(progressPercent(lineNumber, std::max(lineTotal, lineNumber)));
        frontend.repaint();
        if (cutting.isStartLine(line)) {
            firstLine = line;
            lastLine.clear();
        }
        if (!cutting.isEndLine(line) || firstLine.empty())
            continue;
        lastLine = line;
        ++itemNumber;
        const bool logged = frontend.keepsLogs();
        if (logged) {
            frontend.appendLog1("# " + std::to_string(itemNumber));
            frontend.appendLog1(firstLine);
            frontend.appendLog1(lastLine);
        }
        std::string converted = outputLine(cutting, format, firstLine, lastLine);
        if (logged) {
            frontend.appendLog2("# " + std::to_string(itemNumber));
            frontend.appendLog2(converted);
        }
        output.writeLine(converted);
        firstLine.clear();
    }
    input.reset();
    output.commit();
    return output.summary();
}

} // namespace

std::optional<SwitchedFile> runTextConversion(const ConvertRequest& request, IniFile& settings,
                                              Frontend& frontend) {
    try {
        return convert(request, settings, frontend);
    } catch (const std::exception& error) {
        reportError(frontend, error);
        return std::nullopt;
    }
}

} // namespace pondus
