#pragma once
// Regular courses (course.course with is_public_course 0): the list
// "全校课程", its editor and its batch-add dialog. Public courses are kept
// elsewhere; nothing here shows, matches or writes them.
#include "schooldata/lists/CourseNamesInfo.h"
#include "schooldata/lists/SchoolBatchAdd.h"
#include "schooldata/lists/SchoolDataList.h"

struct TSchoolListSpec;

const TSchoolListSpec &CourseListSpec();

class Tfrmcourseinfo : public TfrmCourseNamesInfo
{
    Q_OBJECT
public:
    explicit Tfrmcourseinfo(QWidget *parent = nullptr);

protected:
    void WriteValues(TRemoteApi &api, const QString &name, bool isNew) override;
    // The short name stays for the next course.
    void StartValues() override;
};

class Tfrmbatchaddcourseinfo : public TfrmSchoolBatchAdd
{
    Q_OBJECT
public:
    explicit Tfrmbatchaddcourseinfo(QWidget *parent = nullptr);
};

class Tfrmselcourse : public TfrmSchoolDataList
{
    Q_OBJECT
public:
    explicit Tfrmselcourse(QWidget *parent = nullptr);

protected:
    void InitView() override;
    QString CategoryCondition() const override;
    TfrmSchoolDataInfo *CreateEditor() override { return new Tfrmcourseinfo(this); }
    TImportOutcome WriteImport(TQMemTable &rows) override;
    void BatchAdd() override;
};
