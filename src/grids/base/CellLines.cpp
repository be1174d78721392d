#include "grids/base/CellLines.h"

#include "core/util/CellNames.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace
{

// Widths of strings in one font, kept from one layout to the next: a grid
// lays the same names out again at each width it is given while it settles,
// and at each size a cell shrinks through.
class TWidths
{
public:
    explicit TWidths(const QFont &font) : m_metrics(font), m_known(known(font)) {}
    int operator()(const QString &s) const
    {
        if (const auto found = m_known.constFind(s); found != m_known.constEnd())
            return *found;
        const int width = m_metrics.horizontalAdvance(s);
        m_known.insert(s, width);
        ++entries();
        return width;
    }
    const QFontMetrics &Metrics() const { return m_metrics; }

private:
    static int &entries()
    {
        thread_local int count = 0;
        return count;
    }
    // Called only as a layout starts, never while another holds a table.
    static QHash<QString, int> &known(const QFont &font)
    {
        thread_local std::unordered_map<QString, QHash<QString, int>> byFont;
        if (entries() > 100000) {
            byFont.clear();
            entries() = 0;
        }
        return byFont[font.key()];
    }

    QFontMetrics m_metrics;
    QHash<QString, int> &m_known;
};

// A name wider than the room laid over lines of its own: each line ends at
// the last blank that fits, else at the last letter that fits (one letter
// at least, so the name always comes to an end).
QStringList splitName(const QString &name, const TWidths &advance, int width)
{
    QStringList out;
    QString rest = name.trimmed();
    while (!rest.isEmpty() && advance(rest) > width) {
        QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, rest);
        int cut = 0;
        for (int at = int(letters.toNextBoundary()); at > 0; at = int(letters.toNextBoundary())) {
            if (advance(rest.left(at)) > width)
                break;
            cut = at;
        }
        if (cut == 0) {
            letters.toStart();
            cut = std::max(1, int(letters.toNextBoundary()));
        }
        // A blank, else a closing bracket, in the later half of what fits
        // parts the name where it reads best ("初一(10)班" over "实验班");
        // a bracket left open moves to the next line whole ("初一" over
        // "(10)班实…").
        const int blank = int(rest.left(cut + 1).lastIndexOf(QLatin1Char(' ')));
        static const QRegularExpression closing(QStringLiteral("[)）\\]】]"));
        static const QRegularExpression opening(QStringLiteral("[(（\\[【]"));
        const int bracket = int(rest.left(cut).lastIndexOf(closing)) + 1;
        const int open = int(rest.left(cut).lastIndexOf(opening));
        // Nor does a word broken between its letters where it fits a line
        // of its own ("Moral" over "Education").
        const bool inWord =
            cut < rest.size() && rest.at(cut - 1).isLetterOrNumber() && rest.at(cut).isLetterOrNumber();
        const int wordEnd = int(rest.indexOf(QLatin1Char(' '), cut));
        const bool wordFits =
            blank > 0 && advance(rest.mid(blank + 1, wordEnd < 0 ? -1 : wordEnd - blank - 1)) <= width;
        if (blank > 0 && (2 * blank >= cut || (inWord && wordFits))) {
            out << rest.left(blank);
            rest = rest.mid(blank + 1).trimmed();
            continue;
        }
        if (bracket > 0 && bracket < rest.size() && 2 * bracket >= cut)
            cut = bracket;
        else if (open > 0 && open >= bracket)
            cut = open;
        out << rest.left(cut);
        rest = rest.mid(cut);
    }
    if (!rest.isEmpty())
        out << rest;
    return out;
}

