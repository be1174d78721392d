#pragma once
// Teachers (course.teacher): the list "全校教师名单" with its teacher-group
// tree, the grade and class-teacher filters, and the teacher editor with its
// group chooser.
#include "schooldata/lists/SchoolDataInfo.h"
#include "schooldata/lists/SchoolDataList.h"

#include <memory>

class QLabel;
class QRadioButton;
class TCheckComBo;
class TGridComboBox;

class Tfrmcourseteacherinfo : public TfrmSchoolDataInfo
{
    Q_OBJECT
public:
    explicit Tfrmcourseteacherinfo(QWidget *parent = nullptr);
    ~Tfrmcourseteacherinfo() override;

    TGridComboBox *cbbgroup = nullptr;
    std::unique_ptr<TQMemTable> dsgroup;
    int GroupId = 0; // the chosen group, 0 for none

    void LoadGroups(bool first = false);

protected:
    void AddInputs(QFormLayout *form) override;
    QString EmptyNameText() const override;
    QString DuplicateText() const override;
    void WriteValues(TRemoteApi &api, const QString &name, bool isNew) override;
    void FillInputs() override;
    void StartValues() override;
};

class Tfrmselcourseteacher : public TfrmSchoolDataList
{
    Q_OBJECT
public:
    explicit Tfrmselcourseteacher(QWidget *parent = nullptr);
    ~Tfrmselcourseteacher() override;

    TCheckComBo *cbbGrade = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *rbAll = nullptr, *rbNoClassTeacher = nullptr, *rbClassTeacher = nullptr;
    std::unique_ptr<TQMemTable> dsGrade;

    // The grades as the grade filter's items, after its "全部".
    void LoadGradeFilter();
    void NewCategory() override;
    void EditCategory() override;
    void DeleteCategory() override;
    // The tree's group import (name).
    void ImportCategoryTable(TQMemTable &rows) override;
    // The group list, modal; tree and list again after it.
    void ShowGroups();

protected:
    void InitView() override;
    void RegisterViewActions() override;
    void LoadCategoryTree() override;
    QString CategoryCondition() const override;
    TfrmSchoolDataInfo *CreateEditor() override { return new Tfrmcourseteacherinfo(this); }
    TImportOutcome WriteImport(TQMemTable &rows) override;
    std::unique_ptr<TImportExport> MakeCategoryExchange(bool exportMode) override;
};

const TSchoolListSpec &TeacherListSpec();
