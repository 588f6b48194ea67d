#include "base/AppError.h"
#include "base/TextFormats.h"
#include "base/TextHelpers.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    std::function<QString()> run;
    QString expected;
};

TEST(TextHelpers, CasesFromDailyUse) {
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
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(TextHelpers, InvalidDatesNameTheRebuiltText) {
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
            FormataData(input);
            ADD_FAILURE() << "no error for " << input.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

TEST(TextFormats, FixedDecimalsRoundHalvesAwayFromZeroOnTheDecimalWriting) {
    EXPECT_EQ(TextFormats::fixedDecimals(100.005, 2), u"100.01"_qs);
    EXPECT_EQ(TextFormats::fixedDecimals(-100.005, 2), u"-100.01"_qs);
    EXPECT_EQ(TextFormats::fixedDecimals(0.125, 2), u"0.13"_qs);
    EXPECT_EQ(TextFormats::fixedDecimals(9.995, 2), u"10.00"_qs);
    EXPECT_EQ(TextFormats::fixedDecimals(1234.5, 5), u"1234.50000"_qs);
    EXPECT_EQ(TextFormats::fixedDecimals(-0.001, 2), u"0.00"_qs);
    EXPECT_EQ(TextFormats::doubleText(1234.5), u"1234,5"_qs);
    EXPECT_EQ(TextFormats::doubleText(0.1 + 0.2), u"0,3"_qs);
}

} // namespace
