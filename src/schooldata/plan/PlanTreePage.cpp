/*
 * A page with a locate box, a row of buttons and a tree over the table in Rows. The owner fills
 * Rows, calls Rebind to show it, and learns of node changes through OnNodeChanged. Both the mouse
 * and SelectKey go through the tree's current index, whose change handler updates the model and
 * then calls back. Reloading silences that callback while the tree is being rebuilt, so after
 * Rebind the owner has to ask for the first report, for instance with SelectKey(0).
 */
#include "schooldata/plan/PlanTreePage.h"

#include "controls/LocatorEnter.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/lang/LangText.h"
#include "core/util/StrUtils.h"
#include "schooldata/lists/SchoolTreePanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TPlanTreePage::TPlanTreePage(const TPlanTreePageNames &names, QWidget *parent)
    : QWidget(parent), Rows(std::make_unique<TQMemTable>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto *locate = new QHBoxLayout;
    lblLocate = new QLabel(GetLangText(S(names.Label)), this);
    edtLocate = new QLineEdit(this);
    edtLocate->setObjectName(QString::fromLatin1(names.Locate));
    edtLocate->setPlaceholderText(GetLangText(S(names.Hint)));
    // Tooltip and accessible name reuse the translated hint, so the three texts can't drift apart.
    edtLocate->setToolTip(edtLocate->placeholderText());
    edtLocate->setAccessibleName(edtLocate->placeholderText());
    lblLocate->setBuddy(edtLocate);
    locate->addWidget(lblLocate);
    locate->addWidget(edtLocate, 1);
    layout->addLayout(locate);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(2);
    const QString suffix = QString::fromLatin1(names.Suffix);
    // Takes the callback by reference and passes on its address, so the lambda itself makes no
    // copy of it. The suffix keeps the button names of different pages apart.
    auto button = [&](const char *prefix, const char *text, int at, const std::function<void()> &handler) {
        return AddPanelButton(this, buttons, QString::fromLatin1(prefix) + suffix, text, at, &handler);
    };
    btnNew = button("btnnew", "新建", 0, OnNew);
    btnEdit = button("btnedit", "编辑", 1, OnEdit);
    btnDelete = button("btndel", "删除", 2, OnDelete);
    btnImport = button("btnimport", "导入", 3, OnImport);
    btnExport = button("btnexport", "导出", 4, OnExport);
    layout->addLayout(buttons);

    Tree = NewPanelTree(this, GetLangText(S(names.TreeName)), TreeModel);
    Tree->setObjectName(QString::fromLatin1(names.Tree));
    layout->addWidget(Tree, 1);

    // Connected after NewPanelTree because the view's selection model comes with its model; giving
    // the view another model later would replace the selection model and lose this connection.
    connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                // The model is told of the new node even during a reload or with an empty table;
                // only the callback is held back.
                TreeModel->SetCurrent(index);
                if (!Reloading && HasRows() && OnNodeChanged)
                    OnNodeChanged();
            });
    connect(edtLocate, &QLineEdit::returnPressed, this, [this] { LocateName(edtLocate->text()); });
    KeepEnterInBox(edtLocate);
}

// Rows is a member and is destroyed before the QWidget base deletes the child tree. Detaching the
// view first keeps it from reaching a model whose table has gone.
TPlanTreePage::~TPlanTreePage()
{
    Tree->setModel(nullptr);
}

void TPlanTreePage::Rebind()
{
    // The old value is restored at the end instead of false, so a caller that set Reloading around
    // a larger reload stays silent.
    const bool was = Reloading;
    Reloading = true;
    TreeModel->SetTable(Rows.get(), QStringLiteral("name"), QStringLiteral("img_state"), QStringLiteral("id"),
                        QStringLiteral("parent_id"));
    Tree->expandAll();
    const QModelIndex root = TreeModel->IndexOfKey(0);
    if (root.isValid()) {
        Tree->setCurrentIndex(root);
        // Set directly as well, since the view sends no change signal when the root is already its
        // current index.
        TreeModel->SetCurrent(root);
    }
    Reloading = was;
}

bool TPlanTreePage::HasRows() const
{
    return Rows->Active() && !Rows->IsEmpty();
}

// Answers 0 without rows, the same as a field that holds 0, so callers can't tell the two apart.
int TPlanTreePage::CurrentInt(const char *field) const
{
    return HasRows() ? CurrentIntOf(*Rows, field) : 0;
}

// An unknown key falls back to the root node, key 0, and nothing happens when that is absent too.
// For a different node the callback comes from the currentChanged handler.
void TPlanTreePage::SelectKey(int key)
{
    QModelIndex index = TreeModel->IndexOfKey(key);
    if (!index.isValid())
        index = TreeModel->IndexOfKey(0);
    if (!index.isValid())
        return;
    if (Tree->currentIndex() == index) {
        // Same node: report it again, the rows under it may have changed.
        TreeModel->SetCurrent(index);
        if (!Reloading && OnNodeChanged)
            OnNodeChanged();
        return;
    }
    Tree->setCurrentIndex(index);
}

// Finds the key of the first row whose field equals value. The rows below a node may repeat its
// value, so emptyField names a column that must be 0: a grade is found by its grade id with the
// class column as emptyField, which skips the class rows. Answers -1 when nothing fits, because 0
// is the root's key.
int TPlanTreePage::KeyOf(const char *field, int value, const char *emptyField) const
{
    if (!HasRows())
        return -1;
    const int col = Rows->FieldIndex(QString::fromLatin1(field));
    const int empty = emptyField ? Rows->FieldIndex(QString::fromLatin1(emptyField)) : -1;
    const int key = Rows->FieldIndex(QStringLiteral("id"));
    if (col < 0 || key < 0)
        return -1;
    for (int r = 0; r < Rows->RecordCount(); ++r) {
        if (Rows->RowValue(r, col).toInt() != value)
            continue;
        if (empty >= 0 && Rows->RowValue(r, empty).toInt() != 0)
            continue;
        return Rows->RowValue(r, key).toInt();
    }
    return -1;
}

// Selects the first row in table order whose name contains the trimmed text, ignoring case. The
// search starts at the top each time, so pressing Enter again on the same text lands on the same
// node and reports it once more. A blank text or no hit leaves the selection alone.
bool TPlanTreePage::LocateName(const QString &text)
{
    const QString t = TrimControl(text);
    if (t.isEmpty() || !HasRows())
        return false;
    const int name = Rows->FieldIndex(QStringLiteral("name"));
    const int key = Rows->FieldIndex(QStringLiteral("id"));
    for (int r = 0; r < Rows->RecordCount(); ++r) {
        if (Rows->RowValue(r, name).toString().contains(t, Qt::CaseInsensitive)) {
            SelectKey(Rows->RowValue(r, key).toInt());
            return true;
        }
    }
    return false;
}
