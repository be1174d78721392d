/*
 * Checks how report templates and their data become laid-out pages, and when the layout refuses to
 * run. Small builders make templates, tables and pictures in memory; TReportLayout::Build turns
 * them into a TReportDocument, and the tests look at the texts, positions, font sizes and flags of
 * its items. A refused build must leave no pages and give an exact message.
 * TReportLayout::CheckBounds and ReadReportTemplateFile are held to the same limits, the first
 * without any data, the second on files.
 */
#include "reports/engine/ReportFonts.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportTemplateFile.h"

#include "reports/engine/ReportTemplateIO.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace
{
// Objects and laid-out items are measured in report units, while the paper, its gaps and the band
// heights are reasoned in millimetres. The tests multiply by U where the two meet.
constexpr double U = kReportUnitsPerMm;

// left and top count from the corner of the band, not of the page. All four lengths are in report
// units, unlike the height given to Band; size is in points.
TReportObject Text(const QString &text, double left, double top, double width, double height,
                   double size = 11)
{
    TReportObject o;
    o.Content.Text = text;
    o.Content.Font.Size = size;
    o.Left = left;
    o.Top = top;
    o.Width = width;
    o.Height = height;
    return o;
}

// An empty dataSet has a meaning of its own: a master band without one prints once, whatever the
// data hold.
TReportBand Band(TReportBandKind kind, double heightMm, const QString &dataSet = QString())
{
    TReportBand b;
    b.Kind = kind;
    b.Height = heightMm * U;
    b.DataSet = dataSet;
    return b;
}

// Class i is linked to one lesson row through order_id = i, so 语文2 can only come from class 2.
// data holds pointers to the two tables, so a School must be used in place and outlive the build.
// A count of 0 leaves both tables with their columns but no rows.
struct School {
    TReportTableSource classes{QStringLiteral("课程表"), {QStringLiteral("id"), QStringLiteral("name")}};
    TReportTableSource lessons{
        QStringLiteral("课程表明细"),
        {QStringLiteral("order_id"), QStringLiteral("cell1"), QStringLiteral("cell2")}};
    TReportData data;
    School(int classCount = 3)
    {
        for (int i = 1; i <= classCount; ++i) {
            classes.AppendRow({i, QStringLiteral("初一(%1)班").arg(i)});
            lessons.AppendRow({i, QStringLiteral("语文%1").arg(i), QStringLiteral("数学%1").arg(i)});
        }
        data.Sources = {&classes, &lessons};
        data.Variables.insert(QStringLiteral("学校名称"), QStringLiteral("演示中学"));
    }
};

// Skips items without text, such as blank table cells, so the counts in the tests are counts of
// visible texts. The order is that of page.Items, which a test calling first() relies on.
QStringList Texts(const TReportPage &page)
{
    QStringList out;
    for (const TReportItem &item : page.Items)
        if (item.ItemKind == TReportItemKind::Text && !item.Text.isEmpty())
            out << item.Text;
    return out;
}

// Matches items of any kind, and an empty text finds the first blank item. The pointer leads into
// page.Items, so it holds only until the document is changed or rebuilt; null means no match.
const TReportItem *FindText(const TReportPage &page, const QString &text)
{
    for (const TReportItem &item : page.Items)
        if (item.Text == text)
            return &item;
    return nullptr;
}

// The item one object makes alone in a band.
bool LayOutAlone(const TReportObject &o, const School &school, TReportItem &item)
{
    // The band gets no data set, so the object is laid out even when school has no rows.
    TReportTemplate r;
    TReportBand band = Band(TReportBandKind::MasterData, 20);
    band.Objects.append(o);
    r.Bands = {band};
    TReportDocument doc;
    QString error;
    if (!TReportLayout::Build(r, school.data, doc, error) || doc.Pages.isEmpty() ||
        doc.Pages[0].Items.isEmpty())
        return false;
    // Copied out because doc ends with this function.
    item = doc.Pages[0].Items[0];
    return true;
}

// Title, page header and footer, a master per class on its own page and
// its detail row.
TReportTemplate ClassPages()
{
    TReportTemplate r;
    TReportBand title = Band(TReportBandKind::ReportTitle, 15);
    title.Objects.append(Text(QStringLiteral("[学校名称]课程表"), 0, 0, 150 * U, 12 * U, 16));
    TReportBand header = Band(TReportBandKind::PageHeader, 10);
    header.Objects.append(Text(QStringLiteral("页眉"), 0, 0, 40 * U, 8 * U));
    TReportBand footer = Band(TReportBandKind::PageFooter, 10);
    footer.Objects.append(Text(QStringLiteral("页脚"), 0, 0, 40 * U, 8 * U));
    TReportBand master = Band(TReportBandKind::MasterData, 12, QStringLiteral("课程表"));
    master.StartNewPage = true;
    master.Objects.append(Text(QStringLiteral("[课程表.name]"), 0, 0, 80 * U, 10 * U));
    TReportBand detail = Band(TReportBandKind::DetailData, 12, QStringLiteral("课程表明细"));
    detail.MasterField = QStringLiteral("id");
    detail.DetailField = QStringLiteral("order_id");
    // The cell names no data set of its own, so its field is looked up in the data set of its
    // band.
    TReportObject cell = Text(QString(), 0, 0, 60 * U, 10 * U);
    cell.Content.DataField = QStringLiteral("cell1");
    detail.Objects.append(cell);
    // Tests change this template by index: 0 is the title, 3 the master and 4 the detail. A new
    // band put before these would shift what they change.
    r.Bands = {title, header, footer, master, detail};
    return r;
}
} // namespace

