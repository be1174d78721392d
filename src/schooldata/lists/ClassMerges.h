#pragma once
// Merged classes (course.class.merge): the list "合班走班课设置" with its
// lookup buttons, the delete of merged classes with their lines, and the
// workbook import of member texts.
#include "schooldata/lists/SchoolDataList.h"

struct TSchoolListSpec;

const TSchoolListSpec &ClassMergeListSpec();

class Tfrmselcourseclassmerge : public TfrmSchoolDataList
{
    Q_OBJECT
public:
    explicit Tfrmselcourseclassmerge(QWidget *parent = nullptr);

    void ImportTable(TQMemTable &rows) override;

protected:
    void InitView() override;
    void RegisterViewActions() override;
    TfrmBaseInfoV *CreateEditor() override;
    void DoDelete() override;
    TImportOutcome WriteImport(TQMemTable &rows) override;

private:
    void AddColumns();
};
