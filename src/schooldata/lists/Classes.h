/*
 * Declares a class editor and the class list that creates it. The editor holds the picked grade
 * and teacher as ids beside their choosers, while the list narrows its rows by the selected tree
 * node. The category overrides of the list act on the grades in that tree, not on classes.
 */
#pragma once
// Classes (school.class): the list "全校班级" with its department > grade
// panel, and the class editor with its grade and class-teacher choosers.
#include "schooldata/lists/SchoolDataInfo.h"
#include "schooldata/lists/SchoolDataList.h"

#include <memory>

#include "core/db/UniConnection.h"

class TGridComboBox;

class Tfrmschoolclassinfo : public TfrmSchoolDataInfo
{
    Q_OBJECT
public:
    explicit Tfrmschoolclassinfo(QWidget *parent = nullptr);
    // Defined in the source file, where TQMemTable is complete, as the unique_ptr members need for
    // deleting their tables.
    ~Tfrmschoolclassinfo() override;

    QLineEdit *edtcompletename = nullptr;
    QLineEdit *edtclassroomname = nullptr;
    TGridComboBox *cbbgrade = nullptr;
    TGridComboBox *cbbclassteacher = nullptr;
    std::unique_ptr<TQMemTable> dsgrade, dsclassteacher;
    // Stays 0 until a record is loaded or a grade is picked; WriteValues stores it as grade_id.
    int GradeId = 0;
    int ClassTeacherId = 0;

    // The flag is passed on to the lookup loader; AddInputs gives true for the initial fill.
    void LoadGrades(bool first = false);
    void LoadClassTeachers(bool first = false);

protected:
    void AddInputs(QFormLayout *form) override;
    QString EmptyNameText() const override;
    QString DuplicateText() const override;
    void WriteValues(TRemoteApi &api, const QString &name, bool isNew) override;
    void FillInputs() override;
    void StartValues() override;
    void SetResults(const QString &name) override;
};

class Tfrmselschoolclass : public TfrmSchoolDataList
{
    Q_OBJECT
public:
    explicit Tfrmselschoolclass(QWidget *parent = nullptr);

    void NewCategory() override;
    void EditCategory() override;
    void DeleteCategory() override;
    // The panel's grade import (name, dept_name, sequence).
    void ImportCategoryTable(TQMemTable &rows) override;

protected:
    void RegisterViewActions() override;
    void LoadCategoryTree() override;
    QString CategoryCondition() const override;
    TfrmSchoolDataInfo *CreateEditor() override { return new Tfrmschoolclassinfo(this); }
    TImportOutcome WriteImport(TQMemTable &rows) override;
    std::unique_ptr<TImportExport> MakeCategoryExchange(bool exportMode) override;
    void ExportCategories() override;
};
