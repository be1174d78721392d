/*
 * Builds the list dialog for one family of limit rules and takes what differs between families
 * from a TLimitKind: captions, layout key, type code and the object word used in workbooks.
 * InitView adds actions, columns and buttons before the first Refresh, while KindCondition and
 * ListFields supply the filter and the field list as text. Delete and export work on the loaded
 * rows in MainData, import writes through DataApi, and a successful delete reloads the list. The
 * name column is fitted to the leftover width after each binding and each resize of the grid.
 */
#include "rules/limit/LimitRuleList.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/gridmodel/MemTableModel.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/LimitRules.h"
#include "rules/limit/LimitKinds.h"
#include "rules/limit/LimitRuleEditor.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/session/MenuCommands.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

// The kind is kept by reference, not copied, so it must outlive the dialog and every editor made
// from it.
TLimitRuleList::TLimitRuleList(const TLimitKind &kind, QWidget *parent)
    : TRuleListDialog(parent), m_kind(kind)
{
    setObjectName(QString::fromLatin1(kind.ListClass));
    setWindowTitle(GetLangText(S(kind.ListCaption)));
}

TLimitRuleList::~TLimitRuleList() = default;

void TLimitRuleList::InitView()
{
    TRuleListDialog::InitView();
    ModelName = QStringLiteral("course.limit");
    RegisterAction(QStringLiteral("asteachergroup"), [] { ShowTeacherGroupList(); });
    RegisterAction(QStringLiteral("ascourseteacher"), [] { ShowTeacherList(); });

    struct TColumn {
        const char *Field;
        const char *Caption;
        bool Right;
        int Width;
    };
    // A null caption marks the one column whose title depends on the family; the loop below puts
    // FirstColumnCaption there. The other captions are the same for both families.
    static const TColumn columns[] = {{"name", nullptr, false, 300},
                                      {"weekly_list", "限制工作日", false, 150},
                                      {"weekly_max_count", "工作日最多节数", true, 100},
                                      {"section_list", "限制节次", false, 90},
                                      {"section_max_count", "节次最多节数", true, 100},
                                      {"schedule_period", "正课排课时段", false, 100},
                                      {"sequence", "排序", true, 70}};
    TBaseDBGridEh &g = *MainGridHelper;
    for (const TColumn &c : columns)
        g.AddColumn(QString::fromLatin1(c.Field),
                    GetLangText(S(c.Caption ? c.Caption : m_kind.FirstColumnCaption)), c.Width, 1, false,
                    false, false, clNone, clNone,
                    c.Right ? QStringLiteral("align_right") : QStringLiteral("align_left"));
    g.AddCheckColumn(QStringLiteral("active"), GetLangText(S("启用")), 41, 1);
    FinishGrid(QString::fromLatin1(m_kind.ListLayoutKey));
    // Watching the grid itself, not the dialog, lets eventFilter react to the width the grid
    // really gets.
    if (TDataGrid *grid = MainGridHelper->Grid())
        grid->installEventFilter(this);

    AddRuleButtons();
    AddToolButton(S("教研组"), QStringLiteral("asteachergroup"), false, S("教研组"),
                  ToolImageNo::TeacherGroup);
    AddToolButton(S("教师"), QStringLiteral("ascourseteacher"), true, S("教师"), ToolImageNo::Teacher);
    AddClosingButtons();
    Refresh();
}

// The leading 1=1 lets the next part start with "and". With a Code of 2 the text reads " 1=1  and
// limit_type = 2 ".
QString TLimitRuleList::KindCondition() const
{
    return QStringLiteral(" 1=1 ") + QStringLiteral(" and limit_type = %1 ").arg(m_kind.Code);
}

// The fields limit_type, lastAMfirstPMConsecutive and earlyFirstConsecutive are fetched although
// InitView gives them no column.
QString TLimitRuleList::ListFields() const
{
    return QStringLiteral("id,name,limit_type,weekly_list,weekly_max_count") +
           QStringLiteral(",section_list,section_max_count") +
           QStringLiteral(",lastAMfirstPMConsecutive,earlyFirstConsecutive") +
           QStringLiteral(",schedule_period,sequence,active");
}

TfrmBaseInfoV *TLimitRuleList::CreateEditor()
{
    return new TLimitRuleEditor(m_kind, this);
}

// Each step can end the delete: an empty list stops without a message, a declined question leaves
// the rows alone, and a failed DeleteCourseLimits skips both the success message and the reload.
void TLimitRuleList::DoDelete()
{
    if (!HasRecords(MainData.get()))
        return;
    if (ConfirmDeclined(DeleteQuestion(MainData.get()), 0))
        return;
    if (!DeleteCourseLimits(*DataApi, *MainData, false))
        return;
    ShowMessageBox(GetLangText(S("删除成功！")));
    Refresh();
}

void TLimitRuleList::DoExport()
{
    ExportCourseLimits(*DataApi, *MainData, S(m_kind.ObjectWord), m_kind.Code);
}

void TLimitRuleList::DoImport()
{
    if (ImportCourseLimits(*DataApi, S(m_kind.ObjectWord), m_kind.Code))
        ImportDone();
}

// The base class runs first, because the fit measures the columns of the bound model.
void TLimitRuleList::AfterBind()
{
    TRuleListDialog::AfterBind();
    fitNameColumn();
}

bool TLimitRuleList::eventFilter(QObject *watched, QEvent *event)
{
    // The grid has its width only once the dialog is laid out.
    if (event->type() == QEvent::Resize && MainGridHelper && watched == MainGridHelper->Grid())
        fitNameColumn();
    // The resize is only observed here; the event still goes to the base class, whose answer
    // decides whether the grid gets it.
    return TRuleListDialog::eventFilter(watched, event);
}

void TLimitRuleList::fitNameColumn()
{
    TDataGrid *grid = MainGridHelper ? MainGridHelper->Grid() : nullptr;
    if (!grid || !MainGridHelper->Model())
        return;
    const int name = MainGridHelper->Model()->ColumnOfField(QStringLiteral("name"));
    // The scroll bar's width is reserved whether or not the bar is showing, so the fit does not
    // depend on the number of rows.
    int others = grid->verticalHeader()->width() + 2 * grid->frameWidth() +
                 grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < MainGridHelper->Model()->columnCount(); ++c)
        if (c != name && !grid->isColumnHidden(c))
            others += grid->columnWidth(c);
    // What the others leave is the room for the name. In a grid 1000 wide, with 651 of other
    // visible columns and 48 of header, frame and scroll bar, that is 301.
    MainGridHelper->RefreshColumns({QStringLiteral("name")}, grid->width() - others);
}

void TLimitRuleList::GetCellParams(TCellParams &params)
{
    // The day part through the text lookup, which holds the period terms
    // ("anyperiod" -> "任意"); a part it has no term for in the editor's word.
    if (params.fieldName == QLatin1String("schedule_period")) {
        // Trimming comes before the lookup, so padding in the stored value cannot make an
        // unchanged text look like a found term.
        const QString stored = params.text.trimmed();
        const QString term = GetLangText(stored);
        params.text = term != stored ? term : DayPartWord(stored);
    }
    // The whole list stays in the cell's tooltip.
    else if (params.fieldName == QLatin1String("weekly_list"))
        params.text = ShortNameList(params.text);
}
