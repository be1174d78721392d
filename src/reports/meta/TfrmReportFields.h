#pragma once
// "报表字段": the report forms as a tree on the left (new, edit, delete with
// their fields, sheet import and export) and the fields of the chosen form
// (all forms under "全部") in the list, with their editor, import and export.
#include "reports/meta/MetaSearchBar.h"
#include "shell/baseforms/frmbaseview.h"

class TSchoolTreePanel;

class TfrmReportFields : public Tfrmbaseview
{
    Q_OBJECT
public:
    explicit TfrmReportFields(QWidget *parent = nullptr);
    ~TfrmReportFields() override;

    TSchoolTreePanel *pnllft = nullptr;
    TMetaSearchBar Search;
    bool Loaded = false;

    // The forms again, under the root "全部"; a failed query changes nothing.
    void LoadFormTree();
    // The id of the chosen form; 0 for the root or none.
    int SelectedFormId() const;

    void btnnewcategoryClick();
    void btneditcategoryClick();
    void btndelcategoryClick();
    void btnimportcategoryClick();
    void btnexportcategoryClick();

protected:
    void InitView() override;
    void BuildQuery() override;
    void DoNew() override;
    void DoEdit() override { OpenFieldEditor(1); }
    void DoCopy() override { OpenFieldEditor(2); }
    void DoDelete() override { DeleteChecked(); }
    void DoImport() override;
    void DoExport() override;

private:
    void OpenFieldEditor(int mode);
    void OpenFormEditor(bool edit);
};
