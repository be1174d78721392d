/*
 * Turns a choice of base-data kinds into one batch of deletions. A fixed table ties each kind to
 * its caption, model and row condition; the captions feed the check boxes and the confirmation
 * text, the models and conditions feed the batch. The plan's name texts are rebuilt only once the
 * batch has succeeded.
 */
#include "timetable/admin/InitDataStore.h"

#include "core/remote/RemoteApi.h"
#include "coursedata/CourseLookups.h"

#include <QStringList>

namespace
{
struct TKindRow {
    TInitDataKind Kind;
    const char *Caption;
    const char *Model;
    const char *Where;
};

// In the order of deletion.
const TKindRow kRows[] = {
    {TInitDataKind::TeacherGroup, "教研组", "course.teacher.group", "1=1"},
    {TInitDataKind::Teacher, "教师", "course.teacher", "1=1"},
    {TInitDataKind::Department, "学部", "school.department", "1=1"},
    {TInitDataKind::Grade, "年级", "school.grade", "1=1"},
    {TInitDataKind::Class, "班级", "school.class", "1=1"},
    {TInitDataKind::Course, "课程", "course.course", "1=1 and is_public_course=0 "},
    {TInitDataKind::Place, "场地", "course.place", "1=1"},
};
} // namespace

QString InitDataCaption(TInitDataKind kind)
{
    for (const TKindRow &r : kRows)
        if (r.Kind == kind)
            return QString::fromUtf8(r.Caption);
    return QString();
}

QString InitDataConfirmText(const QList<TInitDataKind> &kinds)
{
    QStringList names;
    for (TInitDataKind k : kinds)
        names << InitDataCaption(k);
    return QStringLiteral("将删除所选数据：%1。此操作不可撤销，是否继续?")
        .arg(names.join(QStringLiteral("、")));
}

bool ClearBaseData(TRemoteApi &api, const QList<TInitDataKind> &kinds)
{
    if (kinds.isEmpty())
        return false;
    api.ResetRequest();
    // Walking the table instead of the given list keeps the deletion order fixed whatever order
    // the caller used, and a kind listed twice is still deleted once.
    for (const TKindRow &r : kRows) {
        if (!kinds.contains(r.Kind))
            continue;
        api.AddGroup(QString::fromLatin1(r.Model));
        api.AddDelete(QString::fromLatin1(r.Where), false);
    }
    QString msg;
    if (api.Execute(msg, true, true, false) <= 0)
        return false;
    RebuildClassHoursNames(api);
    return true;
}
