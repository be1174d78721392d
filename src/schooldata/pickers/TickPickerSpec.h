#pragma once
// What one tick-tree picker declares: its texts, the tree it loads, the
// column that names its objects, the fields of its chosen list and where
// each comes from, its grid columns and the key its choice is handed back
// under. One picker class reads it; the members differ only here.
#include <vector>

class TQMemTable;
class TRemoteApi;

// A field of the chosen list.
struct TChosenField {
    const char *Field;
    bool Text;
    // The tree column the value is read from ("id" is the node key, "name"
    // the node's label); nullptr: always 0.
    const char *Source;
    // The tree column a row taken over from the caller's rows reads, when
    // it differs from Source.
    const char *CallerSource = nullptr;
    // Left empty when one lesson per class is chosen.
    bool EmptyForOneLesson = false;
};

struct TPickerColumn {
    const char *Field;
    const char *Caption;
    int Width;
};

struct TTickPickerSpec {
    const char *Caption;     // window title
    const char *PageName;    // object name of the chosen list's page
    const char *PageCaption; // its tab text
    const char *Model;
    // Fills dest with the tree rows; false leaves it as it was.
    bool (*LoadTree)(TRemoteApi &api, TQMemTable &dest);
    const char *KeyField;       // matches the caller's rows to tree rows
    const char *ConditionField; // a tree row is an object when this is > 0
    std::vector<TChosenField> Fields;
    std::vector<TPickerColumn> Columns;
    const char *LayoutKey;
    const char *ResultKey;
    const char *RefusalText; // OK with nothing chosen
    // The class-course picker: search box, tick by course names, one
    // lesson per class from the start.
    bool LessonTools = false;
};

// A class picker: the "tsClass" page of chosen classes with their grade
// and department, keyed by class_id, handed back as "asClassData".
TTickPickerSpec ClassTickSpec(const char *caption, const char *model,
                              bool (*loadTree)(TRemoteApi &, TQMemTable &), const char *conditionField,
                              const char *layoutKey, const char *refusalText);
// Every class, nothing left out.
bool LoadWholeClassTree(TRemoteApi &api, TQMemTable &dest);
const TTickPickerSpec &ClassPickerSpec();
const TTickPickerSpec &ClassHoursPickerSpec();
const TTickPickerSpec &ClassTeacherPickerSpec();
const TTickPickerSpec &CoursePickerSpec();
const TTickPickerSpec &PlacePickerSpec();
const TTickPickerSpec &TeacherPickerSpec();
const TTickPickerSpec &TeacherGroupPickerSpec();
