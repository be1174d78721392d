/*
 * Strips invisible characters and outer blanks from names, and looks up values by name in a way
 * that tolerates them. The index stores each name twice, as given and cleaned, and asks the exact
 * form first. Both forms are kept per parent, so the same name may occur under different parents.
 */
#include "core/util/NameText.h"

#include <QChar>

namespace
{

bool dropped(char32_t c)
{
    // Zero-width spaces count as format characters, tabs and line feeds as control ones. They are
    // removed, not replaced: a tab between A and B leaves "AB".
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Other_Format || cat == QChar::Other_Control;
}

// The code point at i and its length in UTF-16 units.
char32_t codePointAt(const QString &s, qsizetype i, int &units)
{
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    // An unpaired surrogate is answered as it stands, one unit long.
    units = 1;
    return c.unicode();
}

} // namespace

QString CleanName(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    bool changed = false;
    for (qsizetype i = 0; i < text.size();) {
        int units = 1;
        const char32_t c = codePointAt(text, i, units);
        if (dropped(c))
            changed = true;
        else
            kept.append(text.mid(i, units));
        i += units;
    }
    // Blanks of every kind off both ends (the control ones are gone already).
    qsizetype first = 0, last = kept.size();
    auto blankAt = [&kept](qsizetype i, int &units) { return QChar::isSpace(codePointAt(kept, i, units)); };
    int units = 1;
    // The test also sets the length of the character it read, which is the step forward.
    while (first < last && blankAt(first, units))
        first += units;
    while (last > first) {
        qsizetype at = last - 1;
        // Steps back to the high half of a surrogate pair, so that the whole character is tested
        // and removed.
        if (at > first && kept.at(at).isLowSurrogate() && kept.at(at - 1).isHighSurrogate())
            --at;
        if (!blankAt(at, units))
            break;
        last = at;
    }
    if (!changed && first == 0 && last == kept.size())
        return text; // most names: the caller's text, shared
    return kept.mid(first, last - first);
}

bool IsNameColumn(const QString &column)
{
    // Matches "name" and "Class_Name", but not "rename".
    return column.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 ||
           column.endsWith(QLatin1String("_name"), Qt::CaseInsensitive);
}

QString InvisibleNameText(const QString &what)
{
    return QStringLiteral("%1只含空白或看不见的字符，请重新输入").arg(what);
}

QString TNameIndex::key(int parent, const QString &name)
{
    // The number holds no slash, so the first one ends it and names with slashes cannot clash
    // across parents.
    return QString::number(parent) + QLatin1Char('/') + name;
}

void TNameIndex::Insert(const QString &name, int value, int parent)
{
    const QString exact = key(parent, name);
    // The first value inserted for a name stays; later duplicates are ignored, here and in the
    // cleaned form.
    if (!m_exact.contains(exact))
        m_exact.insert(exact, value);
    const QString clean = key(parent, CleanName(name));
    if (!m_clean.contains(clean))
        m_clean.insert(clean, value);
}

int TNameIndex::Value(const QString &name, int missing, int parent) const
{
    // With "A" stored as 1 and "A " as 2, "A " finds 2 exactly, while " A" falls back to the
    // cleaned "A" and finds 1.
    const auto exact = m_exact.constFind(key(parent, name));
    if (exact != m_exact.constEnd())
        return *exact;
    return m_clean.value(key(parent, CleanName(name)), missing);
}

void TNameIndex::Clear()
{
    m_exact.clear();
    m_clean.clear();
}
