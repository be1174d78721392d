#pragma once
// The list of cross-class consecutive rules "跨班连课设置": search, moving
// rows and saving the display order, the editor, delete with the lines,
// workbook export and import, and the school-data lists of its tool bar.
#include "schooldata/lists/SchoolDataList.h"

#include <memory>

struct TSchoolListSpec;
class TImportExport;

const TSchoolListSpec &CrossClassConsecutiveListSpec();

// The export ("跨班课程") or import ("跨班连堂课") descriptor of the list.
std::unique_ptr<TImportExport> MakeCrossClassExchange(bool exportMode, QWidget *parent);

class Tfrmselcoursecrossclassconsecutive : public TfrmSchoolDataList
{
    Q_OBJECT
public:
    explicit Tfrmselcoursecrossclassconsecutive(QWidget *parent = nullptr);

    void ImportTable(TQMemTable &rows) override;
    std::unique_ptr<TImportExport> MakeExchange(bool exportMode) const override;

protected:
    void InitView() override;
    void RegisterViewActions() override;
    TfrmBaseInfoV *CreateEditor() override;
    void DoDelete() override;
    TImportOutcome WriteImport(TQMemTable &rows) override;

private:
    void AddColumns();
};
