#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pondus {

// One sectioned key-value file (ScaleB.ini, Scale.ini, Setup.ini, Register.ini,
// Alias.ini). Sections and keys match without regard to letter case; a UTF-8
// byte-order mark at the start is skipped and kept. A read sees a change that
// another program saved at most RecheckInterval after it was saved, and a store
// of its own at once. Every store reaches the disk at once, by writing a new
// file beside the old one and renaming it over it, so that a failed store never
// leaves a half-written file; stores of several processes are serialised, each
// applied to the file as it is under the lock, so none is lost.
class IniFile {
public:
    // The longest value a read returns; longer values are cut.
    static constexpr size_t MaxValueLength = 2047;
    // How long the parsed file is reused before a read checks the file's
    // status again: short to a person editing the file, long to an export
    // reading forty keys per record.
    static constexpr std::chrono::milliseconds RecheckInterval{100};

    explicit IniFile(std::filesystem::path path);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    const std::filesystem::path& path() const { return m_path; }

    // Text: trimmed of blanks, one pair of enclosing double or single quotes
    // removed. A missing file, section or key gives the default; a key with an
    // empty value gives the empty text.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Whole number read directly: decimal, or hexadecimal after "0x"; anything
    // that is not a whole number gives the default.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // Yes/no: a whole number, 0 is no and any other number yes.
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // Whole number (text): read as text with the default text, then converted;
    // fails with "'%s' is not a valid integer value".
    int readWholeNumberText(std::string_view section, std::string_view key,
                            std::string_view defaultText) const;
    // The same for a whole number that must lie from lowest to highest; fails
    // with "'%s' is not a whole number from 0 to 1000" (or "of 0 or more" when
    // highest is the largest int) for one outside.
    int readWholeNumberIn(std::string_view section, std::string_view key,
                          std::string_view defaultText, int lowest, int highest) const;

    // A number that changes whenever a read may give another value than the
    // reads before it did: the file was read again or stored. It checks the
    // file as a read does, so an export that reads the same keys for every
    // record may keep their values while it stays the same.
    uint64_t version() const;

    bool sectionExists(std::string_view section) const;
    std::vector<std::string> sectionNames() const;

    // Fails, as a store would, when a read could never find the section, key
    // or value again: a line break anywhere, "]" in the section name, "=" in
    // the key, a key that starts with "[" or ";", blanks around either name.
    // Every store checks this before it touches the file.
    void checkStorable(std::string_view section, std::string_view key,
                       std::string_view value) const;
    // Stores fail with "Unable to write to %s" naming the file.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeBool(std::string_view section, std::string_view key, bool value);
    // Makes every stored value durable on disk.
    void flush();

private:
    struct Lines;
    const Lines& load() const;
    // Where a value was read, for an Error's second line.
    std::string placeOf(std::string_view section, std::string_view key) const;
    std::unique_ptr<Lines> readFromDisk() const;

    std::filesystem::path m_path;
    mutable std::unique_ptr<Lines> m_cache;
    mutable uint64_t m_version = 0;
};

} // namespace pondus
