/*
 * Builds the text pieces of a scale line from a stock record: it trims, splits and pads texts,
 * scales prices into integer money held in ten-thousandths, formats them with two decimals and
 * decodes a weight status string. scaleToMoney rounds a scaled amount into units, formatMoney
 * turns those units into "###0.00", and priceTextOf drops the point and zero-fills the result to
 * the price width. completePluRecord takes a record whose pluCode, itemCode and formattedPrice are
 * already set and derives every other text and field from them.
 */
#include "data/PluRecord.h"

#include "base/Error.h"
#include "base/Text.h"
#include "data/RecordSet.h"

#include <cmath>

namespace pondus {

// Bytes of code 32 or lower, including space, tab, CR and LF, are trimmed from both ends; resize
// then either cuts or fills. For example, "  ab \n" with width 4 and fill '*' gives "ab**".
std::string FitToWidth(std::string_view text, int width, char fill) {
    if (width <= 0)
        return {};
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    std::string result(text.substr(begin, end - begin));
    result.resize(size_t(width), fill);
    return result;
}

// Two segments in a row give an empty segment, so "a;;b" with index 1 gives "". An index past the
// last segment also gives "", and so does a segment that really is empty.
std::string TakeSegment(std::string_view text, std::string_view separator, int index) {
    // Separators and line breaks both end a segment; a break at the very end
    // starts no further segment.
    int current = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        size_t next = text.size();
        for (; end < text.size(); ++end) {
            // An empty separator never matches here, so only line breaks split the text.
            if (!separator.empty() && text.substr(end, separator.size()) == separator) {
                next = end + separator.size();
                break;
            }
            if (text[end] == '\r' || text[end] == '\n') {
                next = end + 1;
                // CR followed by LF counts as one break, so "a\r\nb" has segments "a" and "b" and
                // no empty one between them.
                if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
                    next = end + 2;
                break;
            }
        }
        if (current == index)
            return std::string(text.substr(start, end - start));
        ++current;
        // When the text ends right after a separator or break, start reaches the size, the loop
        // stops and no empty segment is produced.
        start = next;
    }
    return {};
}

Scaling scalingFromPositions(int calculationPlu, int calculationScale, int factor) {
    return {calculationScale < calculationPlu ? ScalingMode::Multiple : ScalingMode::Divide,
            factor};
}

namespace {

// The scaled value rounded to four decimals, an exact half to the even
// neighbour. The product with 10000 is itself rounded to a double and can land
// on an exact half that the scaled value only lies beside (0.01495 is held as
// 0.014949999...); there the product's rounding error, exact through fma,
// decides the side.
double roundedMoneyUnits(double scaled) {
    double product = scaled * 10000.0;
    double units = std::nearbyint(product);
    // nearbyint uses the current rounding mode, which by default sends halves to the even
    // neighbour; only an exact half on the product needs the fma check below.
    if (std::fabs(product - units) == 0.5) {
        double error = std::fma(scaled, 10000.0, -product);
        // A positive error means the true scaled value lies above the half that the product landed
        // on, so it rounds up; a negative error rounds down.
        if (error > 0)
            units = std::ceil(product);
        else if (error < 0)
            units = std::floor(product);
    }
    return units;
}

} // namespace

// Worked example: an amount of 2.5 with Divide and factor 1 gives 25000 units, and with Multiple
// and factor 1000 gives 25,000,000 units.
int64_t scaleToMoney(double amount, const Scaling& scaling) {
    double scaled;
    if (scaling.mode == ScalingMode::Multiple) {
        scaled = amount * scaling.factor;
    } else {
        if (scaling.factor == 0)
            throw Error("Floating point division by zero");
        scaled = amount / scaling.factor;
    }
    double units = roundedMoneyUnits(scaled);
    // 9.2233720368547758e18 is 2^63; converting a double at or beyond it to int64_t is undefined,
    // and NaN or infinity would be as well, so all of these fail here instead.
    if (!std::isfinite(units) || std::fabs(units) >= 9.2233720368547758e18)
        throw Error("Floating point overflow: the price " + shortNumber(scaled) +
                    " is beyond the range of a money amount");
    return int64_t(units);
}

std::string formatMoney(int64_t units) {
    bool negative = units < 0;
    // The magnitude is negated in unsigned arithmetic, so INT64_MIN does not overflow.
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    uint64_t cents = magnitude / 100;
    uint64_t rest = magnitude % 100;
    // For example, 12345 units are 123 hundredths with 45 left over and give "1.23". 12350 rounds
    // the odd 123 up and gives "1.24". 12250 keeps the even 122 and gives "1.22".
    if (rest > 50 || (rest == 50 && cents % 2 == 1))
        ++cents;
    // A negative amount that rounds to zero, such as -50 units, prints as "0.00" with no minus
    // sign.
    std::string text = negative && cents > 0 ? "-" : "";
    text += std::to_string(cents / 100);
    text += '.';
    appendZeroPadded(text, (long long)(cents % 100), 2);
    return text;
}

// For example, "12.50" with width 6 gives "001250". A text longer than the width is not cut.
std::string priceTextOf(std::string_view formattedPrice, int width) {
    std::string digits;
    for (char c : formattedPrice)
        if (c != '.')
            digits += c;
    if (int(digits.size()) < width)
        digits.insert(0, size_t(width) - digits.size(), '0');
    return digits;
}

std::string padRight(std::string_view text, int width) {
    std::string result(text);
    if (int(result.size()) < width)
        result.resize(size_t(width), ' ');
    return result;
}

bool isFixedPriceStatus(std::string_view status) {
    return !status.empty() && status[0] == '1';
}

std::string shelfLifeOfStatus(std::string_view status) {
    // The start is clamped to the text's size, so a status shorter than two characters yields an
    // empty substring and substr does not throw std::out_of_range. For example, status "10151"
    // reads "015" and gives "15".
    return std::to_string(
        toWholeNumber(status.substr(std::min<size_t>(1, status.size()), 3), NumberForms::Decimal));
}

std::string dateFlagOfStatus(std::string_view status) {
    return std::to_string(
        toWholeNumber(status.substr(std::min<size_t>(4, status.size()), 1), NumberForms::Decimal));
}

// The price text must be built before priceField and the padded description before
// descriptionField, because each field is cut from the text it follows. The codes are blanked
// before their fields are taken. The barcode field is always cut to 10 characters, whatever the
// widths say.
void completePluRecord(PluRecord& record, std::string_view rawDescription,
                       const FieldWidths& widths) {
    record.pluCode = blankControlBytes(record.pluCode);
    record.itemCode = blankControlBytes(record.itemCode);
    record.priceText = priceTextOf(record.formattedPrice, widths.price);
    record.description = padRight(blankControlBytes(rawDescription), widths.description);
    record.codeField = leftPart(record.pluCode, widths.code);
    record.barcodeField = leftPart(record.itemCode, 10);
    record.priceField = leftPart(record.priceText, widths.price);
    record.descriptionField = leftPart(record.description, widths.description);
}

} // namespace pondus
