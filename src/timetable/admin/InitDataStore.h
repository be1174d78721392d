#pragma once
// Clearing whole kinds of base data (departments, grades, classes,
// teachers, teacher groups, courses, places) in one command batch. Public
// courses stay; the references to removed rows are not checked, and the
// name texts of the teaching plan are rebuilt afterwards.
#include <QList>
#include <QString>

class TRemoteApi;

enum class TInitDataKind { Department, Grade, Class, Teacher, TeacherGroup, Course, Place };

// Caption of the kind's check box ("学部", "年级", ...).
QString InitDataCaption(TInitDataKind kind);

// "将删除所选数据：<captions joined by "、">。此操作不可撤销，是否继续?"
// for the kinds in the order given.
QString InitDataConfirmText(const QList<TInitDataKind> &kinds);

// Deletes the rows of every given kind in one transaction and rebuilds the
// plan's name texts. False when nothing was given or the batch failed (the
// data layer has shown why).
bool ClearBaseData(TRemoteApi &api, const QList<TInitDataKind> &kinds);
