#pragma once
// The two families of limit rules that have a list and an editor: teacher
// limits (3001) and class-course limits (3003). What their list dialogs
// and editors differ in; one list class and one editor class read it.
#include <QString>

struct TTickPickerSpec;

struct TLimitKind {
    int Code; // limit_type
    const char *ObjectWord;
    const char *ListClass;
    const char *ListCaption;
    const char *FirstColumnCaption;
    const char *ListLayoutKey;
    const char *EditorClass;
    const char *EditorCaption;
    const char *ChosenPageName;
    const char *ChosenPageCaption;
    const char *TreePageCaption;
    const char *SearchLabel;
    const char *SearchHint;
    // The class-course editor ticks by course names ("勾选").
    bool TickByNames;
    const char *Refusal; // nothing ticked
    // The tree, the chosen list's fields and columns, the editor's layout key.
    const TTickPickerSpec &Tree;
};

const TLimitKind &TeacherLimitKind();
const TLimitKind &ClassHoursLimitKind();

// The words the editor and the list show for the stored day parts
// ("anyperiod" -> "无限制", "morning" -> "上午", "afternoon" -> "下午",
// "evening" -> "晚上"); other texts as they are.
QString DayPartWord(const QString &stored);
// A stored list of names as a list cell shows it: the prefix the names
// share is written once ("星期一,星期三,星期五" -> "星期一、三、五"); a
// single name or names without a shared prefix as they are.
QString ShortNameList(const QString &stored);
