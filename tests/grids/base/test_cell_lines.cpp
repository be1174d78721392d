// How a grid cell lays its text into its room: names whole, lines that do
// not fit ending in "…", and a total row that breaks only between its items.
#include "grids/base/CellLines.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{

QStringList itemsOf(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return text.split(spaces, Qt::SkipEmptyParts);
}

} // namespace

// Each part starts a line and stays whole where it fits: a class too wide
// for the cell alone is shortened with "…" rather than split, and a cell
// with more lines than its height ends its last line shown with "…".
TEST(CellLines, NamesStayWholeOrEndInAnEllipsis)
{
    const QFont font = QApplication::font();
    const QFontMetrics m(font);
    const QString cls = QStringLiteral("初一(2)班");
    const QString ellipsis = QStringLiteral("…");
    const int wide = m.horizontalAdvance(cls) + 2;
    const int narrow = m.horizontalAdvance(QStringLiteral("初一(2)")) + 2;
    const struct {
        int width, lines;
        QStringList shown; // "…" alone: a line that ends with it
        bool whole;
    } cases[] = {
        {wide, 2, {cls, QStringLiteral("语文")}, true},
        {wide, 3, {cls, QStringLiteral("语文")}, true},
        {wide, 1, {ellipsis}, false},
        {wide, 0, {}, false},
        // Too narrow for the class: shortened, never "初一(2)" over "班".
        {narrow, 2, {ellipsis, QStringLiteral("语文")}, false},
        {narrow, 3, {ellipsis, QStringLiteral("语文")}, false},
    };
    for (const auto &c : cases) {
        const QSize room(c.width, CellLines::Height(c.lines, font));
        const CellLines::TShown shown = CellLines::Shown(cls + QStringLiteral("\r\n语文"), font, room);
        ASSERT_EQ(shown.Lines.size(), c.shown.size()) << c.width << "×" << c.lines;
        for (int i = 0; i < shown.Lines.size(); ++i) {
            const QString &l = shown.Lines.at(i);
            if (c.shown.at(i) == ellipsis)
                EXPECT_TRUE(l.endsWith(ellipsis) && cls.startsWith(l.chopped(1))) << qPrintable(l);
            else
                EXPECT_EQ(l, c.shown.at(i));
            EXPECT_LE(m.horizontalAdvance(l), c.width) << qPrintable(l);
        }
        EXPECT_EQ(shown.Whole, c.whole) << c.width << "×" << c.lines;
    }
    EXPECT_EQ(CellLines::NeededHeight(cls + QStringLiteral("\n语文"), font, narrow), 2 * m.lineSpacing());
    EXPECT_EQ(CellLines::NeededHeight(QString(), font, narrow), 0);
}

// A long list of names breaks between them; in a room of two lines the
// second ends with "…".
TEST(CellLines, AListOfNamesBreaksBetweenThem)
{
    const QFont font = QApplication::font();
    const QFontMetrics m(font);
    QStringList names;
    for (int i = 1; i <= 40; ++i)
        names << QStringLiteral("年级教师%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString text = QStringLiteral("年级大会\n") + names.join(QLatin1Char('&'));
    const int width = 3 * m.horizontalAdvance(names.first() + QLatin1Char('&'));
    const QStringList lines = CellLines::Wrap(text, font, width);
    ASSERT_GT(lines.size(), CellLines::kMostLines);
    EXPECT_EQ(lines.first(), QStringLiteral("年级大会"));
    for (const QString &l : lines.mid(1))
        for (const QString &piece : l.split(QLatin1Char('&'), Qt::SkipEmptyParts))
            EXPECT_TRUE(names.contains(piece)) << qPrintable(l);
    const CellLines::TShown two = CellLines::Shown(text, font, QSize(width, CellLines::Height(2, font)));
    ASSERT_EQ(two.Lines.size(), 2);
    EXPECT_FALSE(two.Whole);
    EXPECT_TRUE(two.Lines.last().endsWith(QStringLiteral("…"))) << qPrintable(two.Lines.last());
    EXPECT_LE(m.horizontalAdvance(two.Lines.last()), width);
}

// The totals break at the spaces between their items, never inside one
// ("待 / 排"); an item wider than the room alone is shortened, and items
// with no line left are left out.
TEST(CellLines, TotalsBreakBetweenItems)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics m(font);
    const QString text = QStringLiteral("       总课时：39  总可用排课位：43  已排：12  待排：27 ");
    const QStringList items = itemsOf(text);
    const int longest = m.horizontalAdvance(QStringLiteral("总可用排课位：43"));
    for (int width : {longest, longest + 40, 2 * longest, 10 * longest}) {
        const QStringList lines = CellLines::PackAtSpaces(text, font, QSize(width, 10 * m.lineSpacing()));
        EXPECT_EQ(itemsOf(lines.join(QLatin1Char(' '))), items) << width;
        for (const QString &l : lines)
            EXPECT_LE(m.horizontalAdvance(l), width) << qPrintable(l);
    }
    const QStringList one = CellLines::PackAtSpaces(text, font, QSize(longest, m.lineSpacing()));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first(), items.first());
    const QStringList cut = CellLines::PackAtSpaces(text, font, QSize(longest / 2, 4 * m.lineSpacing()));
    ASSERT_EQ(cut.size(), 4);
    EXPECT_TRUE(cut.at(1).endsWith(QStringLiteral("…"))) << qPrintable(cut.at(1));
}
