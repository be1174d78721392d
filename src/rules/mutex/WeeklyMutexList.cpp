/*
 * Lists the weekday exclusion rules of one kind and opens their editor. InitView sets up actions,
 * columns and buttons from the member entry and loads the rows last. KindCondition and ListFields
 * supply the filter and the fields of the list, while the Do methods pass delete, export and
 * import on to shared functions with the kind's mutex type.
 */
#include "rules/mutex/WeeklyMutexList.h"

#include "core/data/DatasetHelpers.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/MutexRules.h"
#include "grids/rules/WeekdayMutexWorkbook.h"
#include "rules/mutex/WeeklyMutexEditor.h"
#include "rules/mutex/WeeklyMutexMembers.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/session/MenuCommands.h"

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Maps the action name of an extra button to the function that shows the list. A new action in the
// member table needs a branch here, since InitView registers nothing for a nullptr.
bool (*lookupOf(const QString &action))()
{
    if (action == QLatin1String("asteachergroup"))
        return ShowTeacherGroupList;
    if (action == QLatin1String("ascourseteacher"))
        return ShowTeacherList;
    if (action == QLatin1String("ascourseplace"))
        return ShowPlaceList;
    return nullptr;
}
} // namespace

TWeeklyMutexList::TWeeklyMutexList(const TWeeklyMutexMember &member, QWidget *parent)
    : TRuleListDialog(parent), m_member(member)
{
    setObjectName(QString::fromLatin1(member.ListClass));
    setWindowTitle(GetLangText(S(member.ListCaption)));
}

TWeeklyMutexList::~TWeeklyMutexList() = default;

void TWeeklyMutexList::InitView()
{
    TRuleListDialog::InitView();
    ModelName = QStringLiteral("course.mutex");
    for (const TWeeklyMutexButton &b : m_member.ExtraButtons)
        if (auto show = lookupOf(QString::fromLatin1(b.Action)))
            RegisterAction(QString::fromLatin1(b.Action), [show] { show(); });

    TBaseDBGridEh &g = *MainGridHelper;
    const QString left = QStringLiteral("align_left");
    // The object column differs by kind: "name" for teachers, "mutex_object_list" for courses and
    // places. ListFields asks for both, so either can be shown.
    g.AddColumn(QString::fromLatin1(m_member.ListField), GetLangText(S(m_member.ListFieldCaption)), 480, 1,
                false, false, false, clNone, clNone, left);
    g.AddColumn(QStringLiteral("weekly_list"), GetLangText(S("互斥工作日")), 260, 1, false, false, false,
                clNone, clNone, left);
    g.AddColumn(QStringLiteral("sequence"), GetLangText(S("显示排序")), 70, 1, false, false, false, clNone,
                clNone, QStringLiteral("align_right"));
    g.AddCheckColumn(QStringLiteral("is_class"), GetLangText(S("是否班内")), 70, 1);
    g.AddCheckColumn(QStringLiteral("active"), GetLangText(S("启用")), 41, 1);
    FinishGrid(QString::fromLatin1(m_member.ListLayoutKey));

    AddRuleButtons();
    for (size_t i = 0; i < m_member.ExtraButtons.size(); ++i) {
        const TWeeklyMutexButton &b = m_member.ExtraButtons[i];
        // The third argument is true only for the last extra button; with two buttons it is false
        // for i = 0 and true for i = 1.
        AddToolButton(S(b.Caption), QString::fromLatin1(b.Action), i + 1 == m_member.ExtraButtons.size(),
                      S(b.Caption), b.Image);
    }
    AddClosingButtons();
    // Comes last, when the model name and the columns are in place for the rows.
    Refresh();
}

QString TWeeklyMutexList::KindCondition() const
{
    return QStringLiteral(" mutex_type = %1 ").arg(m_member.MutexType);
}

QString TWeeklyMutexList::ListFields() const
{
    return QStringLiteral("id,name,mutex_object_list,weekly_list,section_list") +
           QStringLiteral(",is_group,is_class,is_global,sequence,active");
}

TfrmBaseInfoV *TWeeklyMutexList::CreateEditor()
{
    return new TWeeklyMutexEditor(m_member, this);
}

void TWeeklyMutexList::DoDelete()
{
    // An empty list ends here without a question, and the list is reloaded only after a successful
    // delete.
    if (!HasRecords(MainData.get()))
        return;
    if (ConfirmDeclined(DeleteQuestion(MainData.get()), 0))
        return;
    if (DeleteMutexRules(*DataApi, *MainData))
        Refresh();
}

void TWeeklyMutexList::DoExport()
{
    ExportWeeklyMutexRules(*DataApi, *MainData, S(m_member.KindLabel), m_member.MutexType);
}

void TWeeklyMutexList::DoImport()
{
    if (ImportWeeklyMutexRules(*DataApi, m_member.MutexType))
        ImportDone();
}
