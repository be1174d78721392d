/*
 * Shows the departments in a grid and routes new, edit and copy to the department editor. InitView
 * sets up buttons, columns and popup items, and BuildQuery supplies the query text for each load.
 * OpenEditor fills the editor's context from the current row, runs it modally and, if something
 * was stored, reloads the list and moves to that record. When the list serves as a picker,
 * SelectCurrent hands the row's values back through DataApi.
 */
#pragma once
// A department list (school.department) on the list dialog base, opening
// the department editor the way the school-data lists do.
#include "DeptEditor.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "shell/baseforms/frmbasesview.h"
#include "shell/datagrid/BaseDBGridEh.h"

class TfrmDeptList : public Tfrmbasesview
{
public:
    explicit TfrmDeptList(QWidget *parent = nullptr) : Tfrmbasesview(parent) {}

    int Queries = 0;
    int Selections = 0;

protected:
    void InitView() override
    {
        Tfrmbasesview::InitView();
        setWindowTitle(QStringLiteral("学部/院系/专业"));
        AddToolButton(QStringLiteral("刷新"), QStringLiteral("asrefresh"), true, QStringLiteral("刷新"), 1);
        AddToolButton(QStringLiteral("新建"), QStringLiteral("asnew"), false, QStringLiteral("新建"), 2);
        AddToolButton(QStringLiteral("编辑"), QStringLiteral("asedit"), false, QStringLiteral("编辑"), 3);
        AddToolButton(QStringLiteral("复制新增"), QStringLiteral("ascopy"), false, QStringLiteral("复制新增"),
                      4);
        AddToolButton(QStringLiteral("删除"), QStringLiteral("asdelete"), true, QStringLiteral("删除"), 5);
        AddToolButton(QStringLiteral("关闭"), QStringLiteral("asclosewin"), false, QStringLiteral("关闭"), 6);
        TBaseDBGridEh &g = *MainGridHelper;
        g.ModuleNo = QStringLiteral("asschooldept");
        g.AddColumn(QStringLiteral("name"), QStringLiteral("名称"), 160, 1);
        g.AddColumn(QStringLiteral("short_name"), QStringLiteral("简称"), 100, 1);
        g.AddColumnEx(QStringLiteral("sequence"), QStringLiteral("顺序"), 60, 1, 0, 0);
        g.AddPopupItem(QStringLiteral("新建"), QStringLiteral("asnew"));
        g.AddPopupItem(QStringLiteral("编辑"), QStringLiteral("asedit"));
        g.AddPopupItem(QStringLiteral("删除"), QStringLiteral("asdelete"));
        g.SetDataSet(MainData.get());
        g.LoadLayout(24);
    }
    void BuildQuery() override
    {
        Tfrmbasesview::BuildQuery();
        ++Queries;
        ModelName = QStringLiteral("school.department");
        // The ordering travels inside the where text, so a condition has to stand before it; 1=1
        // keeps every row.
        QueryWhere = QStringLiteral(" 1=1 order by sequence,id");
        // The constant 0 gives each loaded row its own checked field, unticked at first.
        QueryFields = QStringLiteral("id,name,short_name,sequence,0 as checked");
    }
    void DoNew() override { OpenEditor(0); }
    void DoEdit() override { OpenEditor(1); }
    void DoCopy() override { OpenEditor(2); }
    void DoDelete() override { DeleteChecked(); }
    void SelectCurrent() override
    {
        // With an empty list there is no row to read, so the dialog stays open and no result is
        // set.
        if (!HasRecords(MainData.get()))
            return;
        ++Selections;
        DataApi->SetResultString(QStringLiteral("name"),
                                 MainData->FieldByName(QStringLiteral("name"))->AsString());
        DataApi->SetResultString(QStringLiteral("short_name"),
                                 MainData->FieldByName(QStringLiteral("short_name"))->AsString());
        // Accept last, after the result values are in place for the caller.
        AcceptCurrent();
    }

private:
    // mode 0 new, 1 edit, 2 copy; the calling protocol of the edit dialogs.
    void OpenEditor(int mode)
    {
        // Edit and copy need a current row to start from; a new record can be opened on an empty
        // list.
        if (mode != 0 && !HasRecords(MainData.get()))
            return;
        std::unique_ptr<TfrmDeptEdit> dlg(CreateForm<TfrmDeptEdit>(this));
        if (mode != 0) {
            // The argument tells copy from edit: mode 1 passes false, mode 2 passes true. The
            // context has to be complete before exec, because the editor's LoadRecord reads it
            // when the dialog opens.
            dlg->EditContext->SetEditMode(mode == 2);
            dlg->EditContext->CurrentId = int(CurrentId());
            dlg->EditContext->LoadValuesFromDataset(MainData.get(), false);
        }
        const int result = dlg->exec();
        // Save-and-continue followed by the close button ends as Rejected although records were
        // added; Saved catches that case.
        if (result == QDialog::Accepted || dlg->Saved) {
            Refresh();
            // Reload before locating, since a new record is not in the rows loaded earlier.
            LocateId(dlg->EditContext->CurrentId);
        }
    }
};
