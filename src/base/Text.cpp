/*
 * Byte-level text helpers used across the program: trimming, ASCII case-insensitive comparison and
 * upper-casing, cutting and splitting, whole-number parsing with an optional hexadecimal form,
 * blanking control bytes and scanning identifiers. upper maps only a to z, so bytes from 128 up
 * compare and convert unchanged. parseWholeNumber does the numeric work, and toWholeNumber turns
 * its failure into an error. identifierLengthAt is what isIdentifier builds on.
 */
#include "base/Text.h"

#include "base/Error.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace pondus {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Decimal digits and both cases of a to f map to 0 to 15, and any value not below base is refused:
// with base 10, 'a' gives 10 and then -1. Any other byte stays -1, which is below base and so is
// returned.
int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// "0x", "0X" or "$" at text[pos].
size_t hexPrefixLength(std::string_view text, size_t pos) {
    // substr shortens at the end of text, so a text ending in "0" simply fails to match here.
    if (text.substr(pos, 2) == "0x" || text.substr(pos, 2) == "0X")
        return 2;
    return text.substr(pos, 1) == "$" ? 1 : 0;
}

} // namespace

std::string trimBlanks(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    // This loop stops at begin, so an all-blank text gives "" without walking back over what the
    // first loop skipped.
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string withoutTrailingBlanks(std::string_view text) {
    // find_last_not_of gives npos for an empty or all-blank text, and then nothing is kept.
    size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

void appendZeroPadded(std::string& text, long long value, int width) {
    char digits[24];
    // to_chars writes the minus sign itself; 24 bytes hold the 20 characters of the smallest long
    // long.
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string_view number(digits, size_t(end - digits));
    // The sign is moved in front of the zeros and takes one place of the width: -5 with width 3
    // gives "-05".
    if (value < 0) {
        text += '-';
        number.remove_prefix(1);
        --width;
    }
    // A number already as wide as width, or wider, is written whole and never cut.
    if (int(number.size()) < width)
        text.append(size_t(width) - number.size(), '0');
    text += number;
}

// Names are mostly spelled alike: the exact comparison settles those at once.
bool equalsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads b over a's length.
    return a.size() == b.size() &&
           (a == b || std::equal(a.begin(), a.end(), b.begin(),
                                 [](char x, char y) { return upper(x) == upper(y); }));
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string toUpperAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), upper);
    return result;
}

std::string leftPart(std::string_view text, int n) {
    if (n <= 0)
        return {};
    return std::string(text.substr(0, size_t(n)));
}

std::string rightPart(std::string_view text, int n) {
    if (n <= 0)
        return {};
    if (size_t(n) >= text.size())
        return std::string(text);
    return std::string(text.substr(text.size() - size_t(n)));
}

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        // Only a space splits, not a tab, and a run of spaces gives empty pieces that are skipped:
        // "a  b " gives "a" and "b".
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::vector<std::string> splitTextLines(std::string_view text) {
    // With no 1A byte, find gives npos, and substr(0, npos) keeps the whole text.
    text = text.substr(0, text.find('\x1a'));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // A CR is dropped only when an LF follows it, so "a\r\nb\r" gives "a" and "b\r". A final
        // LF leaves start at the end, so "a\n" is one line, and an empty text gives none.
        if (!line.empty() && line.back() == '\r' && end < text.size())
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::optional<int> parseWholeNumber(std::string_view text, NumberForms forms) {
    size_t pos = 0;
    bool negative = false;
    // The sign comes before the hexadecimal prefix, so "-$10" is read as -16.
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int base = 10;
    // With Decimal the prefix length is 0, so "0x10" fails at the 'x'.
    if (size_t prefix = forms == NumberForms::DecimalOrHex ? hexPrefixLength(text, pos) : 0) {
        base = 16;
        pos += prefix;
    }
    // An empty text, or a sign or prefix with no digits after it, is refused.
    if (pos >= text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        int digit = digitValue(text[pos], base);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Checked after every digit, so the int64_t never overflows, however many digits follow.
        if (value > int64_t(UINT32_MAX))
            return std::nullopt;
    }
    // "$FFFFFFFF" is 4294967295 here and becomes -1; "-$FFFFFFFF" then gives 1.
    if (base == 16 && value > INT32_MAX)
        value -= int64_t(1) << 32; // hexadecimal covers the full 32 bits, as on the shop's PCs
    if (negative)
        value = -value;
    // After the hexadecimal fold only decimal can be out of range: "2147483648" fails, while
    // "-2147483648" passes.
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int(value);
}

int toWholeNumber(std::string_view text, NumberForms forms) {
    if (auto value = parseWholeNumber(text, forms))
        return *value;
    throw notValidError(text, "integer value");
}

bool isControlByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    // Read as unsigned, so bytes from 128 up are not negative and do not count as control bytes.
    return byte < 32 || byte == 127;
}

std::string blankControlBytes(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (isControlByte(c))
            c = ' ';
    return result;
}

std::string hexEscape(char c) {
    char text[8];
    // Cast to unsigned char first, so a byte from 128 up prints as two digits rather than as a
    // sign-extended int.
    std::snprintf(text, sizeof text, "\\x%02X", unsigned(static_cast<unsigned char>(c)));
    return text;
}

bool isIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9') || c == '$';
}

size_t identifierLengthAt(std::string_view text, size_t pos) {
    // A pos at or past the end gives 0.
    if (pos >= text.size() || !isIdentifierStart(text[pos]))
        return 0;
    size_t end = pos + 1;
    while (end < text.size() && isIdentifierPart(text[end]))
        ++end;
    return end - pos;
}

bool isIdentifier(std::string_view text) {
    // identifierLengthAt gives 0 for "", which equals its size, so without the empty test "" would
    // count as a name.
    return !text.empty() && identifierLengthAt(text, 0) == text.size();
}

} // namespace pondus
