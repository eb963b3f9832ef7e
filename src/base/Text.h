#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Texts are byte strings in the shop's code page: nothing here decodes them.
namespace pondus {

// Removes blanks (space and tab) from both ends.
std::string trimBlanks(std::string_view text);
// Removes blanks (space and tab) from the end only.
std::string withoutTrailingBlanks(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWith(std::string_view text, std::string_view prefix);
std::string toUpperAscii(std::string_view text);

// The first n bytes of text (all of it when shorter); n <= 0 gives "".
std::string leftPart(std::string_view text, int n);
// The last n bytes of text (all of it when shorter); n <= 0 gives "".
std::string rightPart(std::string_view text, int n);

// The lines of a text file's bytes: a line ends at LF or CR LF, the byte 1A
// ends the text, and a line break at the very end starts no further line.
std::vector<std::string> splitTextLines(std::string_view text);

// The words of a text split at blanks, none empty: a link program's parameter
// text as the program gets it.
std::vector<std::string> splitWords(std::string_view text);

// The forms a whole number may take: an optional sign and decimal digits, and
// with DecimalOrHex also hexadecimal after "0x", "0X" or "$", as the settings
// store converts numbers. Either way within 32 bits.
enum class NumberForms { Decimal, DecimalOrHex };

std::optional<int> parseWholeNumber(std::string_view text,
                                    NumberForms forms = NumberForms::DecimalOrHex);

// Like parseWholeNumber, but failing with "'%s' is not a valid integer value".
int toWholeNumber(std::string_view text, NumberForms forms = NumberForms::DecimalOrHex);

// A byte below 32 or the byte 127: a TAB, a line break, ESC and the like.
bool isControlByte(char c);

// The text with every control byte made one blank, so that a text from a
// store database or a source file cannot break or shift the line of a scale file.
// Bytes from 128 up are the shop's code page and stay.
std::string blankControlBytes(std::string_view text);

// The byte as "\x" and two upper-case hex digits: "\x00" for NUL.
std::string hexEscape(char c);

// Appends value in decimal, padded with zeros to width as printf's "%0*lld"
// pads it (a minus sign counts in the width). Dates, times and prices of every
// record are written so, and printf's cost showed in a send.
void appendZeroPadded(std::string& text, long long value, int width);

// Names of fields and parameters: a letter or "_", then letters, digits, "_" and "$".
bool isIdentifierStart(char c);
bool isIdentifierPart(char c);
bool isIdentifier(std::string_view text);
// The length of the identifier that starts at text[pos]; 0 when none does.
size_t identifierLengthAt(std::string_view text, size_t pos);

} // namespace pondus