// The wrapped lines; cut: a name had to be shortened. With goesOn, a name
// of the first part (a teacher's classes, a class's course) wider than the
// width is laid over lines of its own instead, and goesOn tells for each
// line whether its name goes on at the next. firstPart: how many of the
// lines the first part takes.
QStringList wrapLines(const QString &text, const QFont &font, int width, bool *cut,
                      QList<bool> *goesOn = nullptr, int *firstPart = nullptr)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    const TWidths advance(font);
    const auto measure = [&advance](const QString &s) { return qreal(advance(s)); };
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    // A closing line break starts no line.
    while (plain.endsWith(QLatin1Char('\n')))
        plain.chop(1);
    bool first = true;
    for (const QString &own : plain.split(QLatin1Char('\n'))) {
        if (own.trimmed().isEmpty()) {
            out << QString();
            if (goesOn)
                *goesOn << false;
            continue;
        }
        const bool split = goesOn && first;
        if (!first && firstPart && *firstPart < 0)
            *firstPart = int(out.size());
        first = false;
        for (const QString &line : CellNames::Pack(own, measure, std::max(width, 1))) {
            if (advance(line) <= width) {
                out << line;
                if (goesOn)
                    *goesOn << false;
                continue;
            }
            if (split) {
                const QStringList parts =
                    splitName(CellNames::WithoutTrailingMarks(line), advance, std::max(width, 1));
                out << parts;
                for (int i = 0; i < parts.size(); ++i)
                    *goesOn << (i + 1 < parts.size());
                continue;
            }
            out << advance.Metrics().elidedText(line, Qt::ElideRight, std::max(width, 0));
            if (goesOn)
                *goesOn << false;
            if (cut)
                *cut = true;
        }
    }
    if (firstPart && *firstPart < 0)
        *firstPart = int(out.size());
    return out;
}

} // namespace

QStringList CellLines::Wrap(const QString &text, const QFont &font, int width)
{
    return wrapLines(text, font, width, nullptr);
}

int CellLines::Height(int lines, const QFont &font)
{
    return lines > 0 ? lines * QFontMetrics(font).lineSpacing() : 0;
}

int CellLines::WidestWord(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    // A name of a later part is never broken (it is shortened instead):
    // each of its pieces must fit whole ("禁排固排" under "全校").
    const QString first = plain.section(QLatin1Char('\n'), 0, 0);
    for (const QString &own : plain.section(QLatin1Char('\n'), 1).split(QLatin1Char('\n')))
        for (const QString &piece : CellNames::Pieces(own))
            widest =
                std::max(widest, metrics.horizontalAdvance(CellNames::WithoutTrailingMarks(piece).trimmed()));
    // A line also breaks after the marks that join names ("Assembly&Assembly").
    static const QRegularExpression joins(QStringLiteral("[\n、&|,，;；]"));
    for (const QString &piece : first.split(joins, Qt::SkipEmptyParts)) {
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, piece);
        int from = 0;
        for (int at = int(breaks.toNextBoundary()); at > 0; at = int(breaks.toNextBoundary())) {
            widest = std::max(widest, metrics.horizontalAdvance(piece.mid(from, at - from).trimmed()));
            from = at;
        }
    }
    return widest;
}

int CellLines::NeededHeight(const QString &text, const QFont &font, int width)
{
    return Height(int(Wrap(text, font, width).size()), font);
}

CellLines::TShown CellLines::Shown(const QString &text, const QFont &font, const QSize &room)
{
    TShown shown;
    bool cut = false;
    const QStringList lines = wrapLines(text, font, room.width(), &cut);
    const QFontMetrics metrics(font);
    const int most = room.height() >= 0 ? room.height() / metrics.lineSpacing() : 0;
    shown.Whole = !cut && lines.size() <= most;
    shown.Lines = lines.mid(0, most);
    if (lines.size() > most && !shown.Lines.isEmpty())
        shown.Lines.last() = CellNames::WithEllipsis(
            CellNames::WithoutTrailingMarks(shown.Lines.last()),
            [&metrics](const QString &s) { return qreal(metrics.horizontalAdvance(s)); }, room.width());
    return shown;
}

