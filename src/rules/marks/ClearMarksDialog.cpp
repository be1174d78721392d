/*
 * Clears the marks of ticked rule groups within chosen kinds of teaching period. The model given
 * to the constructor supplies the captions, texts and tables, so the same dialog serves different
 * kinds of mark. Creation prepares the group table and grid, adapts the period boxes to the
 * school's settings and loads the groups. Clearing checks both choices, deletes, tells other views
 * and closes.
 */
#include "rules/marks/ClearMarksDialog.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/task/TaskEvents.h"
#include "rules/marks/MarkGroupGrid.h"
#include "rules/marks/MarkModel.h"
#include "rules/marks/MarkWrites.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return GetLangText(QString::fromUtf8(s));
}
} // namespace

TClearMarksDialog::TClearMarksDialog(const TMarkModel &model, QWidget *parent)
    : TfrmBaseInfoV(parent), dsmain(std::make_unique<TQMemTable>()),
      dsSection(std::make_unique<TQMemTable>()), m_model(model)
{
    setWindowTitle(S(model.ClearCaption));
    resize(560, 520);
    chkContinue->setVisible(false);

    auto *boxes = new QWidget(pnlclient);
    boxes->setObjectName(QStringLiteral("pnltop"));
    auto *row = new QHBoxLayout(boxes);
    row->setContentsMargins(0, 0, 0, 6);
    // Builds one period box, ticked from the start, so clearing covers the whole day unless the
    // user narrows it.
    auto box = [boxes, row](const char *name, const char *text) {
        auto *b = new QCheckBox(S(text), boxes);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(true);
        row->addWidget(b);
        return b;
    };
    chkmorningselfstudy = box("chkmorningselfstudy", "早读");
    chkregular = box("chkregular", "正课(上、下、晚)");
    chkeveningselfstudy = box("chkeveningselfstudy", "晚修");
    row->addStretch(1);
    ClientLayout->addWidget(boxes);

    dbgrdhmain = AddMarkGroupPage(pnlclient, ClientLayout, S(model.PageCaption), pcMain);
}

TClearMarksDialog::~TClearMarksDialog() = default;

void TClearMarksDialog::FormCreate()
{
    TfrmBaseInfoV::FormCreate();
    ModelName = QString::fromLatin1(m_model.Model);
    // The table's fields are defined before the grid is set up on it, and the groups are loaded
    // last, once both are ready.
    DefineMarkGroupTable(*dsmain);
    SetUpMarkGroupGrid(*MainGridHelper, dbgrdhmain, dsmain.get(), S(m_model.ClearColumn), 400,
                       m_model.ClearLayoutKey);
    RegisterAction(QStringLiteral("asrefresh"), [this] { LoadGroups(); });
    ShowPeriodKindBoxes();
    LoadGroups();
}

void TClearMarksDialog::ShowPeriodKindBoxes()
{
    TSettings::Load();
    const bool morning = TSettings::GetInt(QStringLiteral("asmorningsessioncountselfstudy")) > 0;
    const bool evening = TSettings::GetInt(QStringLiteral("aseveningsessioncountselfstudy")) > 0;
    chkmorningselfstudy->setVisible(morning);
    chkeveningselfstudy->setVisible(evening);
    // Choosing regular lessons makes sense only beside another kind. With 1 morning study and 0
    // evening studies, the morning and regular boxes show; with 0 and 0 none do. Hidden boxes keep
    // their tick, and FilterPeriods reads the tick, not the visibility.
    chkregular->setVisible(morning || evening);
}

void TClearMarksDialog::LoadGroups()
{
    LoadMarkGroups(*EditContext, m_model, m_kind, 0, *dsmain);
}

// Turns the three ticks into a condition text for the delete; ClearMarks takes an empty result to
// mean that no period was chosen.
QString TClearMarksDialog::FilterPeriods()
{
    return TeachingPeriodCondition(*EditContext, *dsSection, chkmorningselfstudy->isChecked(),
                                   chkregular->isChecked(), chkeveningselfstudy->isChecked());
}

void TClearMarksDialog::ClearMarks()
{
    const QList<int> groups = TickedGroupIds(*dsmain);
    // Both checks run before the dialog reports, so a user who ticked neither groups nor periods
    // sees two lines at once.
    QString lines;
    if (groups.isEmpty())
        lines += BulletLine(S(m_model.NoClearGroupText));
    const QString periods = FilterPeriods();
    // Must stop here, so that the delete is not called without a period condition.
    if (periods.isEmpty())
        lines += BulletLine(S("请选择清空时段，操作被取消"));
    if (!lines.isEmpty()) {
        ShowTextWindow(lines);
        return;
    }
    QString msg;
    // A failed delete leaves the dialog open with the ticks as they were, and Saved is not set.
    if (!DeleteGroupMarks(*EditContext, m_model, groups, periods, msg))
        return;
    Saved = true;
    // Views are notified after the delete has succeeded, so a reload no longer finds the cleared
    // marks.
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    ShowMessageBox(S("清除成功"));
    AcceptAndClose();
}
