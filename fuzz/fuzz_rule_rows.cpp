// libs: grids
// Cells of rule workbooks: any text is read into names or refused, never a
// crash; what is read keeps the parsers' promises, and lists written in the
// export's forms read back as written.
#include "grids/rules/RuleRowParsers.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace
{
void check(bool ok)
{
    if (!ok)
        std::abort();
}

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// A name as the export writes it cannot hold the markers of the forms.
bool plain(const QString &name)
{
    for (const char *m : {"<", ">", "|", ","})
        if (name.contains(QLatin1String(m)))
            return false;
    return !name.isEmpty();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first line is the kind word, the rest the cell.
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    const QString kind = nl < 0 ? S("教师") : text.left(nl);
    const QString cell = nl < 0 ? text : text.mid(nl + 1);

    const TMutexObjectText objects = ParseMutexObjectText(cell, kind);
    for (const QString &n : objects.Group1 + objects.Group2)
        check(!n.isEmpty());
    check(objects.TwoGroups || objects.Group2.isEmpty());

    for (QChar sep : {QLatin1Char(','), QLatin1Char('|')})
        for (const QString &n : SplitNameList(cell, sep))
            check(!n.isEmpty() && n == n.trimmed() && !n.contains(sep));

    QString part = S("unchanged");
    if (ParseDayPart(cell, part))
        check(part == QLatin1String("anyperiod") || part == QLatin1String("morning") ||
              part == QLatin1String("afternoon") || part == QLatin1String("evening"));
    else
        check(part == QLatin1String("unchanged"));
    (void)ParseIsClassText(cell);

    // Round trip of the export's forms over the plain pieces of the input.
    QStringList names;
    for (const QString &n : cell.split(QLatin1Char(',')))
        if (plain(n))
            names << n;
    if (!names.isEmpty() && plain(kind)) {
        QStringList items;
        for (const QString &n : names)
            items << QLatin1Char('<') + n + QLatin1Char('>');
        const TMutexObjectText one = ParseMutexObjectText(items.join(QLatin1Char('|')), kind);
        const bool looksTwo = items.join(QLatin1Char('|')).contains(kind + S("组1:"));
        if (!looksTwo)
            check(!one.TwoGroups && one.Group1 == names);
        const QString group1 = JoinGroupNames(names);
        const QString two = S("%1组1:<%2>|%1组2:<%3>").arg(kind, group1, JoinGroupNames({names.last()}));
        const TMutexObjectText both = ParseMutexObjectText(two, kind);
        check(both.TwoGroups);
        if (!group1.contains(kind + S("组")))
            check(both.Group1 == names && both.Group2 == QStringList{names.last()});
    }
    // Names holding "," or "\" come back whole from the two-group form.
    QStringList escaped;
    for (const QString &n : cell.split(QLatin1Char('|')))
        if (!n.isEmpty() && !n.contains(QLatin1Char('<')) && !n.contains(QLatin1Char('>')))
            escaped << n;
    if (!escaped.isEmpty() && plain(kind)) {
        const QString group = JoinGroupNames(escaped);
        const TMutexObjectText back = ParseMutexObjectText(S("%1组1:<%2>|%1组2:<%2>").arg(kind, group), kind);
        if (!group.contains(kind + S("组")))
            check(back.TwoGroups && back.Group1 == escaped && back.Group2 == escaped);
    }
    return 0;
}
