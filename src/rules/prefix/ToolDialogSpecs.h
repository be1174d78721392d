#pragma once
// The trees, chosen fields and columns of the pre-scheduling tool dialogs:
// the class and teacher pickers' own, under each dialog's layout key.
struct TTickPickerSpec;

// Classes (department > grade > class) listed under "已选班级".
const TTickPickerSpec &ClassToolSpec(const char *layoutKey);
// Teachers (group > teacher) listed under pageCaption.
const TTickPickerSpec &TeacherToolSpec(const char *layoutKey, const char *pageName, const char *pageCaption);
// Class courses (department > grade > class > course) with the lesson's
// class, course and teacher.
const TTickPickerSpec &ClassHoursToolSpec();
