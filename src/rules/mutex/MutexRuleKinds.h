#pragma once
// What the six exclusion views and their editors differ in: one row per
// member (teachers, courses, places; by slot and by period). The view and
// the editors read every caption, layout key, column and launcher here and
// hold no member-specific code of their own.
#include <QList>
#include <QString>

class TQMemTable;

// Slot rules: one slot grid (group index 0), optional global flag and two
// opposed object groups. Period rules: two slot grids (period groups 1
// and 2) and one object list.
enum class TMutexRuleMode { Slot, Period };

struct TMutexColumn {
    const char *Field;
    const char *Title;
    int Width;
};

struct TMutexRuleKind {
    TMutexRuleMode Mode;
    int MutexType;
    int ViewId;
    const char *ViewClass;
    const char *PageCaption;
    const char *GroupPageCaption;
    const char *GroupListKey;
    QList<TMutexColumn> ObjectColumns;
    const char *ObjectListKey;
    // The button that opens the object list of the kind.
    const char *InfoButtonName;
    const char *InfoButtonText;
    bool (*ShowObjectList)();
    // The splitter between the group page and the slot page.
    const char *SplitterName;

    const char *EditorClass;
    const char *EditorCaption;
    // Slot editors only: the captions at run time.
    const char *EditorNewCaption;
    const char *EditorEditCaption;
    const char *EditorPageName;
    const char *EditorPageCaption;
    // Slot editors: the pages of group 1 and group 2.
    const char *Group1Caption;
    const char *Group2Caption;
    QList<TMutexColumn> EditorColumns;
    const char *EditorKey1;
    const char *EditorKey2;
    const char *ImportText;
    bool (*PickObjects)(TQMemTable &current, TQMemTable &result);
    // Period editors: the refusal of an empty list.
    const char *EmptyRefusal;
};

// The six members in view id order (100311 .. 100316).
const QList<TMutexRuleKind> &MutexRuleKinds();
// Null for a type that is not one of them.
const TMutexRuleKind *FindMutexRuleKind(int mutexType);
const TMutexRuleKind *FindMutexRuleKindByView(const QString &viewClass);
const TMutexRuleKind *FindMutexRuleKindByEditor(const QString &editorClass);
// "教师" / "课程" / "场地".
QString MutexKindLabel(const TMutexRuleKind &kind);