TEST(ReportLayout, EachMasterRowOnItsOwnPageWithItsLinkedDetail)
{
    School school;
    TReportDocument doc;
    QString error;
    ASSERT_TRUE(TReportLayout::Build(ClassPages(), school.data, doc, error)) << error.toStdString();
    ASSERT_EQ(doc.Pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QStringList texts = Texts(doc.Pages[i]);
        EXPECT_TRUE(texts.contains(QStringLiteral("初一(%1)班").arg(i + 1))) << i;
        EXPECT_TRUE(texts.contains(QStringLiteral("语文%1").arg(i + 1))) << i;
        // One match proves that the link filters the rows: without it each class would show all
        // three lessons.
        EXPECT_EQ(texts.filter(QStringLiteral("语文")).size(), 1) << i;
        EXPECT_TRUE(texts.contains(QStringLiteral("页眉"))) << i;
        EXPECT_TRUE(texts.contains(QStringLiteral("页脚"))) << i;
        EXPECT_EQ(texts.contains(QStringLiteral("演示中学课程表")), i == 0) << i;
    }
    const TReportPage &first = doc.Pages[0];
    EXPECT_NEAR(first.Width, 210 * U, 1e-6);
    EXPECT_NEAR(first.Height, 297 * U, 1e-6);
    // Title at the top margin, page header below it, the class below that,
    // the footer at the bottom of the printable area; all from the left margin.
    EXPECT_NEAR(FindText(first, QStringLiteral("演示中学课程表"))->Rect.top(), 10 * U, 1e-6);
    // The 10 mm margin and the 15 mm title give 25, and the 10 mm header brings the class to 35.
    // The footer starts at 297 - 10 - 10 = 277.
    EXPECT_NEAR(FindText(first, QStringLiteral("页眉"))->Rect.top(), 25 * U, 1e-6);
    EXPECT_NEAR(FindText(first, QStringLiteral("初一(1)班"))->Rect.top(), 35 * U, 1e-6);
    EXPECT_NEAR(FindText(first, QStringLiteral("页脚"))->Rect.top(), 277 * U, 1e-6);
    EXPECT_NEAR(FindText(first, QStringLiteral("初一(1)班"))->Rect.left(), 10 * U, 1e-6);
    // Page two has no title, so the class moves up by 15 mm: 10 of margin and 10 of header.
    EXPECT_NEAR(FindText(doc.Pages[1], QStringLiteral("初一(2)班"))->Rect.top(), 20 * U, 1e-6);
}

// A master text may name a field of the detail source before the detail band prints. It must then
// read the first row linked to the current class, not simply row 0: that row belongs to class 3
// here, yet class 1 has to show 语文 and class 2 nothing after the colon.
TEST(ReportLayout, TheMasterBandReadsItsFirstLinkedDetailRow)
{
    School school(3);
    // Class 2 has no detail row, class 3 two.
    TReportTableSource lessons(
        QStringLiteral("课程表明细"),
        {QStringLiteral("order_id"), QStringLiteral("cell1"), QStringLiteral("cell2")});
    lessons.AppendRow({3, QStringLiteral("物理"), QString()});
    lessons.AppendRow({1, QStringLiteral("语文"), QString()});
    lessons.AppendRow({3, QStringLiteral("化学"), QString()});
    // The list is replaced, not extended, so that a single table answers to the name 课程表明细.
    school.data.Sources = {&school.classes, &lessons};
    TReportTemplate r = ClassPages();
    r.Bands[3].Objects[0].Content.Text = QStringLiteral("[课程表.name]:[课程表明细.cell1]");
    TReportDocument doc;
    QString error;
    ASSERT_TRUE(TReportLayout::Build(r, school.data, doc, error)) << error.toStdString();
    ASSERT_EQ(doc.Pages.size(), 3);
    EXPECT_TRUE(Texts(doc.Pages[0]).contains(QStringLiteral("初一(1)班:语文")));
    EXPECT_TRUE(Texts(doc.Pages[1]).contains(QStringLiteral("初一(2)班:")));
    EXPECT_TRUE(Texts(doc.Pages[2]).contains(QStringLiteral("初一(3)班:物理")));
    // The detail band prints every linked row, in source order.
    EXPECT_EQ(Texts(doc.Pages[2]).filter(QRegularExpression(QStringLiteral("^(物理|化学)$"))),
              (QStringList{QStringLiteral("物理"), QStringLiteral("化学")}));
    EXPECT_EQ(Texts(doc.Pages[1]).size(), 1 + 2); // the class line, page header and footer
}

// The sheet is divided into two slots, each with its own margin, header and footer. StartNewPage
// moves on to the next slot rather than the next sheet, so three classes need two sheets.
TEST(ReportLayout, RowsStackPagesOnOneSheet)
{
    School school(3);
    TReportTemplate r = ClassPages();
    r.Page.Rows = 2;
    r.Page.RowGap = 7;
    TReportDocument doc;
    QString error;
    ASSERT_TRUE(TReportLayout::Build(r, school.data, doc, error));
    ASSERT_EQ(doc.Pages.size(), 2);
    EXPECT_TRUE(Texts(doc.Pages[0]).contains(QStringLiteral("初一(1)班")));
    EXPECT_TRUE(Texts(doc.Pages[0]).contains(QStringLiteral("初一(2)班")));
    EXPECT_TRUE(Texts(doc.Pages[1]).contains(QStringLiteral("初一(3)班")));
    // The second slot begins one slot and one gap below the first.
    const double slot = (297.0 - 7) / 2;
    const double top1 = FindText(doc.Pages[0], QStringLiteral("初一(1)班"))->Rect.top();
    const double top2 = FindText(doc.Pages[0], QStringLiteral("初一(2)班"))->Rect.top();
    // A slot is 145 mm high, so class 2 lies at 145 + 7 + 10 + 10 = 172 mm and class 1 at 35. The
    // difference of 137 is 152 - 15.
    EXPECT_NEAR(top2 - top1, (slot + 7) * U - 15 * U, 1e-6); // the title is on the first slot only
    EXPECT_EQ(Texts(doc.Pages[0]).filter(QStringLiteral("页脚")).size(), 2);
}

