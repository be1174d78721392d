#pragma once
// A timetable cell names things: a class ("初一(1)班"), a course, teachers,
// a place, one part a line, several of a kind joined ("张三&李四",
// "初一(3)班、初一(5)班").
#include <QString>
#include <QStringList>

namespace CellNames
{
// The names of the lessons that share a slot, for one part: each name once,
// in order, empty ones left out, joined by "、" ("初一(3)班、初一(5)班").
QString JoinDistinct(const QStringList &names);
} // namespace CellNames
