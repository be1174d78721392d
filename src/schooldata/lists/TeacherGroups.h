#pragma once
// Teacher groups (course.teacher.group): the list "选择教研组" (opened
// modally or as the group picker) and the group editor, which the teacher
// list's group tree opens as well.
#include "schooldata/lists/SchoolDataInfo.h"
#include "schooldata/lists/SchoolDataList.h"

#include <memory>

class TImportExport;

class Tfrmcourseteachergroupinfo : public TfrmSchoolDataInfo
{
    Q_OBJECT
public:
    explicit Tfrmcourseteachergroupinfo(QWidget *parent = nullptr);

protected:
    QString EmptyNameText() const override;
    QString DuplicateText() const override;
    void WriteValues(TRemoteApi &api, const QString &name, bool isNew) override;
};

class Tfrmselcourseteachergroup : public TfrmSchoolDataList
{
    Q_OBJECT
public:
    explicit Tfrmselcourseteachergroup(QWidget *parent = nullptr);

protected:
    void InitView() override;
    TfrmSchoolDataInfo *CreateEditor() override { return new Tfrmcourseteachergroupinfo(this); }
    TImportOutcome WriteImport(TQMemTable &rows) override;
};

const TSchoolListSpec &TeacherGroupListSpec();
