#pragma once
// "模型字段": the catalogue fields one page at a time, grouped by the model
// chosen in the tree on the left; from there models are added, edited and
// deleted, a model's SQL is shown in the SQL tool and the model views are
// rebuilt.
#include "reports/meta/MetaSearchBar.h"
#include "shell/baseforms/frmbasepview.h"

#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeView;
class TGridComboBox;
class TMemTreeModel;

class TfrmModelFields : public Tfrmbasepview
{
    Q_OBJECT
public:
    explicit TfrmModelFields(QWidget *parent = nullptr);
    ~TfrmModelFields() override;

    TMetaSearchBar Search;
    QWidget *pnlleft = nullptr;
    TGridComboBox *cbbModel = nullptr;
    QTreeView *DBTree = nullptr;
    TMemTreeModel *TreeModel = nullptr;
    std::unique_ptr<TQMemTable> dsModel;
    QPushButton *btnnewmodel = nullptr, *btneditmodel = nullptr, *btndelmodel = nullptr, *btnSQL = nullptr,
                *btnInitTable = nullptr, *btnUpdate = nullptr;
    QTabWidget *pcBottom = nullptr;
    QPlainTextEdit *mmoDomain = nullptr;
    bool TreeHandling = true;

    void LoadModelTree();
    // The id of the model the tree is on; 0 for none.
    int CurrentModelId() const;
    void btnnewmodelClick() { OpenModelEditor(0); }
    void btneditmodelClick() { OpenModelEditor(1); }
    void btndelmodelClick();
    void btnSQLClick();
    void btnInitTableClick();
    void btnUpdateClick() { LoadModelTree(); }
    void cbbModelResultClick();

protected:
    void InitView() override;
    void BuildQuery() override;
    void RowChanged() override;
    void GridDblClick() override { OpenFieldEditor(1); }
    void DoNew() override { OpenFieldEditor(0); }
    void DoEdit() override { OpenFieldEditor(1); }
    void DoCopy() override { OpenFieldEditor(2); }
    void DoDelete() override { DeleteChecked(); }

private:
    void OpenModelEditor(int mode);
    void OpenFieldEditor(int mode);
    void TreeRowChanged();
};
