/*
 * Exercises the in-memory record set on a three-field shipment layout: a required ten-character
 * text key, a ten-character text date and an integer quantity. A helper builds the set and another
 * adds rows through the append, setValue and post cycle. Each test checks one area: cursor moves,
 * value conversion, required-field checks, event order, locate and text filters. A set must be
 * created with createDataSet before rows can be appended, and setValue is accepted only between
 * append, insert or edit and the post or cancel that follows.
 */
#include "base/AppError.h"
#include "data/RecordSet.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace {

// Builds a fresh set named cdsTemp; createDataSet makes it active and empty, and after close
// append throws, as the last test shows.
std::unique_ptr<RecordSet> shipments() {
    auto set = std::make_unique<RecordSet>(
        u"cdsTemp"_qs, std::vector<FieldDef>{FieldDef::text(u"EMBARQUE"_qs, 10, true), FieldDef::text(u"DATA"_qs, 10),
                                             FieldDef::integer(u"QTDE"_qs)});
    set->createDataSet();
    return set;
}

// Appends one shipment and posts it; an omitted date is stored as an empty string, which the
// empty-text filter test relies on.
void add(RecordSet& set, const QString& shipment, const QString& date = {}) {
    set.append();
    set.setValue(u"EMBARQUE"_qs, shipment);
    set.setValue(u"DATA"_qs, date);
    set.post();
}

TEST(RecordSet, CursorInsertBeforeAndAppend) {
    auto set = shipments();
    EXPECT_TRUE(set->eof());
    EXPECT_EQ(set->recordCount(), 0);
    add(*set, u"A"_qs);
    add(*set, u"C"_qs);
    set->first();
    set->next(); // on C
    // insert puts the new row before the cursor, so with A and C and the cursor on C the order
    // becomes A, B, C and the cursor stays on the new row B.
    set->insert(); // before the current row
    set->setValue(u"EMBARQUE"_qs, u"B"_qs);
    set->post();
    EXPECT_EQ(set->text(u"EMBARQUE"_qs), u"B"_qs);
    EXPECT_EQ(columnValues(*set, u"EMBARQUE"_qs), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));
    EXPECT_EQ(set->recordCount(), 3);
    set->last();
    set->next();
    EXPECT_TRUE(set->eof());
    EXPECT_EQ(set->text(u"EMBARQUE"_qs), u"C"_qs); // next at the end stays on the last row
}

TEST(RecordSet, TextIsCutToTheFieldSizeAndValuesAreConverted) {
    auto set = shipments();
    set->append();
    // Fourteen characters into a field of size 10 keep only the first ten, so 12345678901234
    // becomes 1234567890.
    set->setValue(u"EMBARQUE"_qs, u"12345678901234"_qs);
    // Integer text is trimmed before conversion, so " 42 " stores 42.
    set->setValue(u"QTDE"_qs, u" 42 "_qs);
    set->post();
    EXPECT_EQ(set->text(u"EMBARQUE"_qs), u"1234567890"_qs);
    EXPECT_EQ(set->value(u"QTDE"_qs).toInteger(), 42);
    set->edit();
    // The set is in edit state here, so both throws come from the bad number and the unknown field
    // name, not from the state.
    EXPECT_THROW(set->setValue(u"QTDE"_qs, u"abc"_qs), AppError);
    EXPECT_THROW(set->setValue(u"NAO_EXISTE"_qs, u"x"_qs), AppError);
}

TEST(RecordSet, PostRefusesAnEmptyRequiredFieldAndKeepsEditing) {
    auto set = shipments();
    set->append();
    set->setValue(u"DATA"_qs, u"01/02/2024"_qs);
    try {
        // post checks required fields, and the failure leaves the set in Insert with the typed
        // values kept, so the user can fill the field and post again.
        set->post();
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), u"Campo 'EMBARQUE' deve ter um valor"_qs);
    }
    EXPECT_EQ(set->state(), RecordSet::State::Insert);
    EXPECT_EQ(set->text(u"DATA"_qs), u"01/02/2024"_qs);
    // cancel discards the pending insert, so the count stays 0 and the set is no longer editing.
    set->cancel();
    EXPECT_EQ(set->recordCount(), 0);
    EXPECT_THROW(set->setValue(u"DATA"_qs, u"x"_qs), AppError); // not editing
}

TEST(RecordSet, EditCancelDeleteAndEventsInOrder) {
    auto set = shipments();
    QStringList events;
    // onNewRecord runs inside append and can set defaults; it fires for the append inside add too,
    // so "new" appears twice.
    set->onNewRecord = [&](RecordSet& s) {
        events << u"new"_qs;
        s.setValue(u"DATA"_qs, u"padrão"_qs);
    };
    set->beforePost = [&](RecordSet& s) { events << u"before:"_qs + s.text(u"EMBARQUE"_qs); };
    set->afterPost = [&](RecordSet& s) { events << u"after:"_qs + s.text(u"EMBARQUE"_qs); };
    set->afterDelete = [&](RecordSet& s) { events << u"deleted, now on "_qs + s.text(u"EMBARQUE"_qs); };
    set->append();
    EXPECT_EQ(set->text(u"DATA"_qs), u"padrão"_qs);
    set->setValue(u"EMBARQUE"_qs, u"A"_qs);
    set->post();
    add(*set, u"B"_qs);
    set->first();
    set->edit();
    set->setValue(u"EMBARQUE"_qs, u"Z"_qs);
    // cancel on an edit restores the stored A and fires no post events.
    set->cancel();
    EXPECT_EQ(set->text(u"EMBARQUE"_qs), u"A"_qs);
    // remove deletes A, and afterDelete already sees the cursor on the row that followed, B.
    set->remove();
    EXPECT_EQ(set->recordCount(), 1);
    EXPECT_EQ(events, (QStringList{u"new"_qs, u"before:A"_qs, u"after:A"_qs, u"new"_qs, u"before:B"_qs, u"after:B"_qs,
                                   u"deleted, now on B"_qs}));
}