TEST(ReportLayout, BandsThatDoNotFitGoOnTheNextPage)
{
    School school(30);
    TReportTemplate r;
    TReportBand master = Band(TReportBandKind::MasterData, 20, QStringLiteral("课程表"));
    master.Objects.append(Text(QStringLiteral("[课程表.name]"), 0, 0, 80 * U, 10 * U));
    r.Bands = {master};
    TReportDocument doc;
    QString error;
    ASSERT_TRUE(TReportLayout::Build(r, school.data, doc, error));
    // 277 mm of printable height holds 13 bands of 20 mm.
    ASSERT_EQ(doc.Pages.size(), 3);
    // 30 rows split as 13, 13 and 4, so page two opens with row 14. The 17 mm left on a full page
    // stay empty, because a band is moved whole and not cut.
    EXPECT_EQ(Texts(doc.Pages[0]).size(), 13);
    EXPECT_EQ(Texts(doc.Pages[2]).size(), 4);
    EXPECT_EQ(Texts(doc.Pages[1]).first(), QStringLiteral("初一(14)班"));
}

// The page break must be judged by the grown height. By the declared 10 mm both classes would
// share a page; by the real 5 + 100 + 172 = 277 mm each fills one exactly. An exact fill therefore
// has to count as fitting, in spite of rounding in the sums.
TEST(ReportLayout, ATableTallerThanItsBandGrowsTheBand)
{
    School school(2);
    TReportTemplate r;
    TReportBand master = Band(TReportBandKind::MasterData, 10, QStringLiteral("课程表"));
    TReportObject table;
    table.Kind = TReportObjectKind::Table;
    table.Top = 5 * U;
    table.Table.SetColumnCount(1);
    table.Table.SetRowCount(2);
    table.Table.SetColumnWidth(0, 50 * U);
    table.Table.SetRowHeight(0, 100 * U);
    // Exactly the rest of the page, as the timetable layout computes it.
    table.Table.SetRowHeight(1, (277 - 105) * U);
    table.Table.EditCell(0, 0)->Content.Text = QStringLiteral("[课程表.name]");
    master.Objects.append(table);
    r.Bands = {master};
    TReportDocument doc;
    QString error;
    ASSERT_TRUE(TReportLayout::Build(r, school.data, doc, error));
    // Each class fills a page of its own though the band is only 10 mm high.
    ASSERT_EQ(doc.Pages.size(), 2);
    EXPECT_TRUE(Texts(doc.Pages[1]).contains(QStringLiteral("初一(2)班")));
    // The page margin of 10 mm plus the 5 mm offset of the table inside its band.
    EXPECT_NEAR(FindText(doc.Pages[1], QStringLiteral("初一(2)班"))->Rect.top(), 15 * U, 1e-6);
}

// A data set without rows and a band without a data set are different cases. The first prints its
// band zero times, and its detail with it; the second prints once. Both stand in one template
// here, and the result is a single page.
TEST(ReportLayout, AnEmptyMasterPrintsNoBandsAndADataSetLessBandPrintsOnce)
{
    School school(0);
    TReportTemplate r = ClassPages();
    TReportBand once = Band(TReportBandKind::MasterData, 10);
    once.Objects.append(Text(QStringLiteral("一次"), 0, 0, 30 * U, 8 * U));
    r.Bands.append(once);
    TReportDocument doc;
    QString error;
    ASSERT_TRUE(TReportLayout::Build(r, school.data, doc, error));
    ASSERT_EQ(doc.Pages.size(), 1);
    EXPECT_EQ(Texts(doc.Pages[0]).filter(QStringLiteral("初一")).size(), 0);
    EXPECT_EQ(Texts(doc.Pages[0]).count(QStringLiteral("一次")), 1);
}

