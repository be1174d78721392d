#pragma once
// The report manager "报表管理器": the template categories as a tree on the
// left (new, edit, delete, clear their printer names) and the templates of
// the chosen category on the right ("全部": every template) with new, copy,
// edit, delete, design, replace, export and clearing their printer names.
#include "shell/baseforms/frmbasetview.h"

#include <QString>

#include <functional>
#include <memory>

class QPushButton;
class QTreeView;
class TDataGrid;
class TMemTreeModel;
class TQMemTable;
class TSizePanel;
class Tfrmprinttemplatecateg;
class Tfrmprinttempletinfo;

class Tfrmprinttemplate : public Tfrmbasetview
{
    Q_OBJECT
public:
    explicit Tfrmprinttemplate(QWidget *parent = nullptr);
    ~Tfrmprinttemplate() override;

    TSizePanel *SplitLft = nullptr;
    QWidget *pnllft = nullptr;
    QTreeView *DBTree = nullptr;
    TMemTreeModel *TreeModel = nullptr;
    QPushButton *btnnewcategory = nullptr;
    QPushButton *btneditcategory = nullptr;
    QPushButton *btndelcategory = nullptr;
    QPushButton *btnclearprintername = nullptr;
    TDataGrid *dbgrdhMain = nullptr;
    std::unique_ptr<TQMemTable> dscategory;
    std::unique_ptr<TQMemTable> dsMain;

    // The tree again, then the node of that id (the root when missing).
    void LoadCategories(int selectId = 0);
    // The templates of the chosen node.
    void LoadTemplates();
    // The chosen node: makes it current in the tree.
    void SelectCategory(int id);
    int CurrentCategoryId() const;
    QString CurrentCategoryCode() const;
    // The template row under the cursor; 0 when none.
    int CurrentTemplateId() const;
    bool SelectTemplate(int id);

    void btnnewcategoryClick();
    void btneditcategoryClick();
    void btndelcategoryClick();
    void btnclearprinternameClick();

    // Dialog hooks (tests answer here; defaults: file dialogs, editors run modally).
    std::function<QString(const QString &suggested)> AskSaveFile;
    std::function<QString()> AskOpenFile;
    std::function<int(Tfrmprinttempletinfo &editor)> RunEditor;
    std::function<int(Tfrmprinttemplatecateg &editor)> RunCategoryEditor;

protected:
    void InitView() override;
    void InitToolBar() override;

private:
    void NewTemplate();
    void OpenEditor(int mode); // 1 copy, 2 edit
    void DeleteTemplate();
    void DesignTemplate();
    void ReplaceTemplate();
    void ExportTemplate();
    void ClearTemplatePrinters();
    bool HasFocusedNode() const;
    int TreeLevel() const;
    QString TemplateText(const char *field) const;
    bool SaveEditor(Tfrmprinttempletinfo &editor, int mode, int id);

    bool m_loaded = false;
};

// Registers the report manager and the category editor as view classes.
void RegisterReportManageViews();
