/*
 * Shows a table of rule objects in a grid and lets the user add and remove rows. The panel holds
 * the table and the kind by reference, so both must outlive it. Picking and deleting change that
 * table directly and then rebind the grid, which keeps the display in step with the data the
 * editor later reads.
 */
#include "rules/mutex/MutexRuleObjectPanel.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "grids/rules/MutexRules.h"
#include "rules/mutex/MutexRuleKinds.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TMutexObjectPanel::TMutexObjectPanel(const TMutexRuleKind &kind, TQMemTable &list, const QString &suffix,
                                     const QString &layoutKey, QWidget *parent)
    : QWidget(parent), FKind(kind), FList(list), FGrid(std::make_unique<TBaseDBGridEh>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    btnimport = new QPushButton(GetLangText(QString::fromUtf8(kind.ImportText)), this);
    // The suffix keeps the names apart when an editor holds two panels: "1" gives btnimport1,
    // btndelete1 and dbgrdhMain1.
    btnimport->setObjectName(QStringLiteral("btnimport") + suffix);
    btndelete = new QPushButton(GetLangText(QStringLiteral("删除")), this);
    btndelete->setObjectName(QStringLiteral("btndelete") + suffix);
    for (QPushButton *b : {btnimport, btndelete}) {
        // In a dialog, Qt makes push buttons auto-default, so Enter could trigger an import or a
        // deletion instead of the dialog's own default button.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    layout->addLayout(bar);
    dbgrdhMain = new TDataGrid(this);
    dbgrdhMain->setObjectName(QStringLiteral("dbgrdhMain") + suffix);
    dbgrdhMain->setAccessibleName(GetLangText(QString::fromUtf8(kind.EditorPageCaption)) + suffix);
    layout->addWidget(dbgrdhMain, 1);
    connect(btnimport, &QPushButton::clicked, this, [this] { PickObjects(); });
    connect(btndelete, &QPushButton::clicked, this, [this] { DeleteCheckedObjects(); });

    TBaseDBGridEh &g = *FGrid;
    g.SetGrid(dbgrdhMain);
    for (const TMutexColumn &c : kind.EditorColumns)
        g.AddColumn(QString::fromLatin1(c.Field), QString::fromUtf8(c.Title), c.Width, 1, false, false, false,
                    clNone, clNone, QStringLiteral("align_left"));
    // The key names the saved layout, so it is set, like the columns, before LoadLayout is called
    // below.
    g.ModuleNo = layoutKey;
    g.SetTitleSort(true);
    g.AddPopupItem(QStringLiteral("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(QStringLiteral("刷新"), QStringLiteral("asrefresh"));
    // Nothing is stored before OK: refreshing shows the list as it stands.
    g.OnPopupCommand = [this](const QString &name) {
        if (name == QLatin1String("asrefresh"))
            Rebind();
    };
    g.SetDataSet(&FList);
    g.LoadLayout(24);
    g.SetEditMode(false);
    g.SetCheckColumnVisible(true);
}

// Defined here because the header only forward-declares TBaseDBGridEh, and unique_ptr needs the
// complete type to delete it.
TMutexObjectPanel::~TMutexObjectPanel() = default;

void TMutexObjectPanel::PickObjects()
{
    // The picker gets its own copy of the list. A list that is not active still passes on its
    // structure, without rows.
    TQMemTable current;
    current.CopyStructure(FList);
    if (FList.Active())
        current.Assign(FList);
    TQMemTable picked;
    // A kind without a picker, or a picker that returns false, leaves the list as it was.
    if (FKind.PickObjects && FKind.PickObjects(current, picked))
        AddObjects(picked);
}

void TMutexObjectPanel::AddObjects(TQMemTable &picked)
{
    MergePickedMutexObjects(FKind.MutexType, picked, FList);
    Rebind();
}

void TMutexObjectPanel::DeleteCheckedObjects()
{
    DeleteCheckedMutexObjects(FKind.MutexType, FList);
    Rebind();
}

void TMutexObjectPanel::Rebind()
{
    FGrid->BindDataSet(&FList, true);
}