namespace
{

CellLines::TFitted fitAnew(const QString &text, const QFont &font, const QSize &room);

// What Fit laid out, by text, font and room: a grid lays every cell out for
// its row heights and again on each paint, trying size after size.
struct TFitKey {
    QString Text;
    QString Font;
    QSize Room;
    bool operator==(const TFitKey &o) const { return Room == o.Room && Text == o.Text && Font == o.Font; }
};

size_t qHash(const TFitKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.Text, k.Font, k.Room.width(), k.Room.height());
}

} // namespace

CellLines::TFitted CellLines::Fit(const QString &text, const QFont &font, const QSize &room)
{
    thread_local QHash<TFitKey, TFitted> laid;
    TFitKey key{text, font.key(), room};
    if (const auto found = laid.constFind(key); found != laid.constEnd())
        return *found;
    // A bound on what a long session keeps: a new start costs one layout
    // of what is on the screen.
    if (laid.size() >= 20000)
        laid.clear();
    return *laid.insert(std::move(key), fitAnew(text, font, room));
}

namespace
{

// The last of the lines shown says there is more after its last whole
// name; where not even one name leaves room for "…" (or the line is part of
// a name that goes on), "…" stands alone on the first line of that name.
// False when that leaves nothing but "…".
bool endWithEllipsis(QStringList &shown, const QList<bool> &goesOn, const QFont &font, int room)
{
    if (shown.isEmpty())
        return false;
    const QFontMetrics metrics(font);
    const auto width = [&metrics](const QString &s) { return qreal(metrics.horizontalAdvance(s)); };
    const QString ellipsis = QStringLiteral("…");
    // Blanks join names only where nothing else does in the whole part,
    // which the line alone does not tell: a line without other marks is one
    // name here.
    static const QRegularExpression marks(QStringLiteral("[、&|,，;；]"));
    int end = int(shown.size()) - 1;
    const QString &shownLast = shown.last();
    QStringList pieces = goesOn.value(end)           ? QStringList()
                         : shownLast.contains(marks) ? CellNames::Pieces(shownLast)
                                                     : QStringList{shownLast};
    QString last;
    while (!pieces.isEmpty()) {
        last = CellNames::WithoutTrailingMarks(pieces.join(QString()).trimmed()) + ellipsis;
        if (width(last) <= room)
            break;
        pieces.removeLast();
        last.clear();
    }
    // "…" alone stands for the whole name it leaves out, from its first line.
    if (last.isEmpty()) {
        while (end > 0 && goesOn.value(end - 1))
            --end;
        last = width(ellipsis) <= room ? ellipsis : QString();
    }
    shown = shown.mid(0, end + 1);
    shown.last() = last;
    return end > 0 || last != ellipsis;
}

CellLines::TFitted fitAnew(const QString &text, const QFont &font, const QSize &room)
{
    using namespace CellLines;
    TFitted fitted;
    const qreal own = font.pointSizeF();
    QFont f = font;
    QFont widthFits;
    bool widthFound = false;
    // From the own size down: the first that shows everything, else the
    // first at which no name is shortened.
    for (qreal size = own;; size -= kShrinkStep) {
        if (own > 0)
            f.setPointSizeF(size);
        bool cut = false;
        const QStringList lines = wrapLines(text, f, room.width(), &cut);
        const int most = room.height() >= 0 ? room.height() / QFontMetrics(f).lineSpacing() : 0;
        if (!cut && lines.size() <= most) {
            fitted.Font = f;
            fitted.Lines = lines;
            fitted.Needed = Height(int(lines.size()), f);
            return fitted;
        }
        if (!cut && !widthFound) {
            widthFits = f;
            widthFound = true;
        }
        if (own <= 0 || size - kShrinkStep < kLeastPointSize - 1e-6)
            break;
    }
    fitted.Font = widthFound ? widthFits : f;
    const QFontMetrics metrics(fitted.Font);
    QList<bool> goesOn;
    bool cut = false;
    int firstLines = -1;
    const QStringList lines = wrapLines(text, fitted.Font, room.width(), &cut, &goesOn, &firstLines);
    fitted.Needed = Height(int(lines.size()), fitted.Font);
    fitted.Split = goesOn.contains(true);
    const int most = room.height() >= 0 ? room.height() / metrics.lineSpacing() : 0;
    fitted.Lines = lines.mid(0, most);
    fitted.Whole = !cut && lines.size() <= most;
    if (lines.size() <= most || fitted.Lines.isEmpty())
        return fitted;
    // A list of names as the first part (a teacher's classes) gives up its
    // last lines to the parts after it (the course), down to a line of its
    // own, rather than hide them.
    static const QRegularExpression joined(QStringLiteral("[、&|,，;；]"));
    const QString firstText = text.section(QLatin1Char('\n'), 0, 0);
    const int rest = int(lines.size()) - firstLines;
    const int keep = std::max(1, most - rest);
    if (rest > 0 && most >= 2 && keep < firstLines && firstText.contains(joined)) {
        QStringList first = lines.mid(0, keep);
        if (endWithEllipsis(first, goesOn, fitted.Font, room.width())) {
            QStringList after = lines.mid(firstLines, most - int(first.size()));
            if (firstLines + after.size() < lines.size())
                endWithEllipsis(after, goesOn.mid(firstLines), fitted.Font, room.width());
            fitted.Lines = first + after;
            return fitted;
        }
    }
    endWithEllipsis(fitted.Lines, goesOn, fitted.Font, room.width());
    return fitted;
}

} // namespace

