/*
 * Holds the two constant descriptions, one per family of slot rules, each built on the first call
 * and handed out by reference for the rest of the run.
 */
#include "rules/marks/MarkModel.h"

const TMarkModel &DisableMarkModel()
{
    static const TMarkModel model{
        "course.disable",
        "course.disable.line",
        "disable_type",
        "is_schedule",
        false,
        "选择要清空对象组禁排数据",
        "禁排组名",
        "ascleardisableobject",
        "复制禁排对象数据",
        "禁排对象组名",
        "ascopydisableobject",
        "禁排对象组",
        "至少勾选一个要清空对象禁排组",
        "复制禁排对象组无效",
        "该对象组无禁排，操作被取消",
        "至少勾选一个要复制的禁排组",
    };
    return model;
}

const TMarkModel &MutexMarkModel()
{
    // The values follow the field order of TMarkModel; two swapped texts would still compile. The
    // true is HasGroupIndex, which puts group_index into the fields and keys of a copy.
    static const TMarkModel model{
        "course.mutex",
        "course.mutex.line",
        "mutex_type",
        "is_mutex",
        true,
        "选择要清空对象组互斥数据",
        "互斥组名",
        "asclearmutexobject",
        "复制互斥对象数据",
        "互斥对象组名",
        "ascopymutexobject",
        "互斥对象组",
        "至少勾选一个要清空对象互斥组",
        "复制互斥对象组无效",
        "该对象组无互斥，操作被取消",
        "至少勾选一个要复制的互斥组",
    };
    return model;
}
