/*
 * Checks the text and money helpers that shape one item into fixed-width scale fields. FitToWidth
 * trims and then pads or cuts, TakeSegment splits a text, scaleToMoney and formatMoney turn a
 * price into a two-decimal amount, priceTextOf drops the point, and the status helpers cut a
 * weight status into its parts. completePluRecord combines these to fill every field of a
 * PluRecord from its codes, price, description and the widths it is given.
 */
#include "data/PluRecord.h"

#include "base/Error.h"

#include <gtest/gtest.h>

using namespace pondus;

TEST(FitToWidth, TrimsControlCharactersThenFillsOrCuts) {
    // Blanks at both ends go before any padding: "  AB " trims to "AB" and is then filled to five
    // with blanks.
    EXPECT_EQ(FitToWidth("  AB ", 5, ' '), "AB   ");
    EXPECT_EQ(FitToWidth("ABCDEFG", 3, ' '), "ABC");
    // Tab and escape in front, and CR LF at the end, are all trimmed; "AB" then takes one '.' to
    // reach a width of three.
    EXPECT_EQ(FitToWidth("\t\x1b"
                         "AB\r\n",
                         3, '.'),
              "AB.");
    // A width of zero, or a negative one, gives an empty text rather than an error.
    EXPECT_EQ(FitToWidth("AB", 0, ' '), "");
    EXPECT_EQ(FitToWidth("AB", -4, ' '), "");
    EXPECT_EQ(FitToWidth("\xC9T\xC9", 4, ' '), "\xC9T\xC9 "); // bytes above 127 are data
}

TEST(TakeSegment, SplitsAtSeparatorsAndLineBreaks) {
    struct Case {
        const char* text;
        const char* separator;
        int index;
        const char* segment;
    } cases[] = {
        {"10,20,30", ",", 2, "30"}, {"10,20,30", ",", 3, ""}, {"a,,b", ",", 1, ""},
        {"a,,b", ",", 2, "b"},      {"a,b,", ",", 1, "b"},    {"a,b,", ",", 2, ""},
        {"", ",", 0, ""},           {"abc", "", 0, "abc"},    {"a\r\nb,c", ",", 1, "b"},
        {"a\rb\nc", ",", 2, "c"},   {"x::y", "::", 1, "y"},   {"a,b\r\n", ",", 2, ""},
    };
    // Segments count from 0. An index past the last segment gives "", two separators in a row hold
    // an empty segment, and a trailing separator ends with an empty last segment. An empty
    // separator returns the whole text. CR, LF and CR LF each split like the separator: "a\r\nb,c"
    // has "b" at index 1, so CR LF counts as a single break.
    for (const Case& c : cases)
        EXPECT_EQ(TakeSegment(c.text, c.separator, c.index), c.segment)
            << c.text << " [" << c.index << "]";
}

TEST(Money, RoundsHalvesToTheEvenNeighbourTwice) {
    // Divide by 1 leaves the amount unchanged before it is rounded.
    Scaling one{ScalingMode::Divide, 1};
    struct Case {
        double amount;
        Scaling scaling;
        const char* formatted;
    } cases[] = {
        {0.235, one, "0.24"},
        {0.245, one, "0.24"},
        {0.255, one, "0.26"},
        {12.5, {ScalingMode::Divide, 10}, "1.25"},
        {12.5, {ScalingMode::Multiple, 10}, "125.00"},
        {9.90, {ScalingMode::Divide, 10}, "0.99"},
        {12.90, {ScalingMode::Divide, 10}, "1.29"},
        {25.9, {ScalingMode::Divide, 1}, "25.90"},
        {7.0, {ScalingMode::Multiple, 0}, "0.00"},
        {1234.56, one, "1234.56"},
        {-1.005, one, "-1.00"},
        {-0.004, one, "0.00"},
        {19.99, {ScalingMode::Divide, 1000}, "0.02"},
        // 0.01495 as a double lies below the half: 0.0149, not 0.0150.
        {14.95, {ScalingMode::Divide, 1000}, "0.01"},
        {-14.95, {ScalingMode::Divide, 1000}, "-0.01"},
        // 0.08505 as a double lies above the half: 0.0851, not 0.0850.
        {85.05, {ScalingMode::Divide, 1000}, "0.09"},
    };
    // The cases fit a two-step rounding, first to four decimals and then to two, each half going
    // to the even digit. 0.235 becomes 0.2350 and then 0.24; 0.245 also ends at 0.24; 0.255 ends
    // at 0.26. Multiple 10 turns 12.5 into 125.00, Multiple 0 gives 0.00, and -0.004 prints as
    // "0.00" with no minus sign.
    for (const Case& c : cases)
        EXPECT_EQ(formatMoney(scaleToMoney(c.amount, c.scaling)), c.formatted) << c.amount;
}