void CellLines::Draw(QPainter &painter, const QRect &rect, const QString &text, Qt::Alignment align)
{
    DrawFitted(painter, rect, Fit(text, painter.font(), rect.size()), align);
}

int CellLines::RowTextHeight(const QString &text, const QFont &font, int width)
{
    const int tallest = Height(kMostLines, font);
    return std::min(Fit(text, font, QSize(width, tallest)).Needed, tallest);
}

int CellLines::WholeTextHeight(const QString &text, const QFont &font, int width)
{
    return Fit(text, font, QSize(width, std::numeric_limits<int>::max())).Needed;
}

void CellLines::DrawFitted(QPainter &painter, const QRect &rect, const TFitted &fitted, Qt::Alignment align)
{
    const QFont before = painter.font();
    painter.setFont(fitted.Font);
    const int spacing = QFontMetrics(fitted.Font).lineSpacing();
    const int height = Height(int(fitted.Lines.size()), fitted.Font);
    int y = rect.top() + (rect.height() - height) / 2;
    if (align & Qt::AlignTop)
        y = rect.top();
    else if (align & Qt::AlignBottom)
        y = rect.bottom() + 1 - height;
    const Qt::Alignment across =
        align & Qt::AlignHorizontal_Mask ? align & Qt::AlignHorizontal_Mask : Qt::AlignHCenter;
    for (const QString &line : fitted.Lines) {
        painter.drawText(QRect(rect.left(), y, rect.width(), spacing), across | Qt::AlignTop, line);
        y += spacing;
    }
    painter.setFont(before);
}

QStringList CellLines::PackAtSpaces(const QString &text, const QFont &font, const QSize &room)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList items = text.split(spaces, Qt::SkipEmptyParts);
    const QFontMetrics metrics(font);
    const int most = std::max(1, room.height() / metrics.lineSpacing());
    const QString gap = QStringLiteral("  ");
    QStringList lines;
    for (QString item : items) {
        if (metrics.horizontalAdvance(item) > room.width())
            item = metrics.elidedText(item, Qt::ElideRight, room.width());
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + gap + item) <= room.width())
            lines.last() += gap + item;
        else if (lines.size() < most)
            lines << item;
        else
            break;
    }
    return lines;
}
