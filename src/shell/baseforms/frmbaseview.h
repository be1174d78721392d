#pragma once
// Base of the metadata list pages (models, report fields): one model's rows
// in a grid, re-queried on request, and the batched delete of the ticked
// rows together with the rows of the dependent models a view declares in
// Relations, in one transaction. Copy, edit, delete and export wait for a
// listed row.
#include "shell/baseforms/GridFormBase.h"

class Tfrmbaseview : public TGridFormBase
{
    Q_OBJECT
public:
    explicit Tfrmbaseview(QWidget *parent = nullptr);
    ~Tfrmbaseview() override;

    // One row per dependent model: filtersql (a where template in terms of
    // the parent's id; empty: the batch texts), modelname, relatid (the
    // child's column holding the parent's id).
    std::unique_ptr<TQMemTable> Relations;
    void AddRelation(const QString &modelName, const QString &relatId, const QString &filterSql = QString());

    QString ModelName;
    QString QueryWhere;
    QString QueryFields;

    void Refresh();
    bool DeleteChecked();
    bool CopyCheckedRows(TQMemTable *target, const QString &fieldName = QString(),
                         const QString &value = QString());

protected:
    virtual void InitView() {}
    virtual void DoNew() {}
    virtual void DoEdit() {}
    virtual void DoDelete() {}
    virtual void DoCopy() {}
    virtual void DoExport() {}
    virtual void DoImport() {}
    virtual void DoPrint() {}
    virtual void DoSelectPrint() {}
    virtual void SpareHook() {}
    virtual void BuildQuery() {}
    virtual void SelectionChanged() {}

    void FormCreate() override;
    void WMViewCommand(int code, int param) override;
    void OnGridDoubleClick() override { DoEdit(); }
    void OnGridSelectionChanged() override { SelectionChanged(); }

private:
    void RegisterActions();
};
