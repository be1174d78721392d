/*
 * Routes the new, edit and copy commands to one editor opener, told apart by mode 0, 1 and 2, and
 * hands delete and export to their own routines.
 */
#pragma once
// "模型列表": the models of the catalogue with their editor, delete and export.
#include "reports/meta/MetaSearchBar.h"
#include "shell/baseforms/frmbaseview.h"

class TfrmIrModel : public Tfrmbaseview
{
    Q_OBJECT
public:
    explicit TfrmIrModel(QWidget *parent = nullptr);

    TMetaSearchBar Search;

protected:
    void InitView() override;
    void BuildQuery() override;
    void DoNew() override { OpenEditor(0); }
    void DoEdit() override { OpenEditor(1); }
    void DoCopy() override { OpenEditor(2); }
    void DoDelete() override { DeleteChecked(); }
    void DoExport() override { ExportModels(); }

private:
    void OpenEditor(int mode);
    void ExportModels();
};
