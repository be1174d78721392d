// How a grid cell lays its text into its room: names whole, lines that do
// not fit ending in "…", and a total row that breaks only between its items.
#include "grids/base/CellLines.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>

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

namespace
{

// What a reader reads of names: no marks, blanks or "…".
QString lettersOf(const QString &s)
{
    static const QRegularExpression marks(QStringLiteral("[、&|,，;；\\s…]+"));
    return QString(s).remove(marks);
}

} // namespace

// A teacher's cell names its classes first: each class reads whole in the
// narrow cells of a week of seven days, lessons taught together of two to
// five classes included, in a smaller size where needed but never below
// the least readable one; a name too wide even then goes on at the next
// line rather than end in "…", so "初一(10)班实验班" never reads like
// "初一(1)班". A list longer than the cell ends with "…" a line early so
// that the course still shows. Latin names keep their inner blanks.
TEST(CellLines, ClassNamesReadWholeInNarrowCells)
{
    const QFont font = QApplication::font();
    const QFontMetrics m(font);
    const int one = m.horizontalAdvance(QStringLiteral("初一(1)班"));
    const QStringList five{QStringLiteral("初一(1)班"), QStringLiteral("初一(2)班"),
                           QStringLiteral("初一(3)班"), QStringLiteral("初一(4)班"),
                           QStringLiteral("初一(5)班")};
    const QStringList latin{QStringLiteral("SGr10 A"), QStringLiteral("SGr10 B"), QStringLiteral("SGr10 C"),
                            QStringLiteral("SGr10 D"), QStringLiteral("SGr10 E")};
    const QString renamed = QStringLiteral("初一(10)班实验班");
    const struct {
        QStringList classes;
        QString course;
        int width;
        bool courseShown;
        bool whole; // every class and the course
    } cases[] = {
        {five.mid(1, 1), QStringLiteral("体育"), one - 4, true, true},
        // The course gives way to the class.
        {five.mid(1, 1), QStringLiteral("道德与法治"), one * 3 / 4, false, false},
        {five.mid(0, 2), QStringLiteral("体育"), one - 4, true, true},
        {five.mid(0, 3), QStringLiteral("体育"), one - 4, true, true},
        {five, QStringLiteral("体育"), 2 * one + 12, true, true},
        // The list gives way to the course.
        {five, QStringLiteral("体育"), one - 4, true, false},
        {{renamed}, QStringLiteral("语文"), one - 4, true, true},
        {{five.first(), renamed}, QStringLiteral("语文"), one, true, true},
        {latin.mid(0, 1), QStringLiteral("Motor"), m.horizontalAdvance(QStringLiteral("SGr10 A")), true,
         true},
        {latin, QStringLiteral("Motor"), m.horizontalAdvance(QStringLiteral("SGr10 A、SGr10 B")), true, true},
        {latin, QStringLiteral("Motor"), m.horizontalAdvance(QStringLiteral("SGr10 A")) * 7 / 8, true, false},
    };
    const qreal least = std::min(font.pointSizeF(), CellLines::kLeastPointSize);
    for (const auto &c : cases) {
        const QString text = c.classes.join(QStringLiteral("、")) + QStringLiteral("\r\n") + c.course;
        const QSize room(c.width, CellLines::Height(CellLines::kMostLines, font));
        const CellLines::TFitted fitted = CellLines::Fit(text, font, room);
        const QString where = text + QStringLiteral(" in ") + QString::number(c.width) +
                              QStringLiteral(" → ") + fitted.Lines.join(QLatin1Char('/')) +
                              QStringLiteral(" at ") + QString::number(fitted.Font.pointSizeF());
        EXPECT_GE(fitted.Font.pointSizeF(), least) << qPrintable(where);
        const QFontMetrics drawn(fitted.Font);
        EXPECT_LE(CellLines::Height(int(fitted.Lines.size()), fitted.Font), room.height())
            << qPrintable(where);
        for (const QString &l : fitted.Lines) {
            EXPECT_LE(drawn.horizontalAdvance(l), c.width) << qPrintable(where + QStringLiteral(": ") + l);
            // A class is never cut short with "…".
            const QString before = lettersOf(l);
            if (l.endsWith(QStringLiteral("…")) && !before.isEmpty()) {
                EXPECT_FALSE(std::any_of(c.classes.cbegin(), c.classes.cend(), [&](const QString &n) {
                    return lettersOf(n).startsWith(before) && lettersOf(n) != before;
                })) << qPrintable(where + QStringLiteral(": ") + l);
            }
        }
        // The classes read in order, each whole, as far as the cell goes;
        // then the course where it shows.
        QString read = lettersOf(fitted.Lines.join(QString()));
        if (c.courseShown) {
            EXPECT_TRUE(read.endsWith(lettersOf(c.course))) << qPrintable(where);
            read.chop(lettersOf(c.course).size());
        }
        int whole = 0;
        QString names;
        for (const QString &n : c.classes) {
            names += lettersOf(n);
            if (read.startsWith(names))
                ++whole;
        }
        EXPECT_TRUE(read.startsWith(names) || QString(names).startsWith(read)) << qPrintable(where);
        EXPECT_EQ(fitted.Whole, c.whole) << qPrintable(where);
        if (c.whole) {
            EXPECT_EQ(whole, c.classes.size()) << qPrintable(where);
        } else {
            EXPECT_GE(whole, std::min(2, int(c.classes.size()))) << qPrintable(where);
        }
        // Latin classes are never broken at their inner blank.
        for (const QString &l : fitted.Lines) {
            EXPECT_FALSE(l.endsWith(QStringLiteral("SGr10")) || l.startsWith(QLatin1Char('A')))
                << qPrintable(where + QStringLiteral(": ") + l);
        }
    }
    // The renamed class and 初一(1)班 never read alike.
    const QSize narrow(one - 4, CellLines::Height(CellLines::kMostLines, font));
    const QStringList first = CellLines::Fit(five.first() + QStringLiteral("\n语文"), font, narrow).Lines;
    const QStringList renamedLines = CellLines::Fit(renamed + QStringLiteral("\n语文"), font, narrow).Lines;
    EXPECT_NE(first.first(), renamedLines.first());
    EXPECT_EQ(lettersOf(renamedLines.mid(0, renamedLines.size() - 1).join(QString())), renamed);
}

