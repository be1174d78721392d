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
    void DoNew() override { OpenMergeEditor(0); }
    void DoEdit() override { OpenMergeEditor(1); }
    void DoCopy() override { OpenMergeEditor(2); }
    void DoDelete() override;
    TImportOutcome WriteImport(TQMemTable &rows) override;

private:
    // 0 new, 1 edit, 2 copy of the current row.
    void OpenMergeEditor(int mode);
    void AddColumns();
};
