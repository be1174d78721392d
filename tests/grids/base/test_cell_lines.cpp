// How a grid cell lays its text into its room: whole lines or none, and a
// total row that breaks only between its items.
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

// The cell shows each of its own lines with all its wrapped lines, or from
// that line on nothing; every line shown fits the width.
TEST(CellLines, ShowsWholeLinesOrNone)
{
    const QFont font = QApplication::font();
    const QFontMetrics m(font);
    const QString cls = QStringLiteral("初一(2)班");
    const int wide = m.horizontalAdvance(cls) + 2;
    const int narrow = m.horizontalAdvance(QStringLiteral("初一(2)")) + 2;
    const struct {
        int width, lines;
        QStringList shown;
        bool whole;
    } cases[] = {
        {wide, 2, {cls, QStringLiteral("语文")}, true},
        {wide, 1, {cls}, false},
        {wide, 0, {}, false},
        // Too narrow: the class takes two lines and the course finds none.
        {narrow, 2, {QStringLiteral("初一(2)"), QStringLiteral("班")}, false},
        {narrow, 3, {QStringLiteral("初一(2)"), QStringLiteral("班"), QStringLiteral("语文")}, true},
    };
    for (const auto &c : cases) {
        const QSize room(c.width, CellLines::Height(c.lines, font));
        const CellLines::TShown shown = CellLines::Shown(cls + QStringLiteral("\r\n语文"), font, room);
        EXPECT_EQ(shown.Lines, c.shown) << c.width << "×" << c.lines;
        EXPECT_EQ(shown.Whole, c.whole) << c.width << "×" << c.lines;
        for (const QString &l : shown.Lines)
            EXPECT_LE(m.horizontalAdvance(l), c.width) << qPrintable(l);
    }
    EXPECT_EQ(CellLines::NeededHeight(cls + QStringLiteral("\n语文"), font, narrow), 3 * m.lineSpacing());
    EXPECT_EQ(CellLines::NeededHeight(QString(), font, narrow), 0);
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
