#include "settings/IniFile.h"

#include "base/Error.h"
#include "base/Text.h"
#include "platform/FolderLock.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/ReplacementFile.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>

namespace pondus {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The folder whose lock a store of file holds: the app folder for its settings.
fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view CrLf = "\r\n";

// A line's bytes and the line end it came with: CR LF, LF alone, or nothing
// for a last line without one. A store writes back every line it does not
// change with the very bytes it had.
struct Line {
    std::string text;
    std::string ending;
};

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string> sectionOf(const std::string& line) {
    std::string trimmed = trimBlanks(line);
    if (trimmed.size() < 2 || trimmed.front() != '[')
        return std::nullopt;
    size_t close = trimmed.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return trimBlanks(std::string_view(trimmed).substr(1, close - 1));
}

// The key of a "key=value" line, or nothing.
std::optional<std::string> keyOf(const std::string& line) {
    size_t equals = line.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    return trimBlanks(std::string_view(line).substr(0, equals));
}

std::string valueOf(const std::string& line) {
    std::string value = trimBlanks(std::string_view(line).substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (value.size() > IniFile::MaxValueLength)
        value.resize(IniFile::MaxValueLength);
    return value;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A read trims the names it finds in the file, so a name with blanks around
// it would never match again.
bool hasBlanksAround(std::string_view name) {
    return trimBlanks(name).size() != name.size();
}

// Why a section of that name could never be read back, or nothing.
std::optional<std::string_view> sectionNameFault(std::string_view section) {
    if (section.find(']') != std::string_view::npos)
        return "\"]\" ends a section name";
    if (hasBlanksAround(section))
        return "a read drops the blanks around a name";
    return std::nullopt;
}

// Why a key of that name could never be read back, or nothing.
std::optional<std::string_view> keyFault(std::string_view key) {
    if (key.find('=') != std::string_view::npos)
        return "\"=\" ends a key";
    if (key.starts_with('['))
        return "a line that starts with \"[\" names a section";
    if (key.starts_with(';'))
        return "a line that starts with \";\" is a comment";
    if (hasBlanksAround(key))
        return "a read drops the blanks around a name";
    return std::nullopt;
}

// A file without write permission is read-only for everyone, root included,
// as a read-only file is on the shops' PCs.
bool isReadOnlyFile(const fs::path& path) {
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    return fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Hashing and comparing of names without regard to letter case, looked up by
// string_view without a copy.
struct NoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const {
        size_t hash = 14695981039346656037ull;
        for (unsigned char c : name)
            hash = (hash ^ (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c)) * 1099511628211ull;
        return hash;
    }
};

struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return equalsNoCase(a, b); }
};

// The file's bytes; nothing when it cannot be opened.
std::optional<std::string> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

struct IniFile::Lines {
    FileStamp stamp;
    Clock::time_point checkedAt;
    // False when the file exists but could not be read: reads give their
    // defaults, and a store refuses rather than replace what it never saw.
    bool readable = true;
    bool byteOrderMark = false;
    std::vector<Line> lines;

    // The line of each key of the first section of each name: an export reads
    // some forty keys per record, and a walk over the lines for each would
    // cost more than the export itself. Built on the first read after a parse
    // or a store.
    template <typename T>
    using ByName = std::unordered_map<std::string, T, NoCaseHash, NoCaseEqual>;
    using KeyLines = ByName<size_t>;
    mutable std::optional<ByName<KeyLines>> keyLines;

    const ByName<KeyLines>& sectionIndex() const {
        if (!keyLines)
            keyLines = buildIndex();
        return *keyLines;
    }

    ByName<KeyLines> buildIndex() const {
        ByName<KeyLines> sections;
        KeyLines* current = nullptr;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (auto name = sectionOf(lines[i].text)) {
                auto [entry, first] = sections.try_emplace(std::move(*name));
                current = first ? &entry->second : nullptr;
            } else if (auto key = keyOf(lines[i].text); key && current) {
                current->try_emplace(std::move(*key), i);
            }
        }
        return sections;
    }