// Each case breaks one reference in a fresh ClassPages: a band's data set, either side of the
// detail link, a bound field or a name in a text. The message gives the name under the source
// where it was looked up, so a bad MasterField appears under 课程表 and a bad DetailField under
// 课程表明细.
TEST(ReportLayout, UnknownSourcesAndFieldsBuildNothing)
{
    School school;
    struct Case {
        const char *what;
        std::function<void(TReportTemplate &)> change;
        QString error;
    } cases[] = {
        {"band data set", [](TReportTemplate &r) { r.Bands[3].DataSet = QStringLiteral("成绩表"); },
         QStringLiteral("模板引用了不存在的字段：成绩表")},
        {"detail link", [](TReportTemplate &r) { r.Bands[4].DetailField = QStringLiteral("class_id"); },
         QStringLiteral("模板引用了不存在的字段：课程表明细.class_id")},
        {"master link", [](TReportTemplate &r) { r.Bands[4].MasterField = QStringLiteral("class_id"); },
         QStringLiteral("模板引用了不存在的字段：课程表.class_id")},
        {"data field",
         [](TReportTemplate &r) { r.Bands[4].Objects[0].Content.DataField = QStringLiteral("cell9"); },
         QStringLiteral("模板引用了不存在的字段：课程表明细.cell9")},
        {"text",
         [](TReportTemplate &r) { r.Bands[0].Objects[0].Content.Text = QStringLiteral("[学期名称]"); },
         QStringLiteral("模板引用了不存在的字段：学期名称")},
    };
    for (const Case &c : cases) {
        TReportTemplate r = ClassPages();
        c.change(r);
        TReportDocument doc;
        QString error;
        EXPECT_FALSE(TReportLayout::Build(r, school.data, doc, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        // The bad cell stands in the last band, when earlier bands could already have made items.
        // None of them may remain in the document.
        EXPECT_TRUE(doc.Pages.isEmpty()) << c.what;
    }
}

// The cases are a text that fits at 11 points, one that fits after shrinking, and one of 200
// letters that does not fit even at the smallest size. Wrapping is off, so a long text cannot
// escape to a second line.
TEST(ReportLayout, OverlongTextShrinksByHalfPointsThenClipsAtSixPoints)
{
    School school(1);
    struct Case {
        QString text;
        double width, height;
        bool shrinks, clipped;
    } cases[] = {
        {QStringLiteral("语文"), 30 * U, 10 * U, false, false},
        {QStringLiteral("信息技术与通用技术"), 30 * U, 8 * U, true, false},
        {QString(200, QChar(0x8BED)), 30 * U, 8 * U, true, true},
    };
    for (const Case &c : cases) {
        TReportObject o = Text(c.text, 0, 0, c.width, c.height, 11);
        o.Content.WordWrap = false;
        TReportItem item;
        ASSERT_TRUE(LayOutAlone(o, school, item));
        EXPECT_EQ(item.FontSize < 11, c.shrinks) << item.FontSize;
        EXPECT_EQ(item.Clipped, c.clipped);
        EXPECT_GE(item.FontSize, kReportMinFontSize);
        // Sizes fall in half points.
        EXPECT_DOUBLE_EQ(item.FontSize * 2, std::round(item.FontSize * 2));
        if (c.shrinks && !c.clipped) {
            // Text is measured in a box 4 units narrower and lower than its object, so the check
            // has to use the same inset.
            const QSizeF box(c.width - 4, c.height - 4);
            const int flags = ReportTextFlags(item.Align, false);
            EXPECT_TRUE(ReportTextFits(ReportFont(item.Family, item.FontSize, false, false, false), c.text,
                                       box, flags));
            // Half a point more must not fit. This shows that the layout stopped at the largest
            // usable size and not merely at one that fits. The clipped case is left out, as its
            // text does not fit at all.
            EXPECT_FALSE(ReportTextFits(ReportFont(item.Family, item.FontSize + 0.5, false, false, false),
                                        c.text, box, flags));
        }
    }
}

// A timetable cell breaks only between names: the text shrinks before a
// class is split ("初一(5)" over "班"), and a list too long for the smallest
// size ends its last line with "…".
TEST(ReportLayout, ATimetableCellBreaksOnlyBetweenNames)
{
    School school(1);
    const QString together = QStringLiteral("初一(3)班、初一(5)班\r\n体育");
    QStringList many;
    for (int i = 1; i <= 60; ++i)
        many << QStringLiteral("年级教师%1").arg(i);
    // The same text is tried in narrower and narrower cells, 60, 22 and 12 mm, and has to keep its
    // names whole in each. The last case joins 60 names with '&', too many for a cell of 30 by 15
    // mm.
    const struct {
        QString text;
        double width;
        bool ellipsis;
    } cases[] = {
        {together, 60 * U, false},
        {together, 22 * U, false},
        {together, 12 * U, false},
        {QStringLiteral("班会\r\n") + many.join(QLatin1Char('&')), 30 * U, true},
    };
    for (const auto &c : cases) {
        TReportObject o = Text(c.text, 0, 0, c.width, 15 * U, 11);
        o.Content.KeepNames = true;
        TReportItem item;
        ASSERT_TRUE(LayOutAlone(o, school, item));
        // The line breaks are already written into item.Text. With wrapping left on, drawing could
        // add further breaks inside a name.
        EXPECT_FALSE(item.WordWrap);
        const QStringList lines = item.Text.split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            static const QRegularExpression marks(QStringLiteral("[、&]"));
            for (QString name : line.split(marks, Qt::SkipEmptyParts)) {
                // The piece that ends in the ellipsis was cut short, so it need not match a whole
                // name in the source.
                if (name.endsWith(QStringLiteral("…")))
                    continue;
                // A split shows in its first half. "初一(5)" is followed by "班" in the source, not
                // by a mark, a line end or the end of the text, so it would fail; "初一(5)班" is
                // followed by \r and passes.
                EXPECT_TRUE(c.text.contains(name + QLatin1Char('&')) ||
                            c.text.contains(name + QLatin1Char('\r')) ||
                            c.text.contains(name + QStringLiteral("、")) || c.text.endsWith(name))
                    << qPrintable(line);
            }
        }
        EXPECT_EQ(lines.last().endsWith(QStringLiteral("…")), c.ellipsis) << qPrintable(item.Text);
        if (!c.ellipsis) {
            // The line break in the source survives: 体育 keeps a line to itself, however narrow the
            // cell.
            EXPECT_TRUE(lines.contains(QStringLiteral("体育")));
        }
    }
}

// 宋体, an unknown family and an empty name all resolve to the fallback, while another installed
// family is kept as named. The fallback font must be installed, otherwise the test stops at once
// and names the package.
TEST(ReportLayout, TheDefaultFamilyAndMissingFamiliesDrawWithTheFallback)
{
    const QString fallback = QString::fromUtf8(kReportFallbackFamily);
    ASSERT_TRUE(QFontDatabase::families().contains(fallback)) << "fonts-wqy-microhei is not installed";
    EXPECT_EQ(ReportResolveFamily(QStringLiteral("宋体")), fallback);
    EXPECT_EQ(ReportResolveFamily(QStringLiteral("没有这种字体")), fallback);
    EXPECT_EQ(ReportResolveFamily(QString()), fallback);
    // first() may return the fallback itself, which would show little, so a different common
    // family is taken where it is installed.
    const QString other = QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))
                              ? QStringLiteral("DejaVu Sans")
                              : QFontDatabase::families().first();
    EXPECT_EQ(ReportResolveFamily(other), other);
}

