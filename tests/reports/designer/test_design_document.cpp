// The designed template apart from the widgets: edits, their history, the
// timetable table's limits and the check of field references.
#include "reports/designer/DesignDocument.h"
#include "reports/engine/ReportTemplateIO.h"

#include <gtest/gtest.h>

#include <QUndoStack>

namespace
{

// Literals with Chinese text go through UTF-8 here, while plain ASCII ones use QStringLiteral.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Object positions, object sizes and band heights are in report units, so tests write them as
// millimetres times this factor. The page setup values further down are given without it.
constexpr double mm = kReportUnitsPerMm;

// Two bands: a title and a detail band holding the timetable table.
TReportTemplate sample()
{
    // Built anew on each call, so tests can compare a changed document with an untouched sample().
    // The order matters: the title band must be band 0 and the detail band 1, each with one object
    // at index 0, because the fixture's references rely on it.
    TReportTemplate t;
    TReportBand title;
    title.Kind = TReportBandKind::ReportTitle;
    title.Name = QStringLiteral("ReportTitle1");
    title.Height = 20 * mm;
    TReportObject caption = TDesignDocument::NewObject(TDesignTool::Text, {0, 0});
    caption.Name = QStringLiteral("Title");
    caption.Content.Text = S("[学校名称] [课程表.name] 课程表");
    title.Objects << caption;
    TReportBand detail;
    detail.Kind = TReportBandKind::DetailData;
    detail.Name = QStringLiteral("DetailData1");
    detail.DataSet = S("课程表明细");
    detail.Height = 100 * mm;
    TReportObject timetable = TDesignDocument::NewObject(TDesignTool::Table, {0, 0});
    timetable.Name = QStringLiteral("TimeTable");
    // A binding in one cell gives the later tests something to lose: restyling must keep it, and
    // the field check must not list it.
    timetable.Table.EditCell(1, 1)->Content.DataField = QStringLiteral("cell1");
    detail.Objects << timetable;
    t.Bands << title << detail;
    return t;
}

class DesignDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { doc.Load(sample()); }
    TDesignDocument doc;
    // A reference is the band index followed by the object's index in that band. It is a position,
    // not an identity, so deleting an earlier object makes a kept reference point at something
    // else.
    const TDesignRef caption{0, 0};
    const TDesignRef timetable{1, 0};
};

TEST_F(DesignDocumentTest, EachEditIsOneStepOfItsOwnHistory)
{
    EXPECT_FALSE(doc.IsModified());
    // The caption is object 0 of the band, so the new one gets index 1. Its name is generated on
    // adding, since none was set here.
    const int index = doc.AddObject(0, TDesignDocument::NewObject(TDesignTool::Text, {50 * mm, 2 * mm}));
    ASSERT_EQ(index, 1);
    EXPECT_EQ(doc.Object({0, 1})->Name, QStringLiteral("Text1"));
    // The arguments are distances, not a target: 50 + 10 = 60 mm and 2 + 3 = 5 mm, which are the
    // values checked after the redo below.
    ASSERT_TRUE(doc.MoveObjects({{0, 1}}, 10 * mm, 3 * mm));
    EXPECT_EQ(doc.UndoStack()->count(), 2);
    EXPECT_TRUE(doc.IsModified());

    doc.UndoStack()->undo();
    EXPECT_DOUBLE_EQ(doc.Object({0, 1})->Left, 50 * mm);
    doc.UndoStack()->undo();
    // Undoing both steps has to restore the whole template, generated name included, and also
    // clear the modified flag, so that flag follows the position in the history and not merely the
    // fact that something was once edited.
    EXPECT_EQ(doc.Template(), sample());
    EXPECT_FALSE(doc.IsModified());
    doc.UndoStack()->redo();
    doc.UndoStack()->redo();
    EXPECT_DOUBLE_EQ(doc.Object({0, 1})->Left, 60 * mm);
    EXPECT_DOUBLE_EQ(doc.Object({0, 1})->Top, 5 * mm);

    // Both redone steps are applied at this point, so the clean state comes from the mark and not
    // from an empty history.
    doc.MarkSaved();
    EXPECT_FALSE(doc.IsModified());
    // A fresh load forgets the history.
    doc.Load(sample());
    EXPECT_EQ(doc.UndoStack()->count(), 0);
}

