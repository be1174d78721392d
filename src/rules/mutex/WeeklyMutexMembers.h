#pragma once
// The three weekday-exclusion families (teachers, courses, places): what
// their list dialogs and editors differ in. One list class and one editor
// class read it.
#include <vector>

class TQMemTable;

struct TWeeklyMutexButton {
    const char *Caption;
    const char *Action;
    int Image; // tool image number
};

struct TWeeklyMutexColumn {
    const char *Field;
    const char *Caption;
    int Width;
};

struct TWeeklyMutexMember {
    int MutexType;
    const char *KindLabel; // "教师" / "课程" / "场地"
    const char *ListClass;
    const char *ListCaption;
    const char *ListField; // the list's object column
    const char *ListFieldCaption;
    const char *ListLayoutKey;
    std::vector<TWeeklyMutexButton> ExtraButtons; // after "学校信息"
    const char *EditorClass;
    const char *EditorCaption;
    const char *PageCaption;
    std::vector<TWeeklyMutexColumn> EditorColumns;
    const char *EditorLayoutKey1;
    const char *EditorLayoutKey2;
    // The tick-tree picker of the kind.
    bool (*Pick)(TQMemTable &currentRows, TQMemTable &result);
};

// The members in menu order (2301, 2302, 2303).
const std::vector<TWeeklyMutexMember> &WeeklyMutexMembers();
// The member of a mutex_type; the teacher member for unknown codes.
const TWeeklyMutexMember &WeeklyMutexMember(int mutexType);