TEST(RecordSet, LocateWithAndWithoutCase) {
    auto set = shipments();
    add(*set, u"abc"_qs);
    add(*set, u"ABC"_qs);
    add(*set, u"xyz"_qs);
    set->first();
    // By default case is kept, so ABC is found at row 1, not abc at row 0.
    EXPECT_TRUE(set->locate(u"EMBARQUE"_qs, u"ABC"_qs));
    EXPECT_EQ(set->recNo(), 1);
    // With true, case is ignored and abc at row 0 wins even though the cursor was on row 1, so the
    // search starts from the top.
    EXPECT_TRUE(set->locate(u"EMBARQUE"_qs, u"ABC"_qs, true));
    EXPECT_EQ(set->recNo(), 0);
    // A partial value is no match, and a failed locate leaves the cursor where it was.
    EXPECT_FALSE(set->locate(u"EMBARQUE"_qs, u"ab"_qs, true));
    EXPECT_EQ(set->recNo(), 0);
}

TEST(RecordSet, FiltersCompareWithoutCaseAndWithoutPartialCompare) {
    auto set = shipments();
    for (const char16_t* s : {u"Aço 1", u"aço 2", u"AÇO*", u"ferro", u"it's"}) add(*set, QString::fromUtf16(s));
    struct Case {
        QString filter;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {u"EMBARQUE = 'AÇO 1'"_qs, {u"Aço 1"_qs}},
        {u"EMBARQUE='aço*'"_qs, {u"AÇO*"_qs}},          // "*" is an ordinary character
        {u"EMBARQUE = 'aço'"_qs, {}},                    // whole values only
        {u"EMBARQUE LIKE '%ço%'"_qs, {u"Aço 1"_qs, u"aço 2"_qs, u"AÇO*"_qs}},
        {u"EMBARQUE like 'a%2'"_qs, {u"aço 2"_qs}},
        {u"EMBARQUE LIKE '%%'"_qs, {u"Aço 1"_qs, u"aço 2"_qs, u"AÇO*"_qs, u"ferro"_qs, u"it's"_qs}},
        {u"EMBARQUE LIKE '%t''s%'"_qs, {u"it's"_qs}},   // doubled quotes
        {u"EMBARQUE LIKE '%zzz%'"_qs, {}},
    };
    // Filtering is switched on once; each setFilter then reapplies at once, and columnValues sees
    // only the matching rows.
    set->setFiltered(true);
    for (const Case& c : cases) {
        set->setFilter(c.filter);
        EXPECT_EQ(columnValues(*set, u"EMBARQUE"_qs), c.expected) << c.filter.toStdString();
    }
    set->setFiltered(false);
    EXPECT_EQ(set->recordCount(), 5);
    // Unknown operators and unknown fields are refused by setFilter itself, before any row is
    // read.
    EXPECT_THROW(set->setFilter(u"EMBARQUE ~ 'x'"_qs), AppError);
    EXPECT_THROW(set->setFilter(u"NAO_EXISTE = 'x'"_qs), AppError);
}

TEST(RecordSet, AnEmptyTextMatchesEveryPatternThatTakesAnyText) {
    auto set = shipments();
    add(*set, u"A"_qs);              // no date
    add(*set, u"B"_qs, u"x"_qs);
    set->setFiltered(true);
    // "%" takes any text including none, so an empty DATA matches "%" and "%%"; it also matches ""
    // by equality or LIKE, while "x%" needs that first character.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {u"DATA LIKE '%'"_qs, {u"A"_qs, u"B"_qs}},
        {u"DATA LIKE '%%'"_qs, {u"A"_qs, u"B"_qs}},
        {u"DATA = ''"_qs, {u"A"_qs}},
        {u"DATA LIKE ''"_qs, {u"A"_qs}},
        {u"DATA LIKE 'x%'"_qs, {u"B"_qs}},
    };
    for (const auto& [filter, expected] : cases) {
        set->setFilter(filter);
        EXPECT_EQ(columnValues(*set, u"EMBARQUE"_qs), expected) << filter.toStdString();
    }
}

TEST(RecordSet, InMemorySetsAreRecreatedEmpty) {
    auto set = shipments();
    add(*set, u"A"_qs);
    // createDataSet on a set that holds rows empties it rather than keeping them.
    set->createDataSet();
    EXPECT_EQ(set->recordCount(), 0);
    set->close();
    EXPECT_FALSE(set->active());
    EXPECT_THROW(set->append(), AppError);
}

} // namespace