TEST(ReportLayout, TableCellsBecomeFramedItemsWithTheirJoinsAndBoundFields)
{
    School school(2);
    TReportTemplate r;
    TReportBand detail = Band(TReportBandKind::MasterData, 60, QStringLiteral("课程表明细"));
    // Two bands of 60 mm would fit on one page. The forced break puts the second lesson row alone
    // on page two, where the checks below look for 数学2.
    detail.StartNewPage = true;
    TReportObject table;
    table.Kind = TReportObjectKind::Table;
    table.Name = QStringLiteral("TimeTable");
    table.Left = 5 * U;
    table.Table.SetColumnCount(3);
    table.Table.SetRowCount(2);
    for (int c = 0; c < 3; ++c)
        table.Table.SetColumnWidth(c, 20 * U);
    table.Table.SetRowHeight(0, 10 * U);
    table.Table.SetRowHeight(1, 15 * U);
    // JoinCells takes column before row, as left, top, right, bottom, while EditCell takes row
    // before column. (0, 0, 1, 0) therefore joins columns 0 to 1 of row 0.
    table.Table.JoinCells(0, 0, 1, 0); // the corner spans the first two columns
    table.Table.EditCell(0, 2)->Content.Text = QStringLiteral("星期一");
    table.Table.EditCell(1, 2)->Content.DataSet = QStringLiteral("课程表明细");
    table.Table.EditCell(1, 2)->Content.DataField = QStringLiteral("cell2");
    detail.Objects.append(table);
    TReportObject diagonal;
    diagonal.Kind = TReportObjectKind::Diagonal;
    diagonal.Content.Text = QStringLiteral("星期;课程;节次");
    diagonal.Width = 20 * U;
    diagonal.Height = 10 * U;
    detail.Objects.append(diagonal);
    r.Bands = {detail};
    TReportDocument doc;
    QString error;
    ASSERT_TRUE(TReportLayout::Build(r, school.data, doc, error)) << error.toStdString();
    ASSERT_EQ(doc.Pages.size(), 2);
    const TReportPage &page = doc.Pages[1];
    // (0,0) over two columns, (0,2), (1,0), (1,1), (1,2).
    int cells = 0;
    // TableId is negative for items outside a table, which keeps the diagonal out of the count.
    // Six grid cells less the one covered by the join leave five.
    for (const TReportItem &item : page.Items)
        if (item.TableId >= 0)
            ++cells;
    EXPECT_EQ(cells, 5);
    const TReportItem *corner = FindText(page, QString());
    ASSERT_NE(corner, nullptr);
    const TReportItem *lesson = FindText(page, QStringLiteral("数学2"));
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->Row, 1);
    EXPECT_EQ(lesson->Col, 2);
    // The test sets no frame, so a new table cell has all four sides framed by default.
    EXPECT_EQ(lesson->FrameSides, fsAll);
    // 10 mm of margin, 5 mm of table offset and two columns of 20 mm: 55 mm.
    EXPECT_NEAR(lesson->Rect.left(), (10 + 5 + 40) * U, 1e-6);
    EXPECT_NEAR(lesson->Rect.height(), 15 * U, 1e-6);
    const TReportItem *joined = nullptr;
    for (const TReportItem &item : page.Items)
        if (item.TableId >= 0 && item.Row == 0 && item.Col == 0)
            joined = &item;
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->RowSpan, 1);
    EXPECT_EQ(joined->ColSpan, 2);
    EXPECT_NEAR(joined->Rect.width(), 40 * U, 1e-6);
    EXPECT_NEAR(joined->Rect.top(), 10 * U, 1e-6);
    bool hasDiagonal = false;
    // The three captions stay one string, semicolons included; the layout does not split them into
    // separate items.
    for (const TReportItem &item : page.Items)
        hasDiagonal |=
            item.ItemKind == TReportItemKind::Diagonal && item.Text == QStringLiteral("星期;课程;节次");
    EXPECT_TRUE(hasDiagonal);
}

TEST(ReportLayout, UserFunctionsAreCalledWithTheirArguments)
{
    School school(1);
    QStringList calls;
    school.data.Functions = [&calls](const QString &name, const QVariantList &args,
                                     bool &handled) -> QVariant {
        calls << name + QLatin1Char(':') + args.value(0).toString();
        handled = name == QStringLiteral("CurrToBigNum");
        return QStringLiteral("壹佰元整");
    };
    TReportTemplate r;
    TReportBand band = Band(TReportBandKind::MasterData, 20, QStringLiteral("课程表"));
    band.Objects.append(Text(QStringLiteral("[CurrToBigNum(课程表.id * 100)]"), 0, 0, 80 * U, 10 * U));
    r.Bands = {band};
    TReportDocument doc;
    QString error;
    ASSERT_TRUE(TReportLayout::Build(r, school.data, doc, error));
    EXPECT_EQ(Texts(doc.Pages[0]), QStringList{QStringLiteral("壹佰元整")});
    // A single entry shows that the argument is evaluated first, 1 * 100, and that the function
    // runs once for one printed text. Measuring or shrinking that text must not call it again.
    EXPECT_EQ(calls, QStringList{QStringLiteral("CurrToBigNum:100")});
}

namespace
{
// Without a data set the band prints once for any data. Its 20 mm is a minimum here, since a
// taller table makes the band grow.
TReportTemplate OneBand(const QVector<TReportObject> &objects)
{
    TReportTemplate r;
    TReportBand band = Band(TReportBandKind::MasterData, 20);
    band.Objects = objects;
    r.Bands = {band};
    return r;
}

// Columns share one width and rows one height, both in millimetres. The cells stay empty unless a
// test fills them, yet an empty cell still makes an item and counts towards the limits.
TReportObject Table(int columns, int rows, double widthMm, double heightMm)
{
    TReportObject o;
    o.Kind = TReportObjectKind::Table;
    o.Table.SetColumnCount(columns);
    o.Table.SetRowCount(rows);
    for (int c = 0; c < columns; ++c)
        o.Table.SetColumnWidth(c, widthMm * U);
    for (int r = 0; r < rows; ++r)
        o.Table.SetRowHeight(r, heightMm * U);
    return o;
}
} // namespace

