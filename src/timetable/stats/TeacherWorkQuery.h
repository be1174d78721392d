#pragma once
// Teacher workload per teacher and course of the teaching plan (scheduled
// lessons by period kind, substitutions and leaves in a span of days), and
// the teachers with or without a lesson in chosen slots.
#include <QDate>
#include <QString>

class TQMemTable;
class TRemoteApi;

void DefineWorkloadFields(TQMemTable &table);
// Fills result (fields defined here); substitution lines count when their
// order's day lies from `from` to `to`, on the row of the lesson's course
// (else the teacher's first row). False with msg when the request failed.
bool QueryWorkload(TRemoteApi &api, const QDate &from, const QDate &to, TQMemTable &result, QString &msg);

void DefineFreeTeacherFields(TQMemTable &table);
// slotCondition: the weekday and period clauses. withLesson: the teachers who
// teach in a chosen slot; else the active teachers who teach in none.
bool QueryFreeTeachers(TRemoteApi &api, const QString &slotCondition, bool withLesson, TQMemTable &result,
                       QString &msg);