    // Index of the line of that key in the first section of that name, or nothing.
    std::optional<size_t> findLine(std::string_view section, std::string_view key) const {
        const auto& sections = sectionIndex();
        auto entry = sections.find(section);
        if (entry == sections.end())
            return std::nullopt;
        auto line = entry->second.find(key);
        if (line == entry->second.end())
            return std::nullopt;
        return line->second;
    }

    void parse(std::string_view content) {
        if (content.starts_with(ByteOrderMark)) {
            byteOrderMark = true;
            content.remove_prefix(ByteOrderMark.size());
        }
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find('\n', start);
            if (end == std::string_view::npos) {
                lines.push_back({std::string(content.substr(start)), ""});
                break;
            }
            size_t textEnd = end > start && content[end - 1] == '\r' ? end - 1 : end;
            lines.push_back({std::string(content.substr(start, textEnd - start)),
                             std::string(content.substr(textEnd, end + 1 - textEnd))});
            start = end + 1;
        }
    }

    std::string bytes() const {
        std::string content(byteOrderMark ? ByteOrderMark : "");
        for (const Line& line : lines)
            content += line.text + line.ending;
        return content;
    }

    // Index of the first "[section]" line of that name, or npos.
    size_t findSection(std::string_view section) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            auto name = sectionOf(lines[i].text);
            if (name && equalsNoCase(*name, section))
                return i;
        }
        return std::string::npos;
    }

    // One past the last line of the section that starts at index.
    size_t sectionEnd(size_t index) const {
        size_t i = index + 1;
        while (i < lines.size() && !sectionOf(lines[i].text))
            ++i;
        return i;
    }

    size_t findKey(size_t sectionIndex, std::string_view key) const {
        size_t end = sectionEnd(sectionIndex);
        for (size_t i = sectionIndex + 1; i < end; ++i) {
            auto name = keyOf(lines[i].text);
            if (name && equalsNoCase(*name, key))
                return i;
        }
        return std::string::npos;
    }

    void store(std::string_view section, std::string_view key, std::string_view value) {
        keyLines.reset();
        Line entry{std::string(key) + "=" + std::string(value), std::string(CrLf)};
        size_t sectionIndex = findSection(section);
        if (sectionIndex == std::string::npos) {
            insert(lines.size(), {"[" + std::string(section) + "]", std::string(CrLf)});
            insert(lines.size(), std::move(entry));
        } else if (size_t keyIndex = findKey(sectionIndex, key); keyIndex != std::string::npos) {
            lines[keyIndex] = std::move(entry);
        } else {
            // After the section's last non-empty line, so that a blank line that
            // separates it from the next section stays where it is.
            size_t insertAt = sectionEnd(sectionIndex);
            while (insertAt > sectionIndex + 1 && trimBlanks(lines[insertAt - 1].text).empty())
                --insertAt;
            insert(insertAt, std::move(entry));
        }
    }

    // A last line without a line end gets one when a line must follow it.
    void insert(size_t index, Line line) {
        if (index > 0 && lines[index - 1].ending.empty())
            lines[index - 1].ending = CrLf;
        lines.insert(lines.begin() + long(index), std::move(line));
    }
};

IniFile::IniFile(fs::path path) : m_path(std::move(path)) {}
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

std::unique_ptr<IniFile::Lines> IniFile::readFromDisk() const {
    auto fresh = std::make_unique<Lines>();
    fresh->checkedAt = Clock::now();
    // The status before the bytes: a change between the two is then seen by
    // the next check rather than hidden behind the newer status.
    fresh->stamp = fileStamp(m_path);
    if (fresh->stamp.exists) {
        std::optional<std::string> content = readWhole(m_path);
        fresh->readable = content.has_value();
        fresh->parse(content.value_or(""));
    }
    return fresh;
}

const IniFile::Lines& IniFile::load() const {
    Clock::time_point now = Clock::now();
    if (m_cache && now - m_cache->checkedAt < RecheckInterval)
        return *m_cache;
    FileStamp stamp = fileStamp(m_path);
    if (m_cache && m_cache->stamp == stamp) {
        m_cache->checkedAt = now;
        return *m_cache;
    }
    m_cache = readFromDisk();
    ++m_version;
    return *m_cache;
}

