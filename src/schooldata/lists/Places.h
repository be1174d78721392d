#pragma once
// Places (course.place): the list "教室场地名称" and its editor with the
// class capacity. Places have no batch add.
#include "schooldata/lists/SchoolDataInfo.h"
#include "schooldata/lists/SchoolDataList.h"

struct TSchoolListSpec;

const TSchoolListSpec &PlaceListSpec();

class Tfrmcourseplaceinfo : public TfrmSchoolDataInfo
{
    Q_OBJECT
public:
    explicit Tfrmcourseplaceinfo(QWidget *parent = nullptr);
    QSpinBox *edtclassmaxcount = nullptr;

protected:
    void AddInputs(QFormLayout *form) override;
    QString EmptyNameText() const override;
    QString DuplicateText() const override;
    void WriteValues(TRemoteApi &api, const QString &name, bool isNew) override;
    void FillInputs() override;
    // Places propose no display order: a new place and a copy start at 0.
    int NextSequence() override { return 0; }
    void StartValues() override;
};

class Tfrmselcourseplace : public TfrmSchoolDataList
{
    Q_OBJECT
public:
    explicit Tfrmselcourseplace(QWidget *parent = nullptr);

protected:
    void InitView() override;
    TfrmSchoolDataInfo *CreateEditor() override { return new Tfrmcourseplaceinfo(this); }
    TImportOutcome WriteImport(TQMemTable &rows) override;
};
