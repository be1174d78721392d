/*
 * Holds the fixed descriptions of the two limit kinds and two helpers that turn stored texts into
 * display texts. Each kind is a function-local static built on first use, and it refers to a
 * picker spec, also static, that says how to load the object tree and which fields and columns the
 * chosen list has. Callers get references that stay valid while the program runs, so editors can
 * keep them without copying.
 */
#include "rules/limit/LimitKinds.h"

#include "coursedata/SchoolTrees.h"
#include "engine/rules/RuleKinds.h"
#include "schooldata/pickers/TickPickerSpec.h"

#include <QStringList>

#include <algorithm>

namespace
{
// Gives the loader the two-parameter shape that the spec's LoadTree entry is called with; the
// extra argument is fixed at 0. classHoursTree does the same for class courses.
bool teacherTree(TRemoteApi &api, TQMemTable &dest)
{
    return LoadTeacherTreeExcept(api, dest, 0);
}
bool classHoursTree(TRemoteApi &api, TQMemTable &dest)
{
    return LoadClassHoursTreeExcept(api, dest, 0);
}

// The chosen objects as the limit editors keep them: the node id, the
// three object columns of a limit object and the names shown.
const TTickPickerSpec &teacherObjects()
{
    // Static because TLimitKind::Tree is a reference: a local object would leave the kind pointing
    // at a dead spec. The entries are positional, so their order has to match TTickPickerSpec.
    static const TTickPickerSpec chosen{
        "教师特殊设置",
        "tsteacher",
        "已选教师",
        "course.limit",
        teacherTree,
        "teacher_id",
        "teacher_id",
        {{"id", false, "id"},
         {"course_id", false, nullptr},
         {"teacher_id", false, "teacher_id"},
         {"class_hours_id", false, nullptr},
         {"teacher_group_id", false, "teacher_group_id"},
         {"teacher_name", true, "name"},
         {"teacher_group_name", true, "teacher_group_name"},
         {"name", true, "name"}},
        {{"teacher_name", "教师名称", 90}, {"teacher_group_name", "教研组", 100}},
        "ascourseteacherlimitinfo",
        "",
        "请勾选教师，当前操作被取消"};
    return chosen;
}

const TTickPickerSpec &classHoursObjects()
{
    // "name" is filled in by the editor: class, course and teacher.
    static const TTickPickerSpec chosen{"课时特殊设置信息",
                                        "tshours",
                                        "已选班级课程",
                                        "course.limit",
                                        classHoursTree,
                                        "class_hours_id",
                                        "class_hours_id",
                                        {{"id", false, "id"},
                                         {"course_id", false, nullptr},
                                         {"teacher_id", false, nullptr},
                                         {"class_hours_id", false, "class_hours_id"},
                                         {"course_name", true, "course_name"},
                                         {"teacher_name", true, "teacher_name"},
                                         {"class_complete_name", true, "class_complete_name"},
                                         {"name", true, nullptr}},
                                        {{"class_complete_name", "班级名称", 90},
                                         {"course_name", "课程名称", 120},
                                         {"teacher_name", "教师名称", 120}},
                                        "ascoursehourslimitinfo",
                                        "",
                                        "请勾选班级课程，当前操作被取消"};
    return chosen;
}
} // namespace

const TLimitKind &TeacherLimitKind()
{
    // Filled by position. Most neighbours are plain strings, so two swapped texts would still
    // compile and only show up as wrong captions or names; check the field order in TLimitKind
    // when adding one.
    static const TLimitKind kind{engine::RuleKind::TeacherLimit,
                                 "教师",
                                 "Tfrmselcourseteacherlimit",
                                 "教师特殊设置",
                                 "教师列表",
                                 "asselcourseteacherlimit",
                                 "Tfrmcourseteacherlimitinfo",
                                 "教师特殊设置",
                                 "tsteacher",
                                 "已选教师",
                                 "教研组>教师",
                                 "教师定位",
                                 "教师名称",
                                 false,
                                 "请勾选教师，当前操作被取消",
                                 teacherObjects()};
    return kind;
}

const TLimitKind &ClassHoursLimitKind()
{
    // Differs from the teacher kind in behaviour as well as in texts: the true entry is
    // TickByNames, which makes the editor add its tick button.
    static const TLimitKind kind{engine::RuleKind::ClassHoursLimit,
                                 "班级课程",
                                 "Tfrmselcoursehourslimit",
                                 "班级课程特殊设置",
                                 "班级课程列表",
                                 "asselcoursehourslimit",
                                 "Tfrmcoursehourslimitinfo",
                                 "课时特殊设置信息",
                                 "tshours",
                                 "已选班级课程",
                                 " 年级->班级>班级课程",
                                 "班级课程",
                                 "课程名称",
                                 true,
                                 "请勾选班级课程，当前操作被取消",
                                 classHoursObjects()};
    return kind;
}

QString DayPartWord(const QString &stored)
{
    static const char *const words[][2] = {
        {"anyperiod", "无限制"}, {"morning", "上午"}, {"afternoon", "下午"}, {"evening", "晚上"}};
    for (const auto &w : words)
        if (stored == QLatin1String(w[0]))
            return QString::fromUtf8(w[1]);
    // An unknown word is shown as stored, so an unexpected value stays visible and does not turn
    // into one of the known day parts.
    return stored;
}

// Shortens the later names by the prefix that all of them share. For "星期一,星期三,星期五" the prefix is
// two characters, so the first name stays whole and the others become "三" and "五". The result is
// for display only, since the full names cannot be split out of it again.
QString ShortNameList(const QString &stored)
{
    const QStringList names = stored.split(QLatin1Char(','));
    if (names.size() < 2)
        return stored;
    // The prefix every name shares, leaving each name something of its own.
    qsizetype common = names.first().size() - 1;
    // Each name can only shrink the prefix. The limit of size minus one leaves at least one
    // character of every name; an empty name gives -1, the inner loop does not run and the prefix
    // becomes 0.
    for (const QString &name : names) {
        common = std::min(common, name.size() - 1);
        qsizetype i = 0;
        while (i < common && name.at(i) == names.first().at(i))
            ++i;
        common = i;
    }
    // A number is never split: "第1节,第12节" share "第", not "第1".
    while (common > 0 && names.first().at(common - 1).isDigit())
        --common;
    // Without a shared prefix the text goes back with its original commas, not with the "、" used
    // below.
    if (common <= 0)
        return stored;
    QStringList shown{names.first()};
    for (qsizetype i = 1; i < names.size(); ++i)
        shown << names.at(i).mid(common);
    return shown.join(QChar(0x3001)); // 、
}
