#pragma once
// What one school-data list declares: its model, captions, columns, query
// fields, order, tool bar extras, exchange fields and the values a picker
// hands back. One list class reads it; each list is a table, not code.
#include <vector>

struct TListColumn {
    const char *Field;
    const char *Caption;
    int Width;
};

struct TListButton {
    const char *Caption;
    const char *Action;
    int Image;
    bool SeparatorAfter;
};

struct TExchangeField {
    const char *Caption;
    const char *Field;
    bool Integer;
    bool Required;
};

struct TSchoolListSpec {
    const char *Caption; // window title
    const char *Model;
    const char *LayoutKey;
    const char *OrderQuestion; // asked before the display order is saved
    std::vector<TListColumn> Columns;
    const char *Fields;  // query field list without the tick column
    const char *OrderBy; // appended to the where text as it stands
    bool BatchAdd = false;
    bool CleanUpBeforeDelete = false;
    std::vector<TListButton> ExtraButtons; // before "刷新"
    const char *ExportTitle;
    const char *ImportTitle;
    std::vector<TExchangeField> Exchange;
    std::vector<const char *> TextResults;
    std::vector<const char *> IntResults;
};

const TSchoolListSpec &DepartmentListSpec();
const TSchoolListSpec &GradeListSpec();
const TSchoolListSpec &ClassListSpec();
