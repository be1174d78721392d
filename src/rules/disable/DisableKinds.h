#pragma once
// What each forbidden-slot kind sets in the one view and the one editor:
// class names, view id, captions, columns, layout keys, bar buttons, picker
// and refusal. One row per kind; the view and the editor read nothing else.
#include <QList>

class TQMemTable;

struct TDisableColumn {
    const char *Field;
    const char *Caption;
    int Width;
};

// Information buttons of the slot bar, each opening a list.
enum class TDisableInfoButton { ClassHours, ClassInfo, CheckData, CourseInfo, Teacher, TeacherGroup, Place };

using TDisablePicker = bool (*)(TQMemTable &currentRows, TQMemTable &result);

struct TDisableKind {
    int Code; // disable_type
    // View side.
    const char *ViewClass;
    int ViewId;
    const char *FormCaption;
    const char *GroupTabCaption; // tsgroup
    const char *GroupColumnCaption;
    int GroupColumnWidth;
    QList<TDisableColumn> ObjectColumns;
    const char *GroupLayoutKey;
    const char *ObjectLayoutKey;
    const char *KindCaption; // in the grid's questions
    const char *GroupLabel;  // the grid's title
    const char *ClearCaption;
    const char *ClearAllCaption;
    const char *CopyCaption;
    QList<TDisableInfoButton> InfoButtons;
    bool HasMarkList; // the class view: 禁排 and public courses, totals
    // Editor side.
    const char *EditorClass;
    const char *EditorCaption;
    const char *EditorTabCaption;
    const char *ImportCaption;
    QList<TDisableColumn> EditorColumns;
    const char *EditorLayoutKey;
    TDisablePicker Pick;
    const char *NoObjectRefusal;
};

// The seven kinds in menu order (1002, 1003, 1004, 1007, 1006, 1005, 1008).
const QList<TDisableKind> &DisableKinds();
// nullptr for a code that is not one of them.
const TDisableKind *FindDisableKind(int code);