TEST(ReportLayout, ABigFontFindsItsSizeByHalvingTheSteps)
{
    // 2,000 cells at 500 points: stepping down half a point at a time
    // measured each cell a thousand times.
    TReportObject table = Table(20, 100, 20, 10);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 20; ++c) {
            TReportTableCell *cell = table.Table.EditCell(r, c);
            cell->Content.Text = QStringLiteral("语文");
            cell->Content.Font.Size = 500;
            cell->Content.WordWrap = false;
        }
    School school(1);
    TReportDocument doc;
    QString error;
    ASSERT_TRUE(TReportLayout::Build(OneBand({table}), school.data, doc, error)) << error.toStdString();
    // The table is 100 * 10 = 1,000 mm high, far beyond the paper, and still stays on one page: a
    // band is not split across pages.
    ASSERT_EQ(doc.Pages.size(), 1);
    ASSERT_EQ(doc.Pages[0].Items.size(), 2000);
    // The largest half point size that fits, as stepping down finds it.
    const TReportItem &item = doc.Pages[0].Items[0];
    const QSizeF box(item.Rect.width() - 4, item.Rect.height() - 4);
    const int flags = ReportTextFlags(item.Align, false);
    double expected = 500;
    // Steps down from 500 as a plain reference search. Between 500 and 6 points lie 988 half-point
    // steps, which halving the range settles in about ten measurements. The loop ends because two
    // letters fit a cell of 20 by 10 mm at some size.
    while (!ReportTextFits(ReportFont(item.Family, expected, false, false, false), item.Text, box, flags))
        expected -= kReportShrinkStep;
    // Makes sure the answer lies many steps below the start, so the search really has to find it.
    EXPECT_LT(expected, 100);
    for (const TReportItem &each : doc.Pages[0].Items) {
        EXPECT_DOUBLE_EQ(each.FontSize, expected);
        EXPECT_FALSE(each.Clipped);
    }
}

TEST(ReportLayout, TextFarLongerThanItsBoxIsClippedWithoutMeasuringIt)
{
    // What a chain of 600,000 text joins makes: 4.8 million letters for a
    // box of a few dozen.
    QString text = QStringLiteral("['ab'");
    for (int i = 0; i < 600000; ++i)
        text += QStringLiteral("+'abcdefgh'");
    text += QStringLiteral("]");
    School school(1);
    TReportDocument doc;
    QString error;
    // The box is 100 by 10 report units, not millimetres.
    ASSERT_TRUE(TReportLayout::Build(OneBand({Text(text, 0, 0, 100, 10, 11)}), school.data, doc, error))
        << error.left(80).toStdString();
    const TReportItem &item = doc.Pages[0].Items[0];
    EXPECT_TRUE(item.Clipped);
    EXPECT_DOUBLE_EQ(item.FontSize, kReportMinFontSize);
    EXPECT_TRUE(item.Text.startsWith(QStringLiteral("ababcdefgh")));
    // The item keeps a short piece from the start of the text, so nothing after the layout has to
    // carry the millions of letters that could not be shown.
    EXPECT_LT(item.Text.size(), 1000);
}

// Two costs are limited for a page: how many items it holds and how much text has to be measured.
// The second case has just 150 items, but 150 * 10,000 makes 1.5 million letters to be fitted.
TEST(ReportLayout, APageThatWouldCostTooMuchIsRefused)
{
    School school(1);
    // Items: one table of 50,250 empty cells on one page.
    TReportObject cells = Table(250, 201, 1, 1);
    // Measuring: 150 boxes of 10,000 letters that never fit.
    QVector<TReportObject> texts;
    for (int i = 0; i < 150; ++i)
        texts.append(Text(QString(10000, QChar(0x8BED)), 0, 0, 100 * U, 100 * U, 11));
    struct Case {
        const char *what;
        QVector<TReportObject> objects;
    } cases[] = {{"items", {cells}}, {"measuring", texts}};
    for (const Case &c : cases) {
        TReportDocument doc;
        QString error;
        EXPECT_FALSE(TReportLayout::Build(OneBand(c.objects), school.data, doc, error)) << c.what;
        EXPECT_EQ(error, QStringLiteral("报表第1页的内容过多，无法排版")) << c.what;
        // The wording is pinned both as a literal and through the helper, so the message and its
        // page number cannot drift apart unnoticed.
        EXPECT_EQ(error, ReportPageTooFullText(1)) << c.what;
        EXPECT_TRUE(doc.Pages.isEmpty()) << c.what;
    }
}

// Stored templates go through reading first and layout second. A file with a refusal must already
// fail in ReadReportTemplateFile, so Build runs just for those that were read, and each of these
// has to come out as one page.
TEST(ReportLayout, HostileTemplateFilesAreRefusedOrLaidOut)
{
    const QString dir = QStringLiteral(CS_TESTS_DIR "/../fuzz/corpus/report_template/");
    struct Case {
        const char *file;
        QString refusal; // empty: read and laid out
    } cases[] = {
        {"tables_over_total.rdb", QStringLiteral("报表模板过大：表格单元格超过5000个，无法读取")},
        {"joins_repeated.rdb", QStringLiteral("报表模板过大：表格单元格超过5000个，无法读取")},
        {"text_join_chain.rdb", QString()},
        {"items_over_pages.rdb", QStringLiteral("报表模板过大：表格单元格超过5000个，无法读取")},
        {"header_over_pages.rdb", ReportTooLargeText()},
        {"page_past_a0.rdb", QStringLiteral("报表的纸张大小3000×3000毫米超过A0（841×1189毫米），无法使用")},
        {"tables_many_small.rdb", QStringLiteral("报表模板过大：表格单元格超过5000个，无法读取")},
        {"picture_pixels.rdb", ReportPicturesTooLargeText()},
        {"pictures_repeated.rdb", QString()},
    };
    School school(1);
    for (const Case &c : cases) {
        QByteArray bytes;
        TReportTemplate r;
        QString error;
        const bool read = ReadReportTemplateFile(dir + QLatin1String(c.file), bytes, r, error);
        EXPECT_EQ(read, c.refusal.isEmpty()) << c.file;
        // For a file that is read, refusal is empty, so this also requires that a successful read
        // leaves no message behind.
        EXPECT_EQ(error, c.refusal) << c.file;
        if (!read)
            continue;
        TReportDocument doc;
        EXPECT_TRUE(TReportLayout::Build(r, school.data, doc, error)) << c.file << error.toStdString();
        EXPECT_EQ(doc.Pages.size(), 1) << c.file;
    }
}

