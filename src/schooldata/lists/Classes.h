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
    ~Tfrmschoolclassinfo() override;

    QLineEdit *edtcompletename = nullptr;
    QLineEdit *edtclassroomname = nullptr;
    TGridComboBox *cbbgrade = nullptr;
    TGridComboBox *cbbclassteacher = nullptr;
    std::unique_ptr<TQMemTable> dsgrade, dsclassteacher;
    int GradeId = 0;
    int ClassTeacherId = 0;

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

private:
    // Wires a chooser: cleared text drops the id, a taken row or a picked
    // record sets it.
    void wireChooser(TGridComboBox *box, TQMemTable *list, int *id, void (Tfrmschoolclassinfo::*load)(bool),
                     bool (*pick)(TSqlParams &));
};

class Tfrmselschoolclass : public TfrmSchoolDataList
{
    Q_OBJECT
public:
    explicit Tfrmselschoolclass(QWidget *parent = nullptr);

    void NewCategory();
    void EditCategory();
    void DeleteCategory();
    // The panel's grade import (name, dept_name, sequence).
    void ImportGradeTable(TQMemTable &rows);

protected:
    void RegisterViewActions() override;
    void LoadCategoryTree() override;
    QString CategoryCondition() const override;
    TfrmSchoolDataInfo *CreateEditor() override { return new Tfrmschoolclassinfo(this); }
    TImportOutcome WriteImport(TQMemTable &rows) override;

public:
    void ImportTable(TQMemTable &rows) override;

private:
    std::unique_ptr<TImportExport> makeGradeExchange(bool exportMode);
    void exportGrades();
};
