// libs: schooldata
// Member texts of merged classes and period-time cells: any text is read
// into members or times or refused, never a crash; what is read keeps the
// readers' promises, and texts written from plain names read back as written.
#include "schooldata/calendar/TimeCells.h"
#include "schooldata/lists/MergeLineText.h"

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    QList<TMergeMember> members;
    for (const QString &part : SplitMergeParts(text)) {
        check(!part.isEmpty() && !part.contains(QLatin1Char('|')));
        TMergeMember m;
        if (!ParseMergePart(part, m))
            continue;
        for (const QString *s : {&m.Course, &m.Grade, &m.Class})
            check(!s->isEmpty() && !s->contains(QLatin1Char(',')));
        members << m;
    }

    // Members that round-trip give back the same members from their text.
    QList<TMergeMember> plain;
    for (const TMergeMember &m : members)
        if (MemberRoundTrips(m))
            plain << m;
    QList<TMergeMember> back;
    for (const QString &part : SplitMergeParts(MergeLineText(plain))) {
        TMergeMember m;
        check(ParseMergePart(part, m));
        back << m;
    }
    check(back.size() == plain.size());
    for (int i = 0; i < back.size(); ++i)
        check(back[i].Course == plain[i].Course && back[i].Grade == plain[i].Grade &&
              back[i].Class == plain[i].Class);
    check(MergeNameText(plain).count(QLatin1Char(',')) == (plain.isEmpty() ? 0 : plain.size() - 1));

    // Times: "HH:MM" or blank, and reading the result again gives it back.
    for (const QString &cell : text.split(QLatin1Char('\n'))) {
        QString out = QStringLiteral("unchanged");
        if (ParseCellTime(cell, out)) {
            check(out.isEmpty() || (out.size() == 5 && out.at(2) == QLatin1Char(':')));
            QString again;
            check(ParseCellTime(out, again) && again == out);
        } else {
            check(out == QLatin1String("unchanged"));
        }
    }
    return 0;
}
