#pragma once
// The member text of a merged class, "course,grade,class|course,grade,class":
// how the list shows it and how its import reads it back. Pure functions.
#include <QList>
#include <QString>
#include <QStringList>

struct TMergeMember {
    QString Course;
    QString Grade;
    QString Class;
};

// The text cut at every "|" after trimming the whole; empty parts dropped.
QStringList SplitMergeParts(const QString &text);
// One part cut at every ","; empty pieces dropped, the others kept as they
// stand (not trimmed). False unless exactly three pieces remain.
bool ParseMergePart(const QString &part, TMergeMember &out);
// The courses joined by "," (the merged class's name).
QString MergeNameText(const QList<TMergeMember> &members);
// "c,g,k" per member joined by "|".
QString MergeLineText(const QList<TMergeMember> &members);
// False when a name is empty, starts or ends with blanks (the text is
// trimmed) or holds "," or "|": such a member cannot be written into the
// text and read back.
bool MemberRoundTrips(const TMergeMember &member);
