/*
 * Checks the byte-level text helpers: trimming, ASCII-only case handling, byte-counted parts,
 * splitting into words and lines, whole numbers in decimal or hex with their conversion error,
 * blanking of control bytes, identifiers and printf-style zero padding. Throughout, bytes from
 * 0x80 up are the shop's code-page text and are never changed, trimmed or taken as letters.
 */
#include "base/Text.h"

#include "base/Error.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace pondus;
using namespace std::string_literals;

namespace {

// Only ' ' and '\t' count as blanks; a code-page byte such as \xC9 is kept.
TEST(Text, TrimsOnlyBlanksAndTabsFromBothEnds) {
    struct Case {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"  AB  ", "AB"},  {"\tA B\t", "A B"},   {"", ""},
        {" \t ", ""},      {"\rAB\n", "\rAB\n"}, // line breaks are not blanks
        {"\xC9 ", "\xC9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trimBlanks(c.text), c.trimmed) << c.text;
}

// " BEEF \t " becomes " BEEF": only the right end is cut, and a trailing CR stays.
TEST(Text, WithoutTrailingBlanksKeepsTheLeadingOnes) {
    struct Case {
        std::string text;
        std::string cut;
    } cases[] = {
        {" BEEF \t ", " BEEF"}, {"", ""}, {" \t", ""}, {"A\r", "A\r"}, {"\xC9\t", "\xC9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withoutTrailingBlanks(c.text), c.cut) << c.text;
}

// "Cas" and "Cas " differ because the lengths must match; \xE9 and \xC9 are compared as plain
// bytes.
TEST(Text, ComparesAndUpperCasesOnlyAsciiLetters) {
    EXPECT_TRUE(equalsNoCase("Scale\\Cas", "SCALE\\CAS"));
    EXPECT_FALSE(equalsNoCase("Cas", "Cas "));
    EXPECT_FALSE(equalsNoCase("\xE9", "\xC9")); // code-page letters are bytes, not letters
    EXPECT_EQ(toUpperAscii("tillv10 \xE9"), "TILLV10 \xE9");
    EXPECT_TRUE(startsWith("POSAPP", "POS"));
    EXPECT_FALSE(startsWith("PO", "POS"));
}

// n counts bytes, not characters. An n beyond the length gives the whole text, and zero or a
// negative n gives an empty one; rightPart("2012345", 5) is "12345".
TEST(Text, LeftAndRightPartsCountBytes) {
    struct Case {
        std::string text;
        int n;
        std::string left;
        std::string right;
    } cases[] = {
        {"2012345", 5, "20123", "12345"},
        {"123", 5, "123", "123"},
        {"123", 0, "", ""},
        {"123", -2, "", ""},
        {"\xC9\xC9X", 2, "\xC9\xC9", "\xC9X"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leftPart(c.text, c.n), c.left) << c.text << " " << c.n;
        EXPECT_EQ(rightPart(c.text, c.n), c.right) << c.text << " " << c.n;
    }
}

// A run of blanks is one separator and a tab is none, so "a\tb c" splits into "a\tb" and "c".
TEST(Text, SplitsWordsAtBlanksWithoutEmptyOnes) {
    EXPECT_EQ(splitWords(""), std::vector<std::string>{});
    EXPECT_EQ(splitWords("  -u  -r "), (std::vector<std::string>{"-u", "-r"}));
    EXPECT_EQ(splitWords("a\tb c"), (std::vector<std::string>{"a\tb", "c"}));
}

// A line ends at LF, and a CR just before it is dropped. Byte 0x1A ends the text, so nothing after
// it counts; a last line without LF still counts, and a NUL stays inside its line.
TEST(Text, SplitsLinesAtLfAndCrLfUpToTheEndOfFileByte) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\rb\n", {"a\rb"}}, // a lone CR stays in its line
        {"a\r", {"a\r"}},     // and so does a CR without its LF at the very end
        {"a\r\nb\x1a"
         "c\r\n",
         {"a", "b"}},
        {"\x1a"
         "a",
         {}},
        {"a\0b\n"s, {"a\0b"s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitTextLines(c.text), c.lines) << c.text;
}

TEST(Text, WholeNumbersInTheirTwoForms) {
    struct Case {
        std::string text;
        std::optional<int> decimalOrHex;
        std::optional<int> decimal;
    } cases[] = {
        {"0", 0, 0},
        {"007", 7, 7},
        {"+12", 12, 12},
        {"-12", -12, -12},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", -2147483647 - 1, -2147483647 - 1},
        {"2147483648", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
        {"0x1F", 31, std::nullopt},
        {"$ff", 255, std::nullopt},
        {"-$10", -16, std::nullopt},
        {"$FFFFFFFF", -1, std::nullopt}, // hexadecimal covers the full 32 bits
        {"$100000000", std::nullopt, std::nullopt},
        {"0x", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"A07", std::nullopt, std::nullopt},
        {"1\0"s, std::nullopt, std::nullopt},
    };
    // The default form reads decimal, "0x" or "$" hex, and a sign before "$". Decimal must fit a
    // 32-bit int, so "2147483648" is refused while "$FFFFFFFF" wraps to -1. Blanks, a dot or a
    // bare prefix refuse the text.
    for (const Case& c : cases) {
        EXPECT_EQ(parseWholeNumber(c.text), c.decimalOrHex) << c.text;
        EXPECT_EQ(parseWholeNumber(c.text, NumberForms::Decimal), c.decimal) << c.text;
    }
}

// toWholeNumber throws the conversion message with control bytes escaped. Without a form it reads
// hex too, so "$10" gives 16.
TEST(Text, AWholeNumberThatIsNotOneFailsWithTheConversionMessage) {
    struct Case {
        std::string text;
        NumberForms forms;
        const char* message;
    } cases[] = {
        {"ten", NumberForms::DecimalOrHex, "'ten' is not a valid integer value"},
        {"", NumberForms::Decimal, "'' is not a valid integer value"},
        {"$1F", NumberForms::Decimal, "'$1F' is not a valid integer value"},
        {"1\0"s + "2", NumberForms::DecimalOrHex, "'1\\x002' is not a valid integer value"},
        {"7\r\n", NumberForms::Decimal, "'7\\x0D\\x0A' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        // A call that does not throw is recorded as a failure, and the next case still runs.
        try {
            toWholeNumber(c.text, c.forms);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(toWholeNumber("$10"), 16);
    EXPECT_EQ(toWholeNumber("010", NumberForms::Decimal), 10);
}

// Each byte below 0x20, and 0x7F, becomes exactly one blank, so the length never changes: CR LF
// becomes two blanks.
TEST(Text, ControlBytesBecomeOneBlankEach) {
    struct Case {
        std::string text;
        std::string blanked;
    } cases[] = {
        {"CHICKEN BREAST", "CHICKEN BREAST"},
        {"CHICKEN\r\nBREAST", "CHICKEN  BREAST"},
        {"A\tB", "A B"},
        {"\x1b"
         "A\x7f",
         " A "},
        {"A\0B"s, "A B"},
        {"\x01\x1f", "  "},
        {"CAF\xC9 \x80\xFF", "CAF\xC9 \x80\xFF"}, // the shop's code page stays
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blankControlBytes(c.text), c.blanked);
}

// Later bytes may be letters, digits, '_' or '$'; a trailing blank, '-' or a code-page byte makes
// it no identifier.
TEST(Text, IdentifiersStartWithALetterOrUnderscore) {
    struct Case {
        std::string text;
        bool identifier;
    } cases[] = {
        {"M_PluLinkID", true}, {"_x", true},    {"RDB$FIELD", true}, {"a1", true},
        {"1a", false},         {"$a", false},   {"", false},         {"M_LEVEL ", false},
        {"M-LEVEL", false},    {"\xC9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isIdentifier(c.text), c.identifier) << c.text;
}

// The count runs from pos; it is zero when pos is at or past the end, or when the byte there
// cannot start one, as the digit in ":1".
TEST(Text, IdentifierLengthAtAPosition) {
    struct Case {
        std::string text;
        size_t pos;
        size_t length;
    } cases[] = {
        {"M_LEVEL = 'P1'", 0, 7},
        {"=:M_PluLinkID)", 2, 11},
        {":1", 1, 0},
        {"abc", 3, 0},
        {"abc", 9, 0},
        {"x$1 y", 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(identifierLengthAt(c.text, c.pos), c.length) << c.text << " @" << c.pos;
}

} // namespace

// The expected text comes from snprintf with "%0*lld", so the width is a minimum that counts the
// sign (-5 at width 4 gives "-005") and never cuts a wider value (123 at width 2 stays "123").
TEST(Text, ZeroPaddingAsPrintfPads) {
    const std::pair<long long, int> cases[] = {
        {0, 2},
        {7, 2},
        {42, 2},
        {123, 2},
        {-5, 4},
        {-5, 1},
        {2026, 4},
        {987, 4},
        {std::numeric_limits<long long>::min(), 2},
        {std::numeric_limits<long long>::max(), 25},
    };
    for (const auto& [value, width] : cases) {
        // 48 bytes hold the widest case, 25 places, with room to spare.
        char expected[48];
        std::snprintf(expected, sizeof expected, "%0*lld", width, value);
        // The text starts as "x" to check that the digits are appended after it rather than
        // replacing it.
        std::string text = "x";
        appendZeroPadded(text, value, width);
        EXPECT_EQ(text, std::string("x") + expected) << value << " " << width;
    }
}
