#pragma once
// The school-data list: one class for every list of the school's base data,
// driven by its TSchoolListSpec. Search bar, tool bar, columns, moving rows
// and saving the display order, delete with the data layer's reference
// check, export and import, and the picker mode. Lists with a category tree
// put a TSchoolTreePanel on the left and filter by its current node.
#include "shell/baseforms/frmbasesview.h"

#include <memory>

class QLineEdit;
class QPushButton;
class TImportExport;
class TSchoolTreePanel;
class TfrmBaseInfoV;
class TfrmSchoolDataInfo;
struct TImportOutcome;
struct TSchoolListSpec;

class TfrmSchoolDataList : public Tfrmbasesview
{
    Q_OBJECT
public:
    explicit TfrmSchoolDataList(const TSchoolListSpec &spec, QWidget *parent = nullptr);
    ~TfrmSchoolDataList() override;

    QLineEdit *edttext = nullptr;
    QPushButton *btnquery = nullptr;
    QPushButton *btnMoveUp = nullptr;
    QPushButton *btnMoveDown = nullptr;
    QPushButton *btnsavesequence = nullptr;
    TSchoolTreePanel *CategoryPanel = nullptr;

    const TSchoolListSpec &Spec() const { return m_spec; }

    // The list's export or import descriptor (import: "不指定" first).
    virtual std::unique_ptr<TImportExport> MakeExchange(bool exportMode) const;
    // Writes rows an import dialog delivered, tells the outcome, refreshes.
    virtual void ImportTable(TQMemTable &rows);

    void SaveSequence();
    void MoveCurrent(bool down);
    // Tree and list again; the list alone when there is no tree.
    void ReloadTreeAndList();
    // The tree again, no node change reported.
    void ReloadTree();

    // The category panel's buttons; lists with a panel answer them.
    virtual void NewCategory() {}
    virtual void EditCategory() {}
    virtual void DeleteCategory() {}
    // Writes the rows of the panel's import dialog.
    virtual void ImportCategoryTable(TQMemTable &rows) {}

protected:
    // Puts the category panel left of the grid, its buttons wired to the
    // category members; tree and list then load at the first show.
    TSchoolTreePanel *AddCategoryPanel(const QString &caption);
    virtual void LoadCategoryTree() {}
    // The panel's import or export descriptor (import: "不指定" first).
    virtual std::unique_ptr<TImportExport> MakeCategoryExchange(bool exportMode);
    // The panel's export: the tree's categories by name, other columns empty.
    virtual void ExportCategories();
    // Opens a category editor, new (id 0) or on the stored record of that
    // id; answers the id saved last, 0 when nothing was saved.
    int OpenCategoryEditor(TfrmSchoolDataInfo *editor, int id, const QString &fields);

    // A flat category tree: "全部" (id 0) over the records of model, read
    // with that condition and order.
    void LoadFlatCategoryTree(const QString &model, const QString &where);
    // New or edit of a flat tree's category; the tree again on that node.
    void NewFlatCategory(std::unique_ptr<TfrmSchoolDataInfo> editor);
    void EditFlatCategory(std::unique_ptr<TfrmSchoolDataInfo> editor, const QString &fields);
    void DeleteFlatCategory(const QString &model);
    void showEvent(QShowEvent *e) override;
    // 99 rebuilds the list (and tree); 98, data changed elsewhere, marks
    // it stale: rebuilt now when shown, else when next shown.
    void WMViewCommand(int code, int param) override;

    void InitView() override;
    // Extra named actions of the list.
    virtual void RegisterViewActions() {}
    // Fixed conditions of the list (" and ..."), before the name condition.
    virtual QString CategoryCondition() const { return QString(); }
    // The member's editor, not yet shown; nullptr: none.
    virtual TfrmBaseInfoV *CreateEditor() { return nullptr; }
    // Deletes the checked records (else the current one) with their lines
    // in lineModel (order_id), after asking.
    void DeleteCheckedWithLines(const QString &lineModel);
    virtual TImportOutcome WriteImport(TQMemTable &rows);
    virtual void BatchAdd() {}

    void BuildQuery() override;
    // The name columns fit their longest listed name.
    void AfterBind() override;
    void DoNew() override { OpenEditor(0); }
    void DoEdit() override { OpenEditor(1); }
    void DoCopy() override { OpenEditor(2); }
    void DoDelete() override;
    void DoExport() override;
    void DoImport() override;
    void SpareHook1() override { Tfrmbasesview::SpareHook1(); }
    void SpareHook2() override { Tfrmbasesview::SpareHook2(); }

public:
    void SelectCurrent() override;
    // Tells an import's outcome: its error, or "导入成功！" and the skipped rows.
    static bool ReportImport(const TImportOutcome &outcome);

private:
    void OpenEditor(int mode);
    void BuildSearchBar();
    const TSchoolListSpec &m_spec;
    bool m_shownOnce = false;
    bool m_stale = false;
};