uint64_t IniFile::version() const {
    load();
    return m_version;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const Lines& file = load();
    std::optional<size_t> line = file.findLine(section, key);
    if (!line)
        return std::string(defaultValue);
    return valueOf(file.lines[*line].text);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
    return parseWholeNumber(readString(section, key, "")).value_or(defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

int IniFile::readWholeNumberText(std::string_view section, std::string_view key,
                                 std::string_view defaultText) const {
    try {
        return toWholeNumber(readString(section, key, defaultText));
    } catch (Error& error) {
        error.within(placeOf(section, key));
        throw;
    }
}

int IniFile::readWholeNumberIn(std::string_view section, std::string_view key,
                               std::string_view defaultText, int lowest, int highest) const {
    int value = readWholeNumberText(section, key, defaultText);
    if (value >= lowest && value <= highest)
        return value;
    std::string range = highest == std::numeric_limits<int>::max()
                            ? "of " + std::to_string(lowest) + " or more"
                            : "from " + std::to_string(lowest) + " to " + std::to_string(highest);
    throw Error(quotedValue(readString(section, key, defaultText)) + " is not a whole number " +
                range)
        .within(placeOf(section, key));
}

std::string IniFile::placeOf(std::string_view section, std::string_view key) const {
    return nameText(m_path) + ", section [" + std::string(section) + "], key " + std::string(key);
}

bool IniFile::sectionExists(std::string_view section) const {
    return load().sectionIndex().contains(section);
}

std::vector<std::string> IniFile::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : load().lines)
        if (auto name = sectionOf(line.text))
            names.push_back(*name);
    return names;
}

void IniFile::checkStorable(std::string_view section, std::string_view key,
                            std::string_view value) const {
    std::string file = nameText(m_path);
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw Error("Cannot store a line break in [" + std::string(section) + "] " +
                    std::string(key) + " of " + file);
    if (auto fault = sectionNameFault(section))
        throw Error("Cannot store the section name \"" + std::string(section) + "\" in " + file +
                    ", as " + std::string(*fault));
    if (auto fault = keyFault(key))
        throw Error("Cannot store the key \"" + std::string(key) + "\" of [" +
                    std::string(section) + "] in " + file + ", as " + std::string(*fault));
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    checkStorable(section, key, value);
    Error unableToWrite("Unable to write to " + nameText(m_path));

    std::unique_ptr<FolderLock> lock;
    try {
        lock = FolderLock::acquire(folderOf(m_path), FolderLock::DefaultWaitSeconds);
    } catch (const Error& refused) {
        // A link in the lock file's place is worth naming; a folder where no
        // lock file can be made takes no file either, which the store's error says.
        std::error_code unknown;
        if (!fs::is_symlink(fs::symlink_status(folderOf(m_path) / FolderLock::FileName, unknown)))
            throw unableToWrite;
        throw Error(std::string(unableToWrite.what()) + ". " + refused.what());
    }
    if (!lock)
        throw Error(std::string(unableToWrite.what()) + ": its folder is held by " +
                    FolderLock::holderOf(folderOf(m_path)));
    // Every store holds the lock, so no live one owns these.
    ReplacementFile::removeLeftovers(m_path);
    // Read again under the lock: a copy read before it may lack a store that
    // another process has made since, and writing it back would undo that.
    std::unique_ptr<Lines> file = readFromDisk();
    if (!file->readable)
        throw unableToWrite;
    file->store(section, key, value);
    if (isReadOnlyFile(m_path) || !replaceFileContent(m_path, file->bytes()))
        throw unableToWrite;
    // Still under the lock, so the status is that of the file just written.
    file->stamp = fileStamp(m_path);
    file->checkedAt = Clock::now();
    m_cache = std::move(file);
    ++m_version;
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::flush() {
    // Every store is synced before it replaces the file; what is left to make
    // durable is the folder entry of the last switch.
    syncFolder(m_path.parent_path());
}

} // namespace pondus
