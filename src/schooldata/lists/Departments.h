#pragma once
// Departments (school.department): the list "学部/院系/专业", its editor and
// its batch-add dialog.
#include "schooldata/lists/SchoolBatchAdd.h"
#include "schooldata/lists/SchoolDataInfo.h"
#include "schooldata/lists/SchoolDataList.h"

#include <memory>

class TImportExport;

class Tfrmschooldeptinfo : public TfrmSchoolDataInfo
{
    Q_OBJECT
public:
    explicit Tfrmschooldeptinfo(QWidget *parent = nullptr);
    QLineEdit *edtshortname = nullptr;

protected:
    void AddInputs(QFormLayout *form) override;
    QString EmptyNameText() const override;
    QString DuplicateText() const override;
    void WriteValues(TRemoteApi &api, const QString &name, bool isNew) override;
    void FillInputs() override;
    void SetResults(const QString &name) override;
};

// The department exchange of the lists that show departments beside their
// own rows: title "学部院系专业", the given settings key.
std::unique_ptr<TImportExport> MakeDepartmentExchange(bool exportMode, const QString &formatType,
                                                      QWidget *parent);

class Tfrmbatchadddeptinfo : public TfrmSchoolBatchAdd
{
    Q_OBJECT
public:
    explicit Tfrmbatchadddeptinfo(QWidget *parent = nullptr);
};

class Tfrmselschooldept : public TfrmSchoolDataList
{
    Q_OBJECT
public:
    explicit Tfrmselschooldept(QWidget *parent = nullptr);

protected:
    void InitView() override;
    TfrmSchoolDataInfo *CreateEditor() override { return new Tfrmschooldeptinfo(this); }
    TImportOutcome WriteImport(TQMemTable &rows) override;
    void BatchAdd() override;
};
