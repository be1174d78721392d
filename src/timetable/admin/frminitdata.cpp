/*
 * Offers the kinds of base data as check boxes in three groups and deletes the ticked ones. Saving
 * the dialog runs ClearData, which collects the ticks, asks for confirmation, passes the kinds to
 * ClearBaseData, and on success has the views reload before it closes. Each earlier way out leaves
 * the dialog open with its ticks in place.
 */
#include "timetable/admin/frminitdata.h"

#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/task/TaskEvents.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace
{
// Uses the layout that group() installs, so a group has to be built before its boxes. The caption
// comes from the same table as the confirmation text, so both show the same wording.
QCheckBox *box(QGroupBox *group, const char *name, TInitDataKind kind)
{
    auto *b = new QCheckBox(InitDataCaption(kind), group);
    b->setObjectName(QString::fromLatin1(name));
    group->layout()->addWidget(b);
    return b;
}

QGroupBox *group(QWidget *parent, const char *name, const QString &title)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    // Constructing the layout with the group as its parent installs and hands over ownership, so
    // no pointer is kept.
    new QHBoxLayout(g);
    return g;
}
} // namespace

Tfrminitdata::Tfrminitdata(QWidget *parent) : TfrmBaseInfoV(parent)
{
    setObjectName(QStringLiteral("frminitdata"));
    setWindowTitle(QStringLiteral("初始化数据"));
    gcClass = group(pnlclient, "gcClass", QStringLiteral("班级信息"));
    chkdept = box(gcClass, "chkdept", TInitDataKind::Department);
    chkgrade = box(gcClass, "chkgrade", TInitDataKind::Grade);
    chkclass = box(gcClass, "chkclass", TInitDataKind::Class);
    gcTeacher = group(pnlclient, "gcTeacher", QStringLiteral("教师信息"));
    chkteacher = box(gcTeacher, "chkteacher", TInitDataKind::Teacher);
    chkteachergroup = box(gcTeacher, "chkteachergroup", TInitDataKind::TeacherGroup);
    gccourse = group(pnlclient, "gccourse", QStringLiteral("课程场地信息"));
    chkcourse = box(gccourse, "chkcourse", TInitDataKind::Course);
    chkplace = box(gccourse, "chkplace", TInitDataKind::Place);
    // Comes after the boxes are in place, so that the stretch sits behind the last one and keeps
    // the boxes to the left.
    for (QGroupBox *g : {gcClass, gcTeacher, gccourse}) {
        static_cast<QHBoxLayout *>(g->layout())->addStretch(1);
        ClientLayout->addWidget(g);
    }
    ClientLayout->addStretch(1);
    resize(420, 300);
}

void Tfrminitdata::InitControls()
{
    TfrmBaseInfoV::InitControls();
    chkContinue->setVisible(false);
}

QList<TInitDataKind> Tfrminitdata::TickedKinds() const
{
    // A new kind needs an entry here as well as its box, or ticking the box would have no effect.
    const std::pair<QCheckBox *, TInitDataKind> boxes[] = {{chkdept, TInitDataKind::Department},
                                                           {chkgrade, TInitDataKind::Grade},
                                                           {chkclass, TInitDataKind::Class},
                                                           {chkteacher, TInitDataKind::Teacher},
                                                           {chkteachergroup, TInitDataKind::TeacherGroup},
                                                           {chkcourse, TInitDataKind::Course},
                                                           {chkplace, TInitDataKind::Place}};
    QList<TInitDataKind> kinds;
    for (const auto &[b, kind] : boxes)
        if (b->isChecked())
            kinds << kind;
    return kinds;
}

void Tfrminitdata::ClearData()
{
    const QList<TInitDataKind> kinds = TickedKinds();
    if (kinds.isEmpty()) {
        ShowTextWindow(BulletLine(QStringLiteral("至少选择一项要清理的数据")));
        return;
    }
    if (ConfirmDeclined(InitDataConfirmText(kinds), 1))
        return;
    // The data layer has already shown the reason for a failure, so no second message follows.
    if (!ClearBaseData(*EditContext, kinds))
        return;
    ShowMessageBox(QStringLiteral("初始化成功"));
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::Reload, true);
    AcceptAndClose();
}
