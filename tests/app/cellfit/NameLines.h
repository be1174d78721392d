#pragma once
// Whether the lines a cell shows keep the names of its text whole. A cell's
// text names classes, courses, teachers and places, one part a line, names
// of a kind joined by "、", "&", "|", commas or blanks; a shown line may end
// with "…" where a name too wide for the cell alone was shortened, or where
// the cell shows no more of a long list (its last line).
#include <QString>
#include <QStringList>

#include <functional>

// What is wrong, one text per fault: a piece of a line that is no whole
// name of the text (a name broken across lines), or a name shortened with
// "…" before the last line although it fits the room alone.
QStringList BrokenNames(const QString &text, const QStringList &shown,
                        const std::function<qreal(const QString &)> &width, qreal room);

// The same for a cell laid out to show its names whole: the lines shown,
// read in order, are the names of the text from the first (marks and
// blanks aside); a line ends only where a name ends, except that a name of
// the first part (a teacher's classes) wider than the room alone goes on
// at the next line and one of a later part wider than the room alone is
// shortened with "…"; a last line that says "…" ends after a whole name,
// and so may a line of the first part's list that leaves the rest of the
// list out for the parts after it.
QStringList CutNames(const QString &text, const QStringList &shown,
                     const std::function<qreal(const QString &)> &width, qreal room);
