/*
 * Checks the text helpers against fixed expectations, table by table. These are character removal
 * and replacement, zero padding, date and time reformatting with their error messages, and number
 * formats in both the stop and the regional comma notation. A Windows-1252 round trip is checked
 * as well. Each table pairs a call with the text it must give, and a failure prints the case name,
 * so one loop covers many inputs.
 */
#include "base/AppError.h"
#include "base/TextFormats.h"
#include "base/Win1252.h"
#include "base/TextHelpers.h"

#include <gtest/gtest.h>

namespace {

// One named row of the table. run is deferred, so each helper is called inside the loop, where a
// failure is tagged with name.
struct Case {
    const char* name;
    std::function<QString()> run;
    QString expected;
};

TEST(TextHelpers, CasesFromDailyUse) {
    // The second argument of TiraCaractere acts only as one character: "bc" leaves "abc" alone, an
    // empty one does nothing, and case matters. ColocaZero pads on the left and never cuts.
    // FormataData turns yyyymmdd into dd/mm/yyyy, with all zeros giving empty; the seven-character
    // "2024013" has day "3", which comes out as "03". FormataHora splits 2-2-2 with no check, so
    // "1234" gives "12:34:" and empty gives "::".
    const std::vector<Case> cases = {
        {"access key without dots", [] { return TiraCaractere(u"3519.0612-3456 78"_qs, u"."_qs); }, u"35190612-3456 78"_qs},
        {"dash then blank", [] { return TiraCaractere(TiraCaractere(u"35190612-3456 78"_qs, u"-"_qs), u" "_qs); },
         u"35190612345678"_qs},
        {"adjacent occurrences", [] { return TiraCaractere(u"a..b"_qs, u"."_qs); }, u"ab"_qs},
        {"empty character", [] { return TiraCaractere(u"abc"_qs, QString()); }, u"abc"_qs},
        {"two characters", [] { return TiraCaractere(u"abc"_qs, u"bc"_qs); }, u"abc"_qs},
        {"case matters", [] { return TiraCaractere(u"aAa"_qs, u"a"_qs); }, u"A"_qs},
        {"comma to stop", [] { return TrocaCaracter(u"1234,50"_qs, u","_qs, u"."_qs); }, u"1234.50"_qs},
        {"stops to commas", [] { return TrocaCaracter(u"1.234.567"_qs, u"."_qs, u","_qs); }, u"1,234,567"_qs},
        {"longer old char", [] { return TrocaCaracter(u"1.2"_qs, u".."_qs, u","_qs); }, u"1.2"_qs},
        {"pad", [] { return ColocaZero(u"17"_qs, 6); }, u"000017"_qs},
        {"never cut", [] { return ColocaZero(u"1234567"_qs, 6); }, u"1234567"_qs},
        {"empty padded", [] { return ColocaZero(QString(), 6); }, u"000000"_qs},
        {"zero width", [] { return ColocaZero(u"12"_qs, 0); }, u"12"_qs},
        {"zero date", [] { return FormataData(u"00000000"_qs); }, QString()},
        {"date", [] { return FormataData(u"20240131"_qs); }, u"31/01/2024"_qs},
        {"leap day", [] { return FormataData(u"20240229"_qs); }, u"29/02/2024"_qs},
        {"one-digit day", [] { return FormataData(u"2024013"_qs); }, u"03/01/2024"_qs},
        {"zero time", [] { return FormataHora(u"000000"_qs); }, QString()},
        {"time", [] { return FormataHora(u"235959"_qs); }, u"23:59:59"_qs},
        {"unchecked time", [] { return FormataHora(u"123456"_qs); }, u"12:34:56"_qs},
        {"short time", [] { return FormataHora(u"1234"_qs); }, u"12:34:"_qs},
        {"empty time", [] { return FormataHora(QString()); }, u"::"_qs},
    };
    // Each result is reported with its case name, so a failing row can be found in the table.
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(TextHelpers, InvalidDatesNameTheRebuiltText) {
    // The message quotes the text rebuilt as dd/mm/yyyy from the input's pieces, even out of range
    // or not digits. So "20241301" gives '01/13/2024', and an empty input gives '//'.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"20230229"_qs, u"'29/02/2023' não é uma data válida"_qs},
        {u"20240231"_qs, u"'31/02/2024' não é uma data válida"_qs},
        {u"20241301"_qs, u"'01/13/2024' não é uma data válida"_qs},
        {u"20240132"_qs, u"'32/01/2024' não é uma data válida"_qs},
        {QString(), u"'//' não é uma data válida"_qs},
        {u"2024AB01"_qs, u"'01/AB/2024' não é uma data válida"_qs},
    };
    for (const auto& [input, message] : cases) {
        try {
            // A return without an exception counts as a failure for that input.
            FormataData(input);
            ADD_FAILURE() << "no error for " << input.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

TEST(TextFormats, FixedDecimalsRoundHalvesAwayFromZeroOnTheDecimalWriting) {
    // 100.005 is stored in binary slightly below that value, yet 100.01 is expected. So rounding
    // works on the decimal writing, halves going away from zero, as the negative case shows.
    EXPECT_EQ(TextFormats::fixedDecimals(100.005, 2), u"100.01"_qs);
    EXPECT_EQ(TextFormats::fixedDecimals(-100.005, 2), u"-100.01"_qs);
    EXPECT_EQ(TextFormats::fixedDecimals(0.125, 2), u"0.13"_qs);
    EXPECT_EQ(TextFormats::fixedDecimals(9.995, 2), u"10.00"_qs);
    EXPECT_EQ(TextFormats::fixedDecimals(1234.5, 5), u"1234.50000"_qs);
    // A result that rounds to zero loses its sign: -0.001 gives "0.00", not "-0.00".
    EXPECT_EQ(TextFormats::fixedDecimals(-0.001, 2), u"0.00"_qs);
    // doubleText writes a comma and drops trailing zeros. 0.1 + 0.2 is 0.30000000000000004 as a
    // double, but keeping 15 significant digits leaves "0,3".
    EXPECT_EQ(TextFormats::doubleText(1234.5), u"1234,5"_qs);
    EXPECT_EQ(TextFormats::doubleText(0.1 + 0.2), u"0,3"_qs);
}

// Extremes of every number format: values far beyond 15 integer digits, far below the first
// decimals, and the limits of the double type.
TEST(TextFormats, EveryNumberFormatKeepsFifteenSignificantDigitsAtTheExtremes) {
    // Builds a run of n zeros, so long expected results need not be written out.
    const auto zeros = [](int n) { return QString(n, u'0'); };
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    using namespace TextFormats;
    // 15 significant digits everywhere: 123456789012345678 becomes 123456789012346 plus three
    // zeros. generalText stays plain up to 15 integer digits and down to 0.00001, and otherwise
    // writes mantissa E exponent; 9999999999999999 rounded to 15 digits carries over to 1E16.
    // fixedDecimals writes every integer digit, rounds to the requested places and drops the sign
    // of a zero result.
    const std::vector<Case> cases = {
        {"plain 1e47", doubleText(1e47), u"1"_qs + zeros(47)},
        {"plain -3.7e73", doubleText(-3.7e73), u"-37"_qs + zeros(72)},
        {"plain 3.5e-33", doubleText(3.5e-33), u"0,"_qs + zeros(32) + u"35"_qs},
        {"plain -3.05e-5", doubleText(-3.0517579125891542e-05), u"-0,0000305175791258915"_qs},
        {"plain 18 digits", doubleText(123456789012345678.0), u"123456789012346"_qs + zeros(3)},
        {"plain largest double", doubleText(1.7976931348623157e308), u"179769313486232"_qs + zeros(294)},
        {"plain smallest double", doubleText(4.9406564584124654e-324), u"0,"_qs + zeros(323) + u"494065645841247"_qs},
        {"plain negative zero", doubleText(-0.0), u"0"_qs},
        {"general 0.000001", generalText(0.000001), u"1E-6"_qs},
        {"general 1.5e20", generalText(1.5e20), u"1,5E20"_qs},
        {"general 0.00001 stays plain", generalText(0.00001), u"0,00001"_qs},
        {"general 15 integer digits stay plain", generalText(999999999999999.0), u"999999999999999"_qs},
        {"general 16 integer digits", generalText(1e15), u"1E15"_qs},
        {"general rounds up to 16 digits", generalText(9999999999999999.0), u"1E16"_qs},
        {"general -3.05e-6", generalText(-3.0517579125891542e-06), u"-3,05175791258915E-6"_qs},
        {"general -3.7e73", generalText(-3.7e73), u"-3,7E73"_qs},
        {"general largest double", generalText(1.7976931348623157e308), u"1,79769313486232E308"_qs},
        {"general smallest double", generalText(4.9406564584124654e-324), u"4,94065645841247E-324"_qs},
        {"general plain value", generalText(-1234.5), u"-1234,5"_qs},
        {"general zero", generalText(0.0), u"0"_qs},
        {"two decimals 1e47", fixedDecimals(1e47, 2), u"1"_qs + zeros(47) + u".00"_qs},
        {"two decimals -3.7e73", fixedDecimals(-3.7e73, 2), u"-37"_qs + zeros(72) + u".00"_qs},
        {"two decimals -3.5e-33", fixedDecimals(-3.5e-33, 2), u"0.00"_qs},
        {"five decimals 3.5e-33", fixedDecimals(3.5e-33, 5), u"0.00000"_qs},
        {"five decimals half up", fixedDecimals(0.000005, 5), u"0.00001"_qs},
        {"five decimals -3.05e-5", fixedDecimals(-3.0517579125891542e-05, 5), u"-0.00003"_qs},
        {"two decimals largest double", fixedDecimals(1.7976931348623157e308, 2),
         u"179769313486232"_qs + zeros(294) + u".00"_qs},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

TEST(TextFormats, GroupedDecimalsInTheRegionalNotation) {
    const std::pair<double, QString> cases[] = {
        {1234.567, u"1.234,57"_qs}, {1234.5, u"1.234,50"_qs},       {0, u"0,00"_qs},
        {999.995, u"1.000,00"_qs},  {-1234567.891, u"-1.234.567,89"_qs}, {123, u"123,00"_qs},
        {-12.5, u"-12,50"_qs},      {1e12, u"1.000.000.000.000,00"_qs},
    };
    // A dot separates each group of three integer digits and a comma precedes the decimals.
    // 999.995 rounds up across the thousand to "1.000,00".
    for (const auto& [value, text] : cases) EXPECT_EQ(TextFormats::groupedDecimals(value, 2), text) << value;
}

TEST(Win1252, EveryByteComesBackAfterDecodingAndEncoding) {
    QByteArray bytes;
    // All 256 byte values in order, so every code-page position is checked in one pass.
    for (int b = 0; b < 256; ++b) bytes.append(char(b));
    const QString text = Win1252::decode(bytes);
    EXPECT_EQ(text.size(), 256);
    // Byte 0x80 decodes to U+20AC, the euro sign, where a Latin-1 reading would give a control
    // character.
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    // The five bytes the code page leaves undefined travel as the control characters of the same number.
    EXPECT_EQ(Win1252::encode(text).toHex(), bytes.toHex());
    // Characters with no byte in the code page become '?'. The emoji is two UTF-16 units but
    // yields one '?', so the result is three bytes.
    EXPECT_EQ(Win1252::encode(u"\u0153\u4E2D\U0001F600"_qs), QByteArray("\x9C??"));
}

} // namespace