TEST(Money, DivisionByZeroAndOverflowAreErrors) {
    struct Case {
        double amount;
        Scaling scaling;
        const char* message;
    } cases[] = {
        {1.0, {ScalingMode::Divide, 0}, "Floating point division by zero"},
        {1e18,
         {ScalingMode::Multiple, 1000},
         "Floating point overflow: the price 1e+21 is beyond the range of a money amount"},
        // The price in its first digits and magnitude, not in 301 digits.
        {1.234567891e300,
         {ScalingMode::Divide, 1},
         "Floating point overflow: the price 1.23457e+300 is beyond the range of a money amount"},
        {-9.3e14,
         {ScalingMode::Divide, 1},
         "Floating point overflow: the price -9.3e+14 is beyond the range of a money amount"},
    };
    // Each case must throw an Error with exactly this text. Divide by 0 fails instead of giving
    // infinity, 1e18 times 1000 is 1e21, and even -9.3e14 already lies outside the money range.
    for (const Case& c : cases) {
        try {
            scaleToMoney(c.amount, c.scaling);
            // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases.
            ADD_FAILURE() << "no error for " << c.amount;
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Multiple is chosen only when the first position is greater than the second; equal positions, as
// in (2, 2, 1), fall to Divide.
TEST(Scaling, MultipliesOnlyWhenTheScaleUnitIsTheLargerOne) {
    EXPECT_EQ(scalingFromPositions(1, 0, 10).mode, ScalingMode::Multiple);
    EXPECT_EQ(scalingFromPositions(0, 1, 10).mode, ScalingMode::Divide);
    EXPECT_EQ(scalingFromPositions(2, 2, 1).mode, ScalingMode::Divide);
}

// The point is removed and zeros are added on the left up to the width; a width shorter than the
// digits, such as 4 for "123456" or 0 for "129", cuts nothing.
TEST(PriceText, DropsThePointAndFillsWithZeros) {
    EXPECT_EQ(priceTextOf("0.00", 6), "000000");
    EXPECT_EQ(priceTextOf("0.99", 6), "000099");
    EXPECT_EQ(priceTextOf("1234.56", 4), "123456");
    EXPECT_EQ(priceTextOf("1.29", 0), "129");
}

// The cases fit a layout in which the first character marks a fixed price, the characters from the
// second to the fourth read as a whole number of shelf-life days, and the fifth is the date flag:
// "10071" gives a fixed price, 7 days and flag 1. A four-character status has no flag and a
// one-character status has no shelf life, so both throw, as does a non-digit.
TEST(WeightStatus, CutsShelfLifeAndDateFlag) {
    EXPECT_EQ(shelfLifeOfStatus("10071"), "7");
    EXPECT_EQ(dateFlagOfStatus("10071"), "1");
    EXPECT_EQ(shelfLifeOfStatus("00300"), "30");
    EXPECT_EQ(dateFlagOfStatus("00300"), "0");
    EXPECT_EQ(shelfLifeOfStatus("01201"), "120");
    EXPECT_EQ(shelfLifeOfStatus("0012"), "12");
    EXPECT_EQ(shelfLifeOfStatus("10"), "0");
    EXPECT_TRUE(isFixedPriceStatus("10"));
    EXPECT_FALSE(isFixedPriceStatus("0012"));
    EXPECT_THROW(dateFlagOfStatus("1005"), Error);
    EXPECT_THROW(shelfLifeOfStatus("1"), Error);
    EXPECT_THROW(shelfLifeOfStatus("1A071"), Error);
}

// With widths {5, 4, 20}, the code field keeps "20123", the first five characters of "2012345",
// and the price field keeps the first four of "123456". The description is padded to 20 in both
// description and descriptionField.
TEST(PluRecord, FieldsAreCutFromTheWholeValues) {
    PluRecord record;
    record.pluCode = "2012345";
    record.itemCode = "9556001234567";
    record.formattedPrice = "1234.56";
    completePluRecord(record, "CHICKEN BREAST", {5, 4, 20});
    EXPECT_EQ(record.priceText, "123456");
    EXPECT_EQ(record.priceField, "1234");
    EXPECT_EQ(record.description, "CHICKEN BREAST      ");
    EXPECT_EQ(record.descriptionField, "CHICKEN BREAST      ");
    EXPECT_EQ(record.codeField, "20123");
    EXPECT_EQ(record.barcodeField, "9556001234");
    // A second call overwrites the fields: the long description stays whole, only descriptionField
    // is cut to 4, and a width of 0 leaves the code field empty.
    completePluRecord(record, "A VERY LONG DESCRIPTION", {0, 6, 4});
    EXPECT_EQ(record.description, "A VERY LONG DESCRIPTION");
    EXPECT_EQ(record.descriptionField, "A VE");
    EXPECT_EQ(record.codeField, "");
}

// Inside a text, each control byte becomes one blank, in place: CR LF gives two blanks, and DEL
// and tab give one each, while byte 0xC9 is kept. That makes "CHICKEN  BREAST  \xC9" 18
// characters, padded with two blanks to 20; the codes are changed in the record itself.
TEST(PluRecord, ControlBytesOfTheStoreTextsBecomeBlanks) {
    PluRecord record;
    record.pluCode = "20\t12";
    record.itemCode = "955\r\n1";
    record.formattedPrice = "1.25";
    completePluRecord(record, "CHICKEN\r\nBREAST\x7f\t\xC9", {5, 6, 20});
    EXPECT_EQ(record.pluCode, "20 12");
    EXPECT_EQ(record.itemCode, "955  1");
    EXPECT_EQ(record.description, "CHICKEN  BREAST  \xC9  ");
    EXPECT_EQ(record.codeField, "20 12");
    EXPECT_EQ(record.barcodeField, "955  1");
    EXPECT_EQ(record.descriptionField, record.description);
    EXPECT_EQ(record.priceText, "000125");
}
