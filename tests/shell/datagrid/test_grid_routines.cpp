// Font texts, ticked-row routines and the named popup menu.
#include "controls/grid/GridFontText.h"
#include "core/data/QMemTable.h"
#include "shell/datagrid/BaseMenu.h"
#include "shell/datagrid/GridCheckedRows.h"
#include "shell/datagrid/GridLayoutStore.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

namespace
{

TEST(GridFontText, BoldItalicArialInRedRoundTrips)
{
    // The text holds the quoted family, the size, the styles joined by a bar and the colour, in
    // that order. The second half reads it back into an empty font to show that nothing is lost.
    QFont f(QStringLiteral("Arial"), 9);
    f.setBold(true);
    f.setItalic(true);
    const QString text = FontToText(f, QColor(255, 0, 0), true);
    EXPECT_EQ(text, QStringLiteral("\"Arial\", 9, [Bold|Italic], [clRed]"));
    QFont back;
    QColor color;
    EXPECT_TRUE(TextToFont(text, back, color, true));
    EXPECT_EQ(back.family(), QStringLiteral("Arial"));
    EXPECT_EQ(back.pointSize(), 9);
    EXPECT_TRUE(back.bold());
    EXPECT_TRUE(back.italic());
    EXPECT_FALSE(back.underline());
    EXPECT_EQ(color, QColor(255, 0, 0));
}

TEST(GridFontText, TextsThatDoNotParseKeepWhatWasRead)
{
    // whole is the expected return value: True when the complete text was understood. The other
    // fields are what the font holds afterwards, even when the answer is False.
    struct Case {
        const char *text;
        const char *family;
        int size;
        bool bold;
        bool whole;
    } const cases[] = {
        {"\"宋体\", 12, [Underline|Strikeout], [$000000FF]", "宋体", 12, false, true},
        {"\"宋体\", 12, [Bold]", "宋体", 12, true, false},          // no colour part
        {"\"宋体\", x, [Bold], [clRed]", "宋体", 10, false, false}, // size no number: styles untouched
        {"\"宋体\"", "Start", 10, false, false},                    // no comma at all
        {"\"宋体\", 11, [Bold], [clNoSuchColour]", "宋体", 11, true, false},
        {"garbage", "Start", 10, false, false},
    };
    for (const Case &c : cases) {
        // Start values that no case contains, so a part that was not read shows up unchanged. With
        // the size "x", the family becomes 宋体 but the size stays 10 and bold stays off, because
        // reading stops there.
        QFont f(QStringLiteral("Start"), 10);
        QColor color(1, 2, 3);
        EXPECT_EQ(TextToFont(QString::fromUtf8(c.text), f, color, true), c.whole) << c.text;
        EXPECT_EQ(f.family(), QString::fromUtf8(c.family)) << c.text;
        EXPECT_EQ(f.pointSize(), c.size) << c.text;
        EXPECT_EQ(f.bold(), c.bold) << c.text;
    }
    QFont f;
    QColor color;
    // Empty text counts as valid and sets the colour to the palette's window text.
    EXPECT_TRUE(TextToFont(QString(), f, color, true)) << "empty is the default text";
    EXPECT_EQ(color, QApplication::palette().color(QPalette::WindowText));
}

TEST(GridFontText, ColourNamesBasicAndSystem)
{
    EXPECT_EQ(ColorFromName(QStringLiteral("clLime")), QColor(0, 255, 0));
    // Names are matched regardless of case, and a system colour comes from the current palette, so
    // the test compares with the palette and not with fixed numbers.
    EXPECT_EQ(ColorFromName(QStringLiteral("clwindow")), QApplication::palette().color(QPalette::Base));
    // The digits run blue, green, red after the leading 00: FF is blue 255, 80 is green 128 and 00
    // is red 0.
    EXPECT_EQ(ColorFromName(QStringLiteral("$00FF8000")), QColor(0, 128, 255));
    EXPECT_FALSE(ColorFromName(QStringLiteral("$XYZ")).isValid());
    EXPECT_EQ(ColorName(QColor(0, 0, 128)), QStringLiteral("clNavy"));
    // A colour without a name is written as hex in the same order, so red 1, green 2, blue 3 gives
    // 03, 02, 01.
    EXPECT_EQ(ColorName(QColor(1, 2, 3)), QStringLiteral("$00030201"));
    EXPECT_EQ(TColorToQColor(QColorToTColor(QColor(10, 20, 30))), QColor(10, 20, 30));
    EXPECT_FALSE(TColorToQColor(clNone).isValid());
}

class CheckedRowsTest : public ::testing::Test
{
protected:
    // The table is left open but empty. One test relies on that state before closing it.
    void SetUp() override
    {
        src.AddField(QStringLiteral("id"), ftInteger);
        src.AddField(QStringLiteral("grade"), ftWideString);
        src.AddField(QStringLiteral("checked"), ftInteger);
        src.Open();
    }
    void rows(const QList<QVariantList> &r)
    {
        for (const auto &v : r)
            src.AppendRecord(v);
    }
    TQMemTable src;
};

TEST_F(CheckedRowsTest, CopyCheckedRowsTakesTheTicksOrTheCurrentRow)
{
    rows({{7, QStringLiteral("初一"), 1}, {8, QStringLiteral("初二"), 0}, {9, QStringLiteral("初一"), 1}});
    TQMemTable out;
    out.AddField(QStringLiteral("id"), ftInteger);
    out.Open();
    // Starts as true so that the false expected below shows the routine wrote it.
    bool current = true;
    EXPECT_TRUE(CopyCheckedRows(&src, &out, current));
    EXPECT_FALSE(current);
    EXPECT_EQ(out.RecordCount(), 2);
    out.EmptyDataSet();
    // Rows 7 and 9 are ticked but belong to 初一, and row 8 matches the filter but is not ticked.
    // The answer is still True, since it does not depend on how many rows were copied.
    EXPECT_TRUE(CopyCheckedRows(&src, &out, current, QStringLiteral("grade"), QStringLiteral("初二")));
    EXPECT_EQ(out.RecordCount(), 0) << "ticked rows counted, none matched the filter";
    // Nothing ticked: the current row stands in.
    src.SetRecNo(1);
    // Rows 1 and 3 are the two ticked ones; clearing both leaves no tick at all.
    src.Edit();
    src.FieldByName(QStringLiteral("checked"))->SetAsInteger(0);
    src.Post();
    src.SetRecNo(3);
    src.Edit();
    src.FieldByName(QStringLiteral("checked"))->SetAsInteger(0);
    src.Post();
    src.SetRecNo(2);
    // Now the second row, id 8, is copied and current turns true. out was still empty after the
    // filtered call, so one record is the whole result.
    EXPECT_TRUE(CopyCheckedRows(&src, &out, current));
    EXPECT_TRUE(current);
    ASSERT_EQ(out.RecordCount(), 1);
    EXPECT_EQ(out.FieldByName(QStringLiteral("id"))->AsInteger(), 8);
    EXPECT_EQ(src.RecNo(), 2) << "the source keeps its place";
}

TEST_F(CheckedRowsTest, CollectCheckedIdsBuildsTheFilters)
{
    TQMemTable child;
    child.AddField(QStringLiteral("id"), ftInteger);
    child.AddField(QStringLiteral("class_id"), ftInteger);
    child.AddField(QStringLiteral("checked"), ftInteger);
    child.Open();
    // The repeated row shows where duplicates are dropped, and the unticked row 10 must not appear
    // in any filter.
    child.AppendRecord({7, 30, 1});
    child.AppendRecord({7, 30, 1});
    child.AppendRecord({9, 31, 1});
    child.AppendRecord({10, 32, 0});
    QString ids, names, second;
    // The ids keep the repeated 7, while the order filter and the one built from class_id list
    // each value once. The class filter is written with the column name id, not class_id.
    EXPECT_TRUE(CollectCheckedIds(&child, ids, names, QStringLiteral("class_id"), QStringLiteral("order_id"),
                                  second));
    EXPECT_EQ(ids, QStringLiteral("id IN (7,7,9)"));
    EXPECT_EQ(names, QStringLiteral("order_id IN (7,9)"));
    EXPECT_EQ(second, QStringLiteral("id IN (30,31)"));

    // An open empty list answers True with empty filters; a closed one False.
    EXPECT_TRUE(CollectCheckedIds(&src, ids, names, QString(), QStringLiteral("order_id"), second));
    EXPECT_TRUE(ids.isEmpty() && names.isEmpty() && second.isEmpty());
    src.Close();
    EXPECT_FALSE(CollectCheckedIds(&src, ids, names, QString(), QString(), second));
    EXPECT_FALSE(CollectCheckedIds(nullptr, ids, names, QString(), QString(), second));
}

TEST(BaseMenu, ItemsReportTheirNamesAndSeparatorsFollowOnRequest)
{
    TBaseMenu menu;
    QStringList clicks;
    menu.OnItemClick = [&](const QString &n) { clicks << n; };
    // The last argument asks for a separator after the item, which takes the item's name with
    // "Line" added.
    QAction *a = menu.AddItem(QStringLiteral("复制当前内容"), QStringLiteral("CopyCurText"), true);
    // A second item under a name already in use is shown and can be clicked, but Items keeps the
    // first one.
    QAction *b = menu.AddItem(QStringLiteral("再复制"), QStringLiteral("CopyCurText"), false);
    menu.AddItem(QStringLiteral("-"), QStringLiteral("sep"), false);
    // Two items, the line after the first, and the "-" entry. Items holds one name, so neither
    // separator is listed there.
    ASSERT_EQ(menu.PopupMenu()->actions().size(), 4);
    EXPECT_EQ(menu.PopupMenu()->actions().at(1)->objectName(), QStringLiteral("CopyCurTextLine"));
    EXPECT_TRUE(menu.PopupMenu()->actions().at(1)->isSeparator());
    EXPECT_EQ(menu.Items().size(), 1);
    EXPECT_EQ(menu.Items().value(QStringLiteral("CopyCurText")), a);
    a->trigger();
    b->trigger();
    EXPECT_EQ(clicks, QStringList({QStringLiteral("CopyCurText"), QStringLiteral("CopyCurText")}));
}

// A column as the program declares it: both sequence numbers are equal and the width is 50. No id
// is set, as it has no saved row yet.
GridSetInfo Def(const char *field, int sequence)
{
    GridSetInfo g;
    g.field_name = QLatin1String(field);
    g.name = g.display_name = QString::fromLatin1(field).toUpper();
    g.sequence = g.fix_sequence = sequence;
    g.width = 50;
    return g;
}

// A column as read back from gridset. sequence is the declared number, while position is where the
// user put it. The id is 100 plus sequence, so statements can be traced to their row, and the
// width differs from the declared 50.
GridSetInfo Saved(const char *field, int sequence, int position, int width = 70)
{
    GridSetInfo g = Def(field, sequence);
    g.fix_sequence = position;
    g.width = width;
    g.id = 100 + sequence;
    return g;
}

TEST(GridLayoutMerge, MatchesByFieldAndWritesOnlyWhenTheDeclarationChanged)
{
    // The saved rows decide the order and the declarations decide which columns exist. With b and
    // a saved and c new, the result is "bac" and must be written. A plain reordering such as "cab"
    // is already stored, so it needs no write.
    const QList<GridSetInfo> defs = {Def("a", 1), Def("b", 2), Def("c", 3)};
    struct Case {
        const char *what;
        QList<GridSetInfo> saved;
        const char *order;
        bool write;
    } const cases[] = {
        {"as saved", {Saved("a", 1, 1), Saved("b", 2, 2), Saved("c", 3, 3)}, "abc", false},
        {"reordered by the user", {Saved("c", 3, 1), Saved("a", 1, 2), Saved("b", 2, 3)}, "cab", false},
        {"a new declaration goes last", {Saved("b", 2, 1), Saved("a", 1, 2)}, "bac", true},
        {"a dropped field's row goes",
         {Saved("a", 1, 1), Saved("x", 4, 2), Saved("b", 2, 3), Saved("c", 3, 4)},
         "abc",
         true},
        {"a duplicate row goes",
         {Saved("a", 1, 1), Saved("a", 1, 2), Saved("b", 2, 3), Saved("c", 3, 4)},
         "abc",
         true},
        {"positions with gaps are renumbered",
         {Saved("a", 1, 2), Saved("b", 2, 5), Saved("c", 3, 9)},
         "abc",
         true},
        {"nothing saved", {}, "abc", true},
    };
    for (const Case &c : cases) {
        const GridLayoutStore::MergeResult m = GridLayoutStore::Merge(defs, c.saved);
        QString order;
        for (int i = 0; i < m.columns.size(); ++i) {
            order += m.columns.at(i).field_name;
            // Positions are numbered from 1 without gaps whatever was saved, so 2, 5, 9 becomes 1,
            // 2, 3.
            EXPECT_EQ(m.columns.at(i).fix_sequence, i + 1) << c.what;
        }
        EXPECT_EQ(order, QLatin1String(c.order)) << c.what;
        EXPECT_EQ(m.needsWrite, c.write) << c.what;
    }
    // A matched column takes its saved width; a new one keeps the declared.
    const auto m = GridLayoutStore::Merge(defs, {Saved("b", 2, 1, 99)});
    // b has the one saved row, so it comes first with its width 99; a follows with the declared
    // 50.
    EXPECT_EQ(m.columns.at(0).width, 99);
    EXPECT_EQ(m.columns.at(1).width, 50);
}

// The value bound to :name in a statement; invalid when none is.
QVariant Bound(const GridLayoutStore::Statement &s, const char *name)
{
    for (const TSqlParam &p : s.params) {
        if (p.Name == QLatin1String(name))
            return p.Value;
    }
    return {};
}

TEST(GridLayoutMerge, StatementsBindEveryTextAndKeepItOutOfTheSql)
{
    // The texts contain quotes and percent marks on purpose. Joined into the SQL, a quote would
    // end the literal early, and a mark such as %1 would be replaced by QString::arg.
    GridSetInfo c = Def("name", 1);
    c.display_name = QStringLiteral("课程'); drop table gridset; --%1");
    c.font_name = QStringLiteral("%8");
    c.align_type = QStringLiteral("' where 1=1 --");
    // With no saved rows the column becomes a single insert, and its texts must come back
    // unchanged from the parameters.
    const auto insert = GridLayoutStore::SaveStatements(QStringLiteral("m'1"), {}, {c});
    ASSERT_EQ(insert.size(), 1);
    EXPECT_TRUE(insert.first().sql.startsWith(QStringLiteral("insert into gridset")));
    EXPECT_EQ(Bound(insert.first(), "title").toString(), c.display_name);
    EXPECT_EQ(Bound(insert.first(), "module").toString(), QStringLiteral("m'1"));
    EXPECT_EQ(Bound(insert.first(), "font").toString(), c.font_name);
    EXPECT_EQ(Bound(insert.first(), "align").toString(), c.align_type);
    // old has the same field as c and is updated under its id 101. gone is no longer among the
    // columns, so its row 102 is deleted after the update.
    GridSetInfo old = Saved("name", 1, 1);
    GridSetInfo gone = Saved("gone", 2, 2);
    const auto update = GridLayoutStore::SaveStatements(QStringLiteral("m"), {old, gone}, {c});
    ASSERT_EQ(update.size(), 2);
    EXPECT_TRUE(update.at(0).sql.startsWith(QStringLiteral("update gridset set")));
    EXPECT_TRUE(update.at(0).sql.endsWith(QStringLiteral("where id=:id")));
    EXPECT_EQ(Bound(update.at(0), "id").toInt(), 101);
    EXPECT_EQ(Bound(update.at(0), "title").toString(), c.display_name);
    EXPECT_EQ(update.at(1).sql, QStringLiteral("delete from gridset where id=:id"));
    EXPECT_EQ(Bound(update.at(1), "id").toInt(), 102);
    // The first list is numbered from 1 and the second goes on from there: old gets 1, c gets 2
    // and gone gets 3.
    const auto edited = GridLayoutStore::EditorStatements({old, c}, {gone});
    ASSERT_EQ(edited.size(), 3);
    EXPECT_EQ(Bound(edited.at(1), "title").toString(), c.display_name);
    EXPECT_EQ(Bound(edited.at(1), "pos").toInt(), 2);
    EXPECT_EQ(Bound(edited.at(2), "pos").toInt(), 3) << "hidden rows continue the count";
    // Checks the SQL of all three calls: with each text bound as a parameter, no quote or percent
    // mark may be left in a statement.
    for (const auto *list : {&insert, &update, &edited}) {
        for (const GridLayoutStore::Statement &s : *list) {
            EXPECT_FALSE(s.sql.contains(QLatin1Char('\''))) << s.sql.toStdString();
            EXPECT_FALSE(s.sql.contains(QLatin1Char('%'))) << s.sql.toStdString();
        }
    }
}

} // namespace
