/*
 * Builds the category panel and keeps its tree, tree model and table in step. The owner fills
 * dscategory, calls Rebind to show it and SelectKey to choose a node; a change of current node
 * moves the model first and then reaches OnNodeChanged unless Reloading is set. The free functions
 * at the end supply the panel's button, its tree and the category delete.
 */
#include "schooldata/lists/SchoolTreePanel.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"

#include <QGridLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

TSchoolTreePanel::TSchoolTreePanel(const QString &tabCaption, QWidget *parent)
    : QWidget(parent), dscategory(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("pnlcategory"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 0, 4);
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *buttons = new QGridLayout;
    buttons->setSpacing(2);
    // Passes the address of the callback member, not a copy, so the owner can assign OnNew and the
    // others after construction.
    auto button = [&](const char *name, const char *text, int at, const std::function<void()> &handler) {
        return AddPanelButton(page, buttons, QString::fromLatin1(name), text, at, &handler);
    };
    btnnewcategory = button("btnnewcategory", "新建", 0, OnNew);
    btneditcategory = button("btneditcategory", "编辑", 1, OnEdit);
    btndelcategory = button("btndelcategory", "删除", 2, OnDelete);
    btnimportcategory = button("btnimportcategory", "导入", 3, OnImport);
    btnexportcategory = button("btnexportcategory", "导出", 4, OnExport);
    btnquerycategory = button("btnquerycategory", "刷新", 5, OnReload);
    layout->addLayout(buttons);
    DBTree = NewPanelTree(page, tabCaption, TreeModel);
    DBTree->setObjectName(QStringLiteral("DBTree"));
    layout->addWidget(DBTree, 1);
    tabs->addTab(page, tabCaption);
    outer->addWidget(tabs);
    // Connected after NewPanelTree has set the model, because setModel gives the view a new
    // selection model and a connection to the earlier one would go unheard.
    connect(DBTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                TreeModel->SetCurrent(index);
                if (!Reloading && dscategory->Active() && OnNodeChanged)
                    OnNodeChanged();
            });
}

// Members are destroyed before the child widgets, so the view lets go of the model while
// dscategory, which the model shows, still exists.
TSchoolTreePanel::~TSchoolTreePanel()
{
    DBTree->setModel(nullptr);
}

void TSchoolTreePanel::Rebind()
{
    // The earlier value is restored rather than false, so a caller that set Reloading for a longer
    // reload stays silent after this call.
    const bool was = Reloading;
    Reloading = true;
    TreeModel->SetTable(dscategory.get(), QStringLiteral("name"), QStringLiteral("img_state"),
                        QStringLiteral("id"), QStringLiteral("parent_id"));
    DBTree->expandAll();
    Reloading = was;
}

void TSchoolTreePanel::SelectKey(int key)
{
    QModelIndex index = TreeModel->IndexOfKey(key);
    if (!index.isValid())
        index = TreeModel->IndexOfTableRow(0);
    DBTree->setCurrentIndex(index);
    // Repeated here because the view sends no change signal when the index was already current.
    TreeModel->SetCurrent(index);
}

bool TSchoolTreePanel::HasRows() const
{
    return dscategory->Active() && !dscategory->IsEmpty();
}

int TSchoolTreePanel::CurrentInt(const char *field) const
{
    return HasRows() ? CurrentIntOf(*dscategory, field) : 0;
}

QPushButton *AddPanelButton(QWidget *parent, QGridLayout *grid, const QString &name, const char *text, int at,
                            const std::function<void()> *handler)
{
    auto *b = new QPushButton(GetLangText(QString::fromUtf8(text)), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setAccessibleName(b->text());
    // Three buttons to a row: position 4 lands in row 1, column 1, counting from 0.
    grid->addWidget(b, at / 3, at % 3);
    // The handler is looked up at click time, so it may be set or replaced later, but the
    // std::function it points to must outlive the button.
    QObject::connect(b, &QPushButton::clicked, b, [handler] {
        if (*handler)
            (*handler)();
    });
    return b;
}

QTreeView *NewPanelTree(QWidget *parent, const QString &accessibleName, TMemTreeModel *&model)
{
    auto *tree = new QTreeView(parent);
    tree->setAccessibleName(accessibleName);
    tree->setHeaderHidden(true);
    model = new TMemTreeModel(parent);
    model->SetDefaultImages(true);
    tree->setModel(model);
    return tree;
}

bool DeleteCategoryRecord(TRemoteApi &api, const QString &model, int id)
{
    // The root and the records a new project holds stay.
    if (id < 1000) {
        ShowMessageBox(GetLangText(QStringLiteral("此分类不能删除")));
        return false;
    }
    if (ConfirmDeclined(GetLangText(QStringLiteral("确认要删除选定分类?")), 0))
        return false;
    api.ResetRequest();
    api.AddGroup(model);
    api.AddDelete(QStringLiteral("id=%1").arg(id), true, QStringLiteral("id"));
    QString msg;
    return api.Execute(msg, true, true) > 0;
}