TEST_F(DesignDocumentTest, PositionsAndSizesSnapToWholeMillimetres)
{
    // Starting from 0, 2.4 rounds down to 2 and 0.6 rounds up to 1.
    ASSERT_TRUE(doc.MoveObjects({caption}, 2.4 * mm, 0.6 * mm));
    EXPECT_DOUBLE_EQ(doc.Object(caption)->Left, 2 * mm);
    EXPECT_DOUBLE_EQ(doc.Object(caption)->Top, 1 * mm);
    // The width 20.7 rounds to 21. The height 0.2 would round to 0, so the lower limit of 1 mm
    // takes over.
    ASSERT_TRUE(doc.SetGeometry(caption, QRectF(3.3 * mm, 0, 20.7 * mm, 0.2 * mm)));
    EXPECT_DOUBLE_EQ(doc.Object(caption)->Width, 21 * mm);
    EXPECT_DOUBLE_EQ(doc.Object(caption)->Height, 1 * mm) << "at least a millimetre";
    ASSERT_TRUE(doc.SetBandHeight(0, 30.4 * mm));
    EXPECT_DOUBLE_EQ(doc.Band(0)->Height, 30 * mm);
    // A move that lands where the object is pushes nothing.
    const int steps = doc.UndoStack()->count();
    // The caption stands at 2 mm; 2.2 snaps back to 2, so the call returns false and adds no undo
    // step that would appear to do nothing.
    EXPECT_FALSE(doc.MoveObjects({caption}, 0.2 * mm, 0));
    EXPECT_EQ(doc.UndoStack()->count(), steps);
}

