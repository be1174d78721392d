/*
 * Declares an editor that files a grade under a department and a list that narrows its grades to
 * the department picked in a panel. The list opens this editor for its own rows, while the panel's
 * rows are departments and have an editor of their own.
 */
#pragma once
// Grades (school.grade): the list "全校年级" with its department panel, and
// the grade editor with its department chooser.
#include "schooldata/lists/SchoolDataInfo.h"
#include "schooldata/lists/SchoolDataList.h"

#include <memory>

class TGridComboBox;

class Tfrmschoolgradeinfo : public TfrmSchoolDataInfo
{
    Q_OBJECT
public:
    explicit Tfrmschoolgradeinfo(QWidget *parent = nullptr);
    ~Tfrmschoolgradeinfo() override;

    QLineEdit *edtshortname = nullptr;
    TGridComboBox *cbbdept = nullptr;
    // The rows behind cbbdept. The editor owns them; the chooser is given a plain pointer.
    std::unique_ptr<TQMemTable> dsdept;
    // The department id written on save. 0 means no department, and the list finds such grades
    // under the panel row with id 1.
    int DeptId = 0;

    void LoadDepartments(bool first = false);

protected:
    void AddInputs(QFormLayout *form) override;
    QString EmptyNameText() const override;
    QString DuplicateText() const override;
    void WriteValues(TRemoteApi &api, const QString &name, bool isNew) override;
    void FillInputs() override;
    void StartValues() override;
};

class Tfrmselschoolgrade : public TfrmSchoolDataList
{
    Q_OBJECT
public:
    explicit Tfrmselschoolgrade(QWidget *parent = nullptr);

    void NewCategory() override;
    void EditCategory() override;
    void DeleteCategory() override;
    void ImportCategoryTable(TQMemTable &rows) override;

protected:
    void RegisterViewActions() override;
    void LoadCategoryTree() override;
    QString CategoryCondition() const override;
    TfrmSchoolDataInfo *CreateEditor() override { return new Tfrmschoolgradeinfo(this); }
    TImportOutcome WriteImport(TQMemTable &rows) override;
    std::unique_ptr<TImportExport> MakeCategoryExchange(bool exportMode) override;
};
