#pragma once
// Public courses (course.course with is_public_course 1): the list
// "公共课程", its editor "公共课程信息", display order, workbook import and
// export. A class's forbidden-slot view fixes them into slots; a course
// still fixed in a slot cannot be deleted.
#include "schooldata/lists/SchoolDataInfo.h"
#include "schooldata/lists/SchoolDataList.h"

struct TSchoolListSpec;

const TSchoolListSpec &PublicCourseListSpec();

class Tfrmpubliccourseinfo : public TfrmSchoolDataInfo
{
    Q_OBJECT
public:
    explicit Tfrmpubliccourseinfo(QWidget *parent = nullptr);
    QLineEdit *edtcompletename = nullptr;
    QLineEdit *edtshortname = nullptr;

protected:
    void AddInputs(QFormLayout *form) override;
    QString EmptyNameText() const override;
    QString DuplicateText() const override;
    // Only another public course of the name is a duplicate.
    QString DuplicateCondition() const override;
    void WriteValues(TRemoteApi &api, const QString &name, bool isNew) override;
    void FillInputs() override;
    // The largest display order of the public courses plus 1.
    int NextSequence() override;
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
