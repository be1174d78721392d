/*
 * Builds the picker set-ups for the tool dialogs and hands them out by reference. The class and
 * teacher ones start as a copy of the pickers' own spec, take the caller's layout key and are
 * stored under a text key, so a later call with the same key gets the same object. The
 * class-course one is written out whole and built on the first call.
 */
#include "rules/prefix/ToolDialogSpecs.h"

#include "coursedata/SchoolTrees.h"
#include "schooldata/pickers/TickPickerSpec.h"

#include <QByteArray>
#include <QHash>

#include <memory>

namespace
{
// Gives the tree loader the two-argument form that the spec's tree entry takes, with 0 fixed as
// the third argument.
bool classHoursTree(TRemoteApi &api, TQMemTable &dest)
{
    return LoadClassHoursTreeExcept(api, dest, 0);
}

// One picker set-up per key, kept for the program's life (dialogs hold
// references).
template <class Make> const TTickPickerSpec &kept(const QByteArray &key, Make make)
{
    // The hash holds shared pointers, so the specs stay where they are when it grows and moves its
    // entries, and references handed out earlier remain valid.
    static QHash<QByteArray, std::shared_ptr<TTickPickerSpec>> specs;
    auto it = specs.find(key);
    if (it == specs.end())
        it = specs.insert(key, std::make_shared<TTickPickerSpec>(make()));
    return *it.value();
}
} // namespace

const TTickPickerSpec &ClassToolSpec(const char *layoutKey)
{
    return kept(QByteArray("class:") + layoutKey, [layoutKey] {
        TTickPickerSpec s = ClassPickerSpec();
        s.LayoutKey = layoutKey;
        return s;
    });
}

const TTickPickerSpec &TeacherToolSpec(const char *layoutKey, const char *pageName, const char *pageCaption)
{
    // The prefix keeps teacher keys apart from class keys: layout key "a" with page "b" gives
    // "teacher:a:b". The caption is not in the key, so the first call's caption stays for that
    // pair.
    return kept(QByteArray("teacher:") + layoutKey + ':' + pageName, [=] {
        TTickPickerSpec s = TeacherPickerSpec();
        s.LayoutKey = layoutKey;
        s.PageName = pageName;
        s.PageCaption = pageCaption;
        return s;
    });
}

const TTickPickerSpec &ClassHoursToolSpec()
{
    static const TTickPickerSpec spec{"批量添加课时",
                                      "tsClass",
                                      "已选班级课程",
                                      "course.class.hours",
                                      classHoursTree,
                                      "class_hours_id",
                                      "class_hours_id",
                                      {{"id", false, "id"},
                                       {"class_id", false, "class_id"},
                                       {"course_id", false, nullptr},
                                       {"teacher_id", false, nullptr},
                                       {"class_hours_id", false, "class_hours_id"},
                                       {"course_name", true, "name"},
                                       {"teacher_name", true, "teacher_name"},
                                       {"class_complete_name", true, "class_complete_name"},
                                       {"name", true, nullptr}},
                                      {{"class_complete_name", "班级名称", 90},
                                       {"course_name", "课程名称", 120},
                                       {"teacher_name", "教师名称", 120}},
                                      "asbatchaddcoursehoursinfo",
                                      "asClassHoursData",
                                      "请勾选班级课程，当前操作被取消"};
    return spec;
}
