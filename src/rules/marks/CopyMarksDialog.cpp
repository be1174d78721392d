/*
 * Runs the copy of one rule group's slot marks onto the ticked groups. The setters supply the
 * source id and the kind, LoadTargetGroups fills dsmain from them, and OK leads through DoSave to
 * CopyMarks. That method reads the source marks afresh, collects its refusals and hands the rest
 * to CopyMarksToGroups. Other views are told only after the write has succeeded.
 */
#include "rules/marks/CopyMarksDialog.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/task/TaskEvents.h"
#include "coursedata/TableRows.h"
#include "rules/common/RuleObjectCheck.h"
#include "rules/marks/MarkGroupGrid.h"
#include "rules/marks/MarkModel.h"
#include "rules/marks/MarkWrites.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return GetLangText(QString::fromUtf8(s));
}

// The name of the group row with that id.
QString groupName(const TQMemTable &groups, int id)
{
    const TTableRows r(groups);
    const int cId = r.Col("id"), cName = r.Col("name");
    for (int i = 0; i < r.Count(); ++i)
        if (r.Int(i, cId) == id)
            return r.Text(i, cName);
    // An id without a row in the list is shown as its number, so the message still names
    // something.
    return QString::number(id);
}
} // namespace

TCopyMarksDialog::TCopyMarksDialog(const TMarkModel &model, QWidget *parent)
    : TfrmBaseInfoV(parent), dsmain(std::make_unique<TQMemTable>()), dsmarks(std::make_unique<TQMemTable>()),
      m_model(model)
{
    setWindowTitle(S(model.CopyCaption));
    resize(520, 500);
    chkContinue->setVisible(false);
    dbgrdhmain = AddMarkGroupPage(pnlclient, ClientLayout, S(model.PageCaption), pcMain);
}

TCopyMarksDialog::~TCopyMarksDialog() = default;

void TCopyMarksDialog::FormCreate()
{
    TfrmBaseInfoV::FormCreate();
    ModelName = QString::fromLatin1(m_model.Model);
    DefineMarkGroupTable(*dsmain);
    SetUpMarkGroupGrid(*MainGridHelper, dbgrdhmain, dsmain.get(), S(m_model.CopyColumn), 350,
                       m_model.CopyLayoutKey);
    RegisterAction(QStringLiteral("asrefresh"), [this] { LoadTargetGroups(); });
}

void TCopyMarksDialog::LoadTargetGroups()
{
    if (m_sourceId < 1)
        return;
    LoadMarkGroups(*EditContext, m_model, m_kind, m_sourceId, *dsmain);
}

bool TCopyMarksDialog::LoadSourceMarks()
{
    // The :: picks the free function of MarkWrites; the plain name would find this method. A
    // failed query and a source without marks both give false, so CopyMarks answers them with the
    // same text.
    return ::LoadSourceMarks(*EditContext, m_model, m_sourceId, *dsmarks) && dsmarks->Active() &&
           !dsmarks->IsEmpty();
}

void TCopyMarksDialog::CopyMarks()
{
    // Refusals pile up in lines, so a wrong source and missing targets appear in one window.
    QString lines;
    if (m_sourceId < 1)
        lines += BulletLine(S(m_model.NoSourceText));
    else if (!LoadSourceMarks())
        lines += BulletLine(S(m_model.EmptySourceText));
    QList<int> targets = TickedGroupIds(*dsmain);
    // A group is no target of itself: with source 5 and ticks on 5 and 8 only 8 is left, and a
    // lone tick on 5 counts as no target.
    targets.removeAll(m_sourceId);
    if (targets.isEmpty())
        lines += BulletLine(S(m_model.NoTargetText));
    // A group deleted in another window gets no marks; a failed look-up
    // (the data layer showed why) writes nothing either.
    QList<int> gone;
    if (!MissingRecordIds(*EditContext, QString::fromLatin1(m_model.Model), targets, gone))
        return;
    for (int id : gone)
        lines += BulletLine(S("对象组[%1]已在其他窗口删除，操作被取消").arg(groupName(*dsmain, id)));
    if (!lines.isEmpty()) {
        ShowTextWindow(lines);
        return;
    }
    QString msg;
    if (!CopyMarksToGroups(*EditContext, m_model, *dsmarks, m_sourceId, targets, msg))
        return;
    Saved = true;
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    ShowMessageBox(S("复制成功"));
    AcceptAndClose();
}