// The widest piece a line may not break inside: a Latin word, a name of a
// list joined by marks; a Chinese name of the first part breaks between its
// characters, one of a later part not at all.
TEST(CellLines, TheWidestWordIsWhatNoLineBreaksInside)
{
    const QFont font = QApplication::font();
    const QFontMetrics m(font);
    const struct {
        const char *text;
        const char *widest;
    } cases[] = {
        {"Mathematics\nLaborn G", "Mathematics"},
        {"Religious & Moral Education\nKloppers M", "Education"},
        {"Assembly&Assembly&Assembly\nTeacher", "Assembly"},
        {"SGr10 A / Motor、SGr10 B / Motor", "SGr10"},
        // A later part is shortened, never broken: its names count whole.
        {"全校\n禁排固排", "禁排固排"},
        {"体育\r\n张三&欧阳明月", "欧阳明月"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellLines::WidestWord(QString::fromUtf8(c.text), font),
                  m.horizontalAdvance(QString::fromUtf8(c.widest)))
            << c.text;
    const QString chinese = QStringLiteral("初一(10)班实验班");
    EXPECT_LT(CellLines::WidestWord(chinese, font), m.horizontalAdvance(chinese));
}

// A row that may grow takes every line Fit lays, and Fit then lays them all
// at that height; a week grid's row keeps to kMostLines of them.
TEST(CellLines, AGrowingRowHoldsEveryLine)
{
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    font.setBold(true);
    const QFontMetrics m(font);
    const QString five = QStringLiteral("初一(1)班、初一(2)班、初一(3)班、初一(4)班、初一(5)班\n语文");
    const int width = m.horizontalAdvance(QStringLiteral("初一(1)班、")) + 4;
    const struct {
        QString text;
        int lines; // the row's lines at the width, capped or not
    } cases[] = {
        {QStringLiteral("语文\n张老师"), 2},
        {five, 6},
    };
    for (const auto &c : cases) {
        const int whole = CellLines::WholeTextHeight(c.text, font, width);
        EXPECT_EQ(whole, CellLines::Height(c.lines, font)) << c.text.toStdString();
        EXPECT_LE(CellLines::RowTextHeight(c.text, font, width),
                  std::min(whole, CellLines::Height(CellLines::kMostLines, font)))
            << c.text.toStdString();
        const CellLines::TFitted fitted = CellLines::Fit(c.text, font, QSize(width, whole));
        EXPECT_TRUE(fitted.Whole) << fitted.Lines.join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(fitted.Font.pointSizeF(), 11);
        EXPECT_EQ(fitted.Lines.last(), c.text.section(QLatin1Char('\n'), -1));
    }
}
