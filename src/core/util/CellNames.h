#pragma once
// A timetable cell names things: a class ("初一(1)班"), a course, teachers,
// a place, one part a line, several of a kind joined ("张三&李四",
// "初一(3)班、初一(5)班"). A name reads as one unit: a part breaks only after
// the marks that join names, never inside a name.
#include <QString>
#include <QStringList>

#include <functional>

namespace CellNames
{
// The names of the lessons that share a slot, for one part: each name once,
// in order, empty ones left out, joined by "、" ("初一(3)班、初一(5)班").
QString JoinDistinct(const QStringList &names);

// The part cut after each mark that joins names ("、", "&", "|", ",", "，",
// ";", "；", and blanks where none of those is in the part: "SGr10 A" is one
// class of "SGr10 A、SGr10 B"); each piece keeps the marks that follow it.
QStringList Pieces(const QString &part);
// The part without the marks that join it to what follows.
QString WithoutTrailingMarks(const QString &text);

// The text with "…" at its end, shortened from the end so that both fit the
// room; empty when not even "…" fits.
QString WithEllipsis(const QString &text, const std::function<qreal(const QString &)> &width, qreal room);

// The part laid into lines no wider than room (as `width` measures),
// breaking only between pieces. A line that ends at a break drops its
// joining mark when the mark alone would not fit. A piece wider than the
// room takes a line of its own, wider than the room: the caller shortens it.
QStringList Pack(const QString &part, const std::function<qreal(const QString &)> &width, qreal room);
} // namespace CellNames