TEST_F(DesignDocumentTest, AFieldDroppedOnABandBecomesItsExpression)
{
    // The result is the object's index in the band, or -1 when the band does not exist. The field
    // name is put in quotes inside the expression, the source name is not.
    const int index = doc.AddField(0, {10 * mm, 12 * mm}, S("课程表"), QStringLiteral("name"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(doc.Object({0, index})->Content.Text, S("[课程表.\"name\"]"));
    EXPECT_EQ(doc.AddField(7, {0, 0}, S("课程表"), QStringLiteral("name")), -1) << "no such band";
}

TEST_F(DesignDocumentTest, TheTimetableKeepsItsShapeButTakesFontsAndFrame)
{
    // A copy, not the pointer: the comparison after the refused edits needs the state from before
    // them.
    const TReportObject before = *doc.Object(timetable);
    EXPECT_FALSE(doc.MoveObjects({timetable}, 5 * mm, 0));
    EXPECT_FALSE(doc.SetGeometry(timetable, QRectF(0, 0, 10 * mm, 10 * mm)));
    EXPECT_FALSE(doc.DeleteObjects({timetable}));
    EXPECT_FALSE(doc.SetColumnWidth(timetable, 0, 40 * mm));
    EXPECT_FALSE(doc.SetCellText(timetable, 0, 0, QStringLiteral("x")));
    EXPECT_FALSE(doc.JoinCells(timetable, 0, 0, 1, 1));
    EXPECT_EQ(*doc.Object(timetable), before);
    EXPECT_EQ(doc.UndoStack()->count(), 0);

    TReportObject edited = before;
    // Position and frame are changed in the same object. The call still succeeds, but Left stays 0
    // while the red frame is taken over.
    edited.Left = 50;
    edited.Frame = TReportFrame{fsAll, 2, Qt::red};
    ASSERT_TRUE(doc.SetObject(timetable, edited));
    EXPECT_DOUBLE_EQ(doc.Object(timetable)->Left, 0) << "only the frame is taken";
    EXPECT_EQ(doc.Object(timetable)->Frame.Color, QColor(Qt::red));

    TReportFont font;
    font.Size = 9;
    font.Bold = true;
    // Font and frame go to the cells without replacing their content, so the cell bound to cell1
    // keeps its field.
    ASSERT_TRUE(doc.SetTableStyle(timetable, font, TReportFrame{fsAll, 1, Qt::blue}));
    EXPECT_EQ(doc.Object(timetable)->Table.Cell(2, 2).Content.Font, font);
    EXPECT_EQ(doc.Object(timetable)->Table.Cell(1, 1).Content.DataField, QStringLiteral("cell1"));
}

TEST_F(DesignDocumentTest, DeleteCopyAndPaste)
{
    // Band 0 now holds the caption at 0, the rectangle at 1 and the line at 2.
    doc.AddObject(0, TDesignDocument::NewObject(TDesignTool::Rect, {0, 0}));
    doc.AddObject(0, TDesignDocument::NewObject(TDesignTool::Line, {0, 0}));
    ASSERT_EQ(doc.Band(0)->Objects.size(), 3);
    // The timetable among the deleted refuses the whole delete.
    EXPECT_FALSE(doc.DeleteObjects({{0, 1}, timetable}));
    // Both indexes refer to the band as it was before the call. Removing 0 first and then using 2
    // unadjusted would reach past the end, as only two objects would be left. The rectangle is the
    // one that remains.
    ASSERT_TRUE(doc.DeleteObjects({{0, 0}, {0, 2}}));
    ASSERT_EQ(doc.Band(0)->Objects.size(), 1);
    EXPECT_EQ(doc.Band(0)->Objects.first().Kind, TReportObjectKind::Rect);

    // Pasting the timetable makes an ordinary table, 5 mm off.
    const QList<TDesignRef> added = doc.Paste(1, {*doc.Object(timetable)});
    ASSERT_EQ(added.size(), 1);
    const TReportObject *copy = doc.Object(added.first());
    EXPECT_EQ(copy->Name, QStringLiteral("Table1"));
    // The timetable stands at 0, so the offset alone gives 5 mm.
    EXPECT_DOUBLE_EQ(copy->Left, 5 * mm);
    EXPECT_TRUE(doc.MoveObjects(added, 1 * mm, 0)) << "the copy is free to move";
    EXPECT_TRUE(doc.Paste(1, {}).isEmpty());
}

TEST_F(DesignDocumentTest, TablesResizeJoinAndSplit)
{
    const int index = doc.AddObject(0, TDesignDocument::NewObject(TDesignTool::Table, {0, 0}));
    const TDesignRef table{0, index};
    // 35.2 snaps to 35, and the other columns add 40 mm, which makes the object 75 mm wide. The
    // row below works the same way: 10 mm plus 12 mm for the other rows gives 22.
    ASSERT_TRUE(doc.SetColumnWidth(table, 1, 35.2 * mm));
    EXPECT_DOUBLE_EQ(doc.Object(table)->Table.ColumnWidth(1), 35 * mm);
    EXPECT_DOUBLE_EQ(doc.Object(table)->Width, 75 * mm) << "the object follows its grid";
    ASSERT_TRUE(doc.SetRowHeight(table, 0, 10 * mm));
    EXPECT_DOUBLE_EQ(doc.Object(table)->Height, 22 * mm);

    ASSERT_TRUE(doc.SetCellText(table, 0, 0, S("节次")));
    // The two corners are joined into the first cell, which spans two columns; the cells behind it
    // are marked as covered and refuse text. A range of a single cell is no join and is refused as
    // well.
    ASSERT_TRUE(doc.JoinCells(table, 0, 0, 1, 1));
    EXPECT_EQ(doc.Object(table)->Table.Cell(0, 0).ColSpan, 2);
    EXPECT_TRUE(doc.Object(table)->Table.Cell(1, 1).Covered);
    EXPECT_FALSE(doc.SetCellText(table, 1, 1, QStringLiteral("x"))) << "a covered cell";
    EXPECT_FALSE(doc.JoinCells(table, 0, 0, 0, 0));
    EXPECT_FALSE(doc.JoinCells(table, 0, 0, 3, 0)) << "outside the grid";

    // Splitting resets the span and uncovers the hidden cells, while the text stays in the first
    // cell.
    ASSERT_TRUE(doc.SplitCell(table, 0, 0));
    EXPECT_EQ(doc.Object(table)->Table.Cell(0, 0).ColSpan, 1);
    EXPECT_FALSE(doc.Object(table)->Table.Cell(1, 1).Covered);
    EXPECT_FALSE(doc.SplitCell(table, 0, 0)) << "nothing joined";
    EXPECT_EQ(doc.Object(table)->Table.Cell(0, 0).Content.Text, S("节次"));

    // Resizing the whole table shares the size in proportion.
    ASSERT_TRUE(doc.SetGeometry(table, QRectF(0, 0, 150 * mm, 22 * mm)));
    // The width doubles from 75 to 150 mm, so the 35 mm column becomes 70.
    EXPECT_DOUBLE_EQ(doc.Object(table)->Table.ColumnWidth(1), 70 * mm);
}

TEST_F(DesignDocumentTest, PageAndBandProperties)
{
    TReportPageSetup page = doc.Template().Page;
    page.Rows = 2;
    page.RowGap = 6;
    page.LeftMargin = 15;
    ASSERT_TRUE(doc.SetPage(page));
    EXPECT_EQ(doc.Template().Page, page);

    struct Case {
        const char *name;
        void (*change)(TReportPageSetup &);
    };
    // Each entry breaks one rule. In the second, 150 + 60 = 210 mm of margins leaves no width to
    // print on; the A0 case exceeds 841 x 1189 mm in both directions.
    const Case refused[] = {
        {"no rows", [](TReportPageSetup &p) { p.Rows = 0; }},
        {"margins eat the width", [](TReportPageSetup &p) { p.LeftMargin = 150, p.RightMargin = 60; }},
        {"negative margin", [](TReportPageSetup &p) { p.TopMargin = -1; }},
        {"no paper", [](TReportPageSetup &p) { p.PaperHeight = 0; }},
        {"negative gap", [](TReportPageSetup &p) { p.RowGap = -2; }},
        {"larger than A0", [](TReportPageSetup &p) { p.PaperWidth = 900, p.PaperHeight = 1200; }},
    };
    for (const Case &c : refused) {
        // Starts again from the accepted page, so one case's bad value cannot cause the refusal of
        // the next.
        TReportPageSetup bad = page;
        c.change(bad);
        EXPECT_FALSE(doc.SetPage(bad)) << c.name;
    }
    EXPECT_EQ(doc.Template().Page, page);

    TReportBand band = *doc.Band(1);
    // Emptied on purpose: SetBand takes the band's properties but must leave the document's own
    // objects alone, so the timetable is still there afterwards.
    band.Objects.clear();
    band.DataSet = S("课程表");
    band.StartNewPage = true;
    ASSERT_TRUE(doc.SetBand(1, band));
    EXPECT_EQ(doc.Band(1)->DataSet, S("课程表"));
    EXPECT_EQ(doc.Band(1)->Objects.size(), 1) << "objects are kept";
}

TEST_F(DesignDocumentTest, ObjectPropertiesKeepNamesUnique)
{
    TReportObject o = *doc.Object(caption);
    o.Content.Font.Size = 18;
    o.Content.Align = Qt::AlignCenter;
    o.Fill = Qt::yellow;
    ASSERT_TRUE(doc.SetObject(caption, o));
    EXPECT_EQ(doc.Object(caption)->Content.Font.Size, 18);
    // The name belongs to an object in the other band, so names must be unique across the whole
    // template and not just within a band. A name of blanks only is refused too.
    o.Name = QStringLiteral("TimeTable");
    EXPECT_FALSE(doc.SetObject(caption, o)) << "a second object of that name";
    o.Name = QStringLiteral("  ");
    EXPECT_FALSE(doc.SetObject(caption, o));
}

TEST_F(DesignDocumentTest, FieldReferencesNoSourceHasAreListed)
{
    // Neither source has a field cell1, so the empty result shows that the timetable's bindings
    // are left out of the check.
    const QList<TDesignSource> sources{{S("课程表"), {QStringLiteral("id"), QStringLiteral("name")}, {}},
                                       {S("课程表明细"), {QStringLiteral("order_id")}, {}}};
    EXPECT_TRUE(doc.UnknownFields(sources).isEmpty()) << "the timetable's cells are generated";

    struct Case {
        const char *text;
        QStringList unknown;
    };
    // Quotes around either part are optional, and the result lists names without them. The number
    // 1.5 and the string 'a.b' contain a dot but are no references, field names match regardless
    // of case, and an unclosed bracket is taken as plain text.
    const Case cases[] = {
        {"[课程表.\"name\"]", {}},
        {"[\"课程表\".\"teacher\"]", {S("课程表.teacher")}},
        {"[gone.name] [1.5 + 2]", {QStringLiteral("gone.name")}},
        {"['a.b' + 课程表.id]", {}},
        {"[课程表.NAME] 不是[表达式", {}},
    };
    for (const Case &c : cases) {
        TReportObject o = *doc.Object(caption);
        o.Content.Text = S(c.text);
        doc.SetObject(caption, o);
        EXPECT_EQ(doc.UnknownFields(sources), c.unknown) << c.text;
    }
    TReportObject bound = *doc.Object(caption);
    // With the text empty, only the DataSet and DataField binding can be reported; that source has
    // order_id but no teacher.
    bound.Content.Text.clear();
    bound.Content.DataSet = S("课程表明细");
    bound.Content.DataField = QStringLiteral("teacher");
    doc.SetObject(caption, bound);
    EXPECT_EQ(doc.UnknownFields(sources), QStringList{S("课程表明细.teacher")});
}

TEST_F(DesignDocumentTest, AnEditedTemplateSurvivesItsStoredForm)
{
    doc.AddField(0, {0, 10 * mm}, S("课程表"), QStringLiteral("name"));
    // Its index is kept because the join below has to address this table and not the timetable in
    // the same band.
    const int t = doc.AddObject(1, TDesignDocument::NewObject(TDesignTool::Table, {0, 40 * mm}));
    // Joined so that spans and covered cells also have to survive packing and unpacking.
    doc.JoinCells({1, t}, 0, 0, 2, 0);
    doc.AddObject(1, TDesignDocument::NewObject(TDesignTool::Diagonal, {0, 70 * mm}));
    TReportTemplate back;
    QString error;
    ASSERT_TRUE(UnpackReportTemplate(PackReportTemplate(doc.Template()), back, error)) << error.toStdString();
    EXPECT_EQ(back, doc.Template());
}

} // namespace
