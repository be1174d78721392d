/*
 * Builds and drives the dialogs that delete scheduled lessons for ticked classes or teachers. The
 * shared base adds a lock note, the lock buttons and three period boxes to the tick tree, and
 * loads the tree as soon as it is created. On OK, DoSave passes the ticked ids to run(), where
 * each subclass calls its own write with Kinds(), and then shows refusals or finishes. Locking
 * works on the tree's current node and reloads the rows, so the marks follow the stored state.
 */
#include "rules/prefix/ClearTimetableDialogs.h"

#include "core/gridmodel/MemTreeModel.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "engine/job/SchedulerQueries.h"
#include "rules/prefix/ToolDialogSpecs.h"
#include "schooldata/pickers/TickPickerSpec.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
// The captions are Chinese literals held as UTF-8 bytes, hence fromUtf8 and not fromLatin1, which
// would garble them.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QPushButton *button(const char *name, const char *text, QWidget *parent)
{
    auto *b = new QPushButton(S(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without this a QPushButton in a dialog is an auto-default button, and Enter could press
    // refresh or a lock button.
    b->setAutoDefault(false);
    return b;
}

QCheckBox *periodBox(const char *name, const char *text, QWidget *parent)
{
    auto *c = new QCheckBox(S(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    // Ticked from the start, so a box that FormCreate hides still counts as chosen.
    c->setChecked(true);
    return c;
}
} // namespace

TClearTimetableDialog::TClearTimetableDialog(const TTickPickerSpec &spec, const QString &caption,
                                             const QString &lockNote, QWidget *parent)
    : TTickToolDialog(spec, caption, parent)
{
    // Locked objects are marked in the tree and left out of ticking; the writes check the class
    // locks again on their own.
    MarkLocks = SkipLocked = true;
    Label1 = new QLabel(lockNote, pnlleft);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Index 0 puts the note above what the base has already laid out on the left.
    LeftLayout->insertWidget(0, Label1);
    auto *strip = new QWidget(pnlleft);
    strip->setObjectName(QStringLiteral("pnltreebtns"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    btnquerycategory = button("btnquerycategory", "刷新", strip);
    btnlock = button("btnlock", "锁定", strip);
    btnunlock = button("btnunlock", "解锁", strip);
    row->addWidget(btnquerycategory);
    row->addWidget(btnlock);
    row->addWidget(btnunlock);
    row->addStretch(1);
    LeftLayout->addWidget(strip);

    auto *boxes = new QWidget(pnlclient);
    boxes->setObjectName(QStringLiteral("pnlperiods"));
    auto *boxRow = new QHBoxLayout(boxes);
    boxRow->setContentsMargins(4, 0, 4, 0);
    chkmorningselfstudy = periodBox("chkmorningselfstudy", "早读", boxes);
    chkregular = periodBox("chkregular", "正课(上、下、晚)", boxes);
    chkeveningselfstudy = periodBox("chkeveningselfstudy", "晚修", boxes);
    boxRow->addWidget(chkmorningselfstudy);
    boxRow->addWidget(chkregular);
    boxRow->addWidget(chkeveningselfstudy);
    boxRow->addStretch(1);
    ClientLayout->addWidget(boxes);

    connect(btnquerycategory, &QPushButton::clicked, this, [this] { LoadRows(); });
    connect(btnlock, &QPushButton::clicked, this, [this] { SetLockOfFocusedNode(1); });
    connect(btnunlock, &QPushButton::clicked, this, [this] { SetLockOfFocusedNode(0); });
}

void TClearTimetableDialog::FormCreate()
{
    TTickToolDialog::FormCreate();
    const bool morning = TSettings::GetInt(QStringLiteral("asmorningsessioncountselfstudy")) > 0;
    const bool evening = TSettings::GetInt(QStringLiteral("aseveningsessioncountselfstudy")) > 0;
    chkmorningselfstudy->setVisible(morning);
    chkeveningselfstudy->setVisible(evening);
    // With no self-study sessions there is nothing to choose between, so the regular box goes too.
    // All three are then hidden but still ticked, and Kinds() gives true for each, which means
    // every teaching period.
    chkregular->setVisible(morning || evening);
    // The launchers set nothing up: the tree comes with the dialog.
    LoadRows();
}

TPeriodKinds TClearTimetableDialog::Kinds() const
{
    // Hidden boxes keep their ticks.
    return {chkmorningselfstudy->isChecked(), chkregular->isChecked(), chkeveningselfstudy->isChecked()};
}

void TClearTimetableDialog::SetLockOfFocusedNode(int state)
{
    const QModelIndex node = DBTree->currentIndex();
    if (!node.isValid() || !TreeModel())
        return;
    // The lock call below receives the dataset and not the node, so the model's current record is
    // moved to the focused node first.
    TreeModel()->SetCurrent(node);
    const QString key = QString::fromLatin1(Spec().KeyField);
    // The key is taken before LoadRows, because the reload can leave the old model index stale;
    // the key finds the same node again afterwards.
    const QVariant focused = node.data(TMemTreeModel::KeyRole);
    if (!SetLockStateByTreeNode(*EditContext, *dscategory, state, key))
        return;
    LoadRows();
    const QModelIndex again = TreeModel()->IndexOfKey(focused);
    // A node that is gone after the reload leaves the selection as the reload set it.
    if (again.isValid())
        DBTree->setCurrentIndex(again);
}

void TClearTimetableDialog::DoSave()
{
    const TToolOutcome outcome = run(ChosenIds(QString::fromLatin1(Spec().KeyField)));
    // Without refusals, Written can still be false when the batch failed or the user declined; the
    // dialog then stays open with its ticks.
    if (showRefusals(outcome.Refusals) || !outcome.Written)
        return;
    finishWrite(outcome.Notes, S("删除成功"));
}

Tfrmclearclasstimetable::Tfrmclearclasstimetable(QWidget *parent)
    : TClearTimetableDialog(ClassToolSpec("asclearclasstimetable"), S("选择要清空课表班级"),
                            S("锁定的班级课表不允许清空，无须勾选"), parent)
{
    setObjectName(QStringLiteral("frmclearclasstimetable"));
}

TToolOutcome Tfrmclearclasstimetable::run(const QList<int> &ids)
{
    return ClearClassTimetableRows(*EditContext, ids, Kinds());
}

Tfrmclearteachertimetable::Tfrmclearteachertimetable(QWidget *parent)
    : TClearTimetableDialog(TeacherToolSpec("asclearteachertimetable", "tsMain", "已选教师"),
                            S("选择要清空课表教师"), S("锁定的教师课表不允许清空，无须勾选"), parent)
{
    setObjectName(QStringLiteral("frmclearteachertimetable"));
}

TToolOutcome Tfrmclearteachertimetable::run(const QList<int> &ids)
{
    return ClearTeacherTimetableRows(*EditContext, ids, Kinds());
}
