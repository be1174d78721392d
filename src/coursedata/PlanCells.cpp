/*
 * Turns the loosely typed cells of a plan table into names, numbers and lesson counts. Each cell
 * is first brought to trimmed text by cellText, and the number readers then pass that text through
 * parseWhole, so they share one idea of a valid number. Bad input is reported through Ok with the
 * values left at 0, while an empty cell stays Empty and Ok.
 */
#include "coursedata/PlanCells.h"

#include "core/util/NameText.h"
#include "core/util/StrUtils.h"

#include <QRegularExpression>

namespace
{

QString cellText(const QVariant &cell)
{
    if (!cell.isValid() || cell.isNull())
        return QString();
    // Fifteen significant digits print a numeric cell without a needless fraction: 3.0 becomes "3"
    // and can be read as a whole number, while 2.5 stays "2.5" and is refused.
    if (cell.typeId() == QMetaType::Double) {
        const double d = cell.toDouble();
        return QString::number(d, 'g', 15);
    }
    return TrimControl(cell.toString());
}

bool parseWhole(const QString &text, int &value)
{
    // At most six digits are accepted, so toInt cannot overflow. A leading plus is allowed, a
    // minus or a decimal point is not.
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]{1,6}$"));
    if (!digits.match(text).hasMatch())
        return false;
    value = text.toInt();
    return true;
}

} // namespace

QStringList SplitPlanNames(const QVariant &cell)
{
    QStringList names;
    const QString text = cellText(cell);
    if (text.isEmpty())
        return names;
    for (const QString &piece : text.split(QLatin1Char('&'))) {
        // Pieces are cleaned before the empty test, so a doubled or trailing "&" adds no name.
        const QString name = CleanName(piece);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

TCellNumber ReadWholeNumber(const QVariant &cell)
{
    TCellNumber n;
    const QString text = cellText(cell);
    if (text.isEmpty())
        return n;
    n.Empty = false;
    n.Ok = parseWhole(text, n.Value);
    if (!n.Ok)
        n.Value = 0;
    return n;
}

TLessonCount ReadLessonCount(const QVariant &cell)
{
    TLessonCount c;
    const QString text = cellText(cell);
    if (text.isEmpty())
        return c;
    c.Empty = false;
    // The search starts at the second character, so a leading plus belongs to the number: "+3" is
    // read as 3 lessons and not as a sum.
    const int plus = text.indexOf(QLatin1Char('+'), 1);
    if (plus < 0) {
        c.Ok = parseWhole(text, c.Lessons);
        if (!c.Ok)
            c.Lessons = 0;
        return c;
    }
    int a = 0, b = 0;
    // Both sides must be whole numbers; "3+" fails because its right side is empty.
    c.Ok = parseWhole(TrimControl(text.left(plus)), a) && parseWhole(TrimControl(text.mid(plus + 1)), b);
    if (c.Ok) {
        // For "3+2" this gives 2 * 2 + 3 = 7 lessons, 2 of them blocks of two.
        c.Lessons = 2 * b + a;
        c.Blocks = b;
    }
    return c;
}

QString StripWeekMarker(const QString &piece, int &week)
{
    static const QString doubles[] = {QStringLiteral("(双)"), QStringLiteral("（双）")};
    static const QString singles[] = {QStringLiteral("(单)"), QStringLiteral("（单）")};
    week = 0;
    QString name = piece;
    // Single marks are handled before double ones, so a piece carrying both ends with week 2. All
    // marks found are removed either way.
    for (const QString &m : singles) {
        if (name.contains(m)) {
            week = 1;
            name.remove(m);
        }
    }
    for (const QString &m : doubles) {
        if (name.contains(m)) {
            week = 2;
            name.remove(m);
        }
    }
    return CleanName(name);
}
