/*
 * Writes merged-class members as plain text and reads them back without any escaping, so only a
 * member that passes MemberRoundTrips comes back from the text unchanged.
 */
#include "schooldata/lists/MergeLineText.h"

QStringList SplitMergeParts(const QString &text)
{
    return text.trimmed().split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

bool ParseMergePart(const QString &part, TMergeMember &out)
{
    // Empty pieces are gone before the count: "Math,,7,2" still yields three pieces and is
    // accepted, while "Math,7" is refused and leaves out untouched.
    const QStringList pieces = part.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return false;
    out = TMergeMember{pieces.at(0), pieces.at(1), pieces.at(2)};
    return true;
}

QString MergeNameText(const QList<TMergeMember> &members)
{
    QStringList courses;
    for (const TMergeMember &m : members)
        courses << m.Course;
    return courses.join(QLatin1Char(','));
}

QString MergeLineText(const QList<TMergeMember> &members)
{
    QStringList parts;
    for (const TMergeMember &m : members)
        parts << m.Course + QLatin1Char(',') + m.Grade + QLatin1Char(',') + m.Class;
    return parts.join(QLatin1Char('|'));
}

bool MemberRoundTrips(const TMergeMember &member)
{
    for (const QString *s : {&member.Course, &member.Grade, &member.Class})
        if (s->isEmpty() || *s != s->trimmed() || s->contains(QLatin1Char(',')) ||
            s->contains(QLatin1Char('|')))
            return false;
    return true;
}