namespace
{
// A page header of 2,000 cells over 60 pages: each page within its bound,
// the report (120,000 items) not.
TReportTemplate HeaderOverPages()
{
    // Next to a 10 mm header a page has no room for two bands of 250 mm, so each master band takes
    // a page and repeats the header. The table is 50 * 0.1 = 5 mm high and fits inside the header
    // band.
    TReportTemplate r;
    TReportBand header = Band(TReportBandKind::PageHeader, 10);
    header.Objects = {Table(40, 50, 1, 0.1)};
    r.Bands = {header};
    for (int i = 0; i < 60; ++i)
        r.Bands.append(Band(TReportBandKind::MasterData, 250));
    return r;
}

// Bands of a page each, one more than a report may have.
TReportTemplate PagesPastTheBound()
{
    TReportTemplate r;
    // The <= makes it kReportMaxPages + 1 bands. Two bands of 250 mm cannot share the 277 mm of a
    // page, so bands and pages are equal in number.
    for (int i = 0; i <= kReportMaxPages; ++i) {
        TReportBand b = Band(TReportBandKind::MasterData, 250);
        b.Objects = {Text(QStringLiteral("x"), 0, 0, 10 * U, 10 * U)};
        r.Bands.append(b);
    }
    return r;
}

// A real encoded picture, for the cases where decoding has to succeed. The buffer writes straight
// into bytes, so bytes is declared first and outlives it.
QByteArray Png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Only the headers of a BMP file that claims width x height pixels: a
// decoder would ask for all of them.
QByteArray BmpHeader(int width, int height)
{
    // 54 bytes are the 14-byte file header and the 40-byte information header; no pixels follow.
    // The numbers are written little-endian whatever the machine, as the format requires.
    QByteArray b(54, '\0');
    auto put32 = [&b](int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    // The stated size counts three bytes a pixel without row padding. That is right for the widths
    // used here, which are multiples of four; 7000 x 7000 gives 147,000,054 and fits in 32 bits.
    put32(2, 54 + quint32(width) * 3 * quint32(height));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(24, b.data() + 28);
    return b;
}

// bytes is an encoded file, not raw pixels. The printed size is 20 by 20 mm whatever the picture's
// pixel size.
TReportObject Picture(const QByteArray &bytes)
{
    TReportObject o;
    o.Kind = TReportObjectKind::Image;
    o.Image = bytes;
    o.Width = 20 * U;
    o.Height = 20 * U;
    return o;
}
} // namespace

TEST(ReportLayout, TheWholeReportIsBoundedNotOnlyEachPage)
{
    // One master band a page for each of 1,001 rows: what only the data make too large.
    TReportTableSource rows(QStringLiteral("课程表"), {QStringLiteral("id")});
    for (int i = 0; i <= kReportMaxPages; ++i)
        rows.AppendRow({i});
    TReportData data;
    data.Sources = {&rows};
    TReportTemplate perRow;
    TReportBand master = Band(TReportBandKind::MasterData, 20, QStringLiteral("课程表"));
    master.StartNewPage = true;
    master.Objects = {Text(QStringLiteral("[课程表.id]"), 0, 0, 30 * U, 10 * U)};
    perRow.Bands = {master};
    struct Case {
        const char *what;
        TReportTemplate report;
        bool alone; // refused for any data
    } cases[] = {
        {"items over pages", HeaderOverPages(), true},
        {"pages", PagesPastTheBound(), true},
        {"pages from the data", perRow, false},
    };
    for (const Case &c : cases) {
        TReportDocument doc;
        QString error;
        EXPECT_FALSE(TReportLayout::Build(c.report, data, doc, error)) << c.what;
        EXPECT_EQ(error, ReportTooLargeText()) << c.what;
        EXPECT_EQ(error, QStringLiteral("报表的内容过多（最多1000页、100000项），无法排版")) << c.what;
        EXPECT_TRUE(doc.Pages.isEmpty()) << c.what;
        QString alone;
        // CheckBounds has no rows to repeat a band for, so perRow counts as one page and passes,
        // with its message left empty. The other two templates are too large by themselves and
        // must be refused here as well.
        EXPECT_EQ(TReportLayout::CheckBounds(c.report, alone), !c.alone) << c.what;
        EXPECT_EQ(alone, c.alone ? ReportTooLargeText() : QString()) << c.what;
    }
    // The same report a little smaller is laid out whole.
    TReportDocument doc;
    QString error;
    TReportTemplate fewer = HeaderOverPages();
    // Keeps the header and 39 master bands: 39 pages of 2,000 cells are 78,000 items, below the
    // limit of 100,000.
    fewer.Bands.resize(40);
    ASSERT_TRUE(TReportLayout::Build(fewer, data, doc, error)) << error.toStdString();
    EXPECT_EQ(doc.Pages.size(), 39);
}

TEST(ReportLayout, ATemplateAloneIsCheckedWithEveryNameEmpty)
{
    // Names the check has no data for print empty, each band once.
    TReportTemplate r;
    TReportBand master = Band(TReportBandKind::MasterData, 20, QStringLiteral("无此数据"));
    // The text joins an unknown variable, field and function, and the second object binds a field
    // of an unknown source. Without data, CheckBounds cannot tell a wrong name from one supplied
    // later, so it must not refuse them.
    master.Objects = {Text(QStringLiteral("[学校名称][某表.某字段][某函数(1)]"), 0, 0, 30 * U, 10 * U)};
    TReportObject bound = Text(QString(), 0, 10 * U, 30 * U, 10 * U);
    bound.Content.DataField = QStringLiteral("name");
    master.Objects.append(bound);
    TReportBand detail = Band(TReportBandKind::DetailData, 20, QStringLiteral("也无此数据"));
    detail.MasterField = QStringLiteral("id");
    detail.DetailField = QStringLiteral("order_id");
    r.Bands = {master, detail};
    QString error;
    EXPECT_TRUE(TReportLayout::CheckBounds(r, error)) << error.toStdString();
    // With real data those names stay unknown.
    School school;
    TReportDocument doc;
    EXPECT_FALSE(TReportLayout::Build(r, school.data, doc, error));
    // Several names are unknown at this point. The data set of the band is the one reported, so it
    // is checked before the texts inside the band.
    EXPECT_EQ(error, ReportUnknownFieldText(QStringLiteral("无此数据")));
}

TEST(ReportLayout, AStopAskedByTheWatchEndsTheLayout)
{
    int asked = 0;
    TReportDocument doc;
    QString error;
    // The watch returns true to go on and false to stop. The 1,000th answer is false, and asked
    // staying at 1,000 shows that the layout does not ask again afterwards. This report would
    // otherwise end as too large, so the message 取消 also shows that the stop came first.
    EXPECT_FALSE(TReportLayout::Build(HeaderOverPages(), TReportData(), doc, error,
                                      [&asked] { return ++asked < 1000; }));
    EXPECT_EQ(asked, 1000);
    EXPECT_EQ(error, QStringLiteral("取消"));
    EXPECT_TRUE(doc.Pages.isEmpty());
}

TEST(ReportLayout, EachPictureIsDecodedOnceAndItsPixelsCount)
{
    // One picture printed for each of 40 rows: decoded once, shared by
    // every item, which keeps no bytes to decode again when painted.
    School school(40);
    TReportTemplate r;
    TReportBand master = Band(TReportBandKind::MasterData, 25, QStringLiteral("课程表"));
    master.Objects = {Picture(Png(30, 20))};
    r.Bands = {master};
    TReportDocument doc;
    QString error;
    ASSERT_TRUE(TReportLayout::Build(r, school.data, doc, error)) << error.toStdString();
    // These pointers lead into doc.Pages and hold only until doc is passed to the next Build
    // below.
    QVector<const TReportItem *> pictures;
    // At 25 mm a band, 11 fit on a page, so the 40 pictures spread over four pages and sharing is
    // checked across them.
    for (const TReportPage &page : doc.Pages)
        for (const TReportItem &item : page.Items)
            if (item.ItemKind == TReportItemKind::Image)
                pictures << &item;
    ASSERT_EQ(pictures.size(), 40);
    for (const TReportItem *item : pictures) {
        EXPECT_EQ(item->Picture.size(), QSize(30, 20));
        // Equal addresses mean that the images share one pixel buffer. constBits is needed here,
        // since bits would detach a shared QImage and give it a copy of its own.
        EXPECT_EQ(item->Picture.constBits(), pictures.first()->Picture.constBits());
        EXPECT_TRUE(item->Image.isEmpty());
    }

    // Pixels count from the file's header, before anything is decoded.
    const struct {
        const char *what;
        QVector<TReportObject> objects;
    } cases[] = {
        {"one picture too large", {Picture(BmpHeader(7000, 7000))}},
        {"pictures too large together", {Picture(BmpHeader(3000, 3000)), Picture(BmpHeader(5700, 5700))}},
    };
    for (const auto &c : cases) {
        TReportTemplate big = OneBand(c.objects);
        EXPECT_FALSE(TReportLayout::Build(big, school.data, doc, error)) << c.what;
        EXPECT_EQ(error, ReportPicturesTooLargeText()) << c.what;
        EXPECT_EQ(error, QStringLiteral("报表的图片过大（共超过4000万像素），无法排版")) << c.what;
        // The pictures are stored in the template itself, so it is too large for any data and the
        // check without data has to refuse it too.
        EXPECT_FALSE(TReportLayout::CheckBounds(big, error)) << c.what;
    }
}

// A picture within the report's bound but more than the image reader
// decodes would be left out unseen: it is refused, with its size.
TEST(ReportLayout, APicturePastWhatTheReaderDecodesIsRefused)
{
    // 39.7 million pixels, under the report's 40 million; 159 MB decoded.
    const QSize size(6300, 6300);
    // Both premises are asserted: the picture has to pass the report's own pixel limit and exceed
    // the reader's limit, which Qt gives in megabytes, at four bytes a pixel. If either limit
    // moved, the test would otherwise meet a different result without saying why.
    ASSERT_LT(qint64(size.width()) * size.height(), kReportMaxPicturePixels);
    ASSERT_GT(qint64(size.width()) * size.height() * 4, QImageReader::allocationLimit() * 1024LL * 1024);
    const TReportTemplate r = OneBand({Picture(BmpHeader(size.width(), size.height()))});
    School school;
    TReportDocument doc;
    QString error;
    EXPECT_FALSE(TReportLayout::Build(r, school.data, doc, error));
    EXPECT_EQ(error, QStringLiteral("报表中有一张图片（6300×6300像素）超过能显示的大小，无法排版"));
    EXPECT_EQ(error, ReportPictureUndrawableText(size));
    EXPECT_TRUE(doc.Pages.isEmpty());
    // The size is known from the template alone, so the check without data refuses the picture as
    // well.
    EXPECT_FALSE(TReportLayout::CheckBounds(r, error));
    // One the reader decodes is drawn as before.
    ASSERT_TRUE(TReportLayout::Build(OneBand({Picture(Png(300, 200))}), school.data, doc, error))
        << error.toStdString();
}

TEST(ReportLayout, TheImportCheckRefusesWhatTheLayoutWouldForAnyData)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("页眉.rdb"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(PackReportTemplate(HeaderOverPages()));
    // Closed before reading, so that no bytes are still held in the buffer of out.
    out.close();
    QByteArray bytes;
    TReportTemplate r;
    QString error;
    EXPECT_FALSE(ReadReportTemplateFile(file, bytes, r, error));
    EXPECT_EQ(error, ReportTooLargeText());
    // A refused file hands back neither its bytes nor a template, so a caller cannot store or use
    // half a result.
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(r.IsEmpty());
    // Stopped while it lays out: answered as stopped.
    int asked = 0;
    // The stop comes at the 100th question, before the limit on the whole report is reached. It
    // has to be reported as a stop and not as a template that is too large.
    EXPECT_FALSE(ReadReportTemplateFile(file, bytes, r, error, [&asked] { return ++asked < 100; }));
    EXPECT_EQ(error, QStringLiteral("取消"));
}
