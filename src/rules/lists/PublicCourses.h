#pragma once
// Public courses (course.course with is_public_course 1): the list
// "公共课程", its editor "公共课程信息", display order, workbook import and
// export. A class's forbidden-slot view fixes them into slots; a course
// still fixed in a slot cannot be deleted.
#include "schooldata/lists/CourseNamesInfo.h"
#include "schooldata/lists/SchoolDataList.h"

struct TSchoolListSpec;

const TSchoolListSpec &PublicCourseListSpec();

class Tfrmpubliccourseinfo : public TfrmCourseNamesInfo
{
    Q_OBJECT
public:
    explicit Tfrmpubliccourseinfo(QWidget *parent = nullptr);

protected:
    void WriteValues(TRemoteApi &api, const QString &name, bool isNew) override;
    // A new course starts with empty names.
    void StartValues() override;
};

class Tfrmselpubliccourse : public TfrmSchoolDataList
{
    Q_OBJECT
public:
    explicit Tfrmselpubliccourse(QWidget *parent = nullptr);

protected:
    void InitView() override;
    QString CategoryCondition() const override;
    TfrmSchoolDataInfo *CreateEditor() override { return new Tfrmpubliccourseinfo(this); }
    TImportOutcome WriteImport(TQMemTable &rows) override;
    // Refuses courses still fixed in a slot, then the list's delete.
    void DoDelete() override;
};
