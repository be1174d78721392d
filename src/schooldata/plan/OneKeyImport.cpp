#include "schooldata/plan/OneKeyImport.h"

#include "core/audit/WeekGate.h"
#include "core/client/WeekQuestion.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/ui/TaskRunner.h"
#include "core/xls/WorkbookHooks.h"
#include "coursedata/TeachingPlanWorkbook.h"
#include "engine/job/SchedulerQueries.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"

#include <QDir>

#include <algorithm>

namespace
{
// The kinds of rows a plan import writes, in the order they are reported.
struct TKind {
    const char *Model;
    const char *Label;
};
constexpr TKind kKinds[] = {{"course.teacher.group", "教师组"},
                            {"course.teacher", "教师"},
                            {"school.department", "学部"},
                            {"school.grade", "年级"},
                            {"school.class", "班级"},
                            {"course.course", "课程"},
                            {"course.place", "场地"},
                            {"course.class.hours", "授权计划"},
                            {"course.class.hours.line", "授权计划明细"}};

int updatedOf(const TPlanImportResult &r, const QString &model)
{
    if (model == QLatin1String("school.class"))
        return r.ClassesUpdated;
    if (model == QLatin1String("course.class.hours"))
        return r.PlanRowsUpdated;
    if (model == QLatin1String("course.class.hours.line"))
        return r.LinesUpdated;
    return 0;
}

QString sheetPart(const QString &sheet)
{
    return sheet.isEmpty() ? QString() : QStringLiteral("工作表【%1】").arg(sheet);
}

// A line of the box is cut there: a refused cell's text is quoted whole in
// its line and would widen the box past the screen.
constexpr int kBoxLineLength = 100;

QString boxLine(const QString &line)
{
    return line.size() <= kBoxLineLength ? line : line.left(kBoxLineLength) + QStringLiteral("……");
}

TOneKeyImportHooks defaultHooks()
{
    TOneKeyImportHooks h;
    h.ShowSchoolSettings = [] { return ShowSchoolSettings(); };
    h.ChooseWorkbook = [] {
        const auto &ask = WorkbookDialogs().OpenFileName;
        return ask ? ask(QStringLiteral("打开"), QString(), WorkbookFileFilter()) : QString();
    };
    h.ReadWorkbook = [](const QString &fileName, TQMemTable &data, int &kind, QString &sheet, QString &msg,
                        const TXLReadWatch &watch) {
        return ReadTeachingPlanFile(fileName, data, kind, msg, watch, &sheet);
    };
    h.CollectClassHours = [](TRemoteApi &api, QStringList &problems) {
        return CollectClassHoursProblems(api, problems);
    };
    return h;
}
} // namespace

QString ImportSuccessText(const TPlanImportResult &r, const QString &sheet)
{
    QStringList lines;
    for (const TKind &k : kKinds) {
        const QString model = QString::fromLatin1(k.Model);
        const int added = r.AddedOf(model), updated = updatedOf(r, model);
        if (added == 0 && updated == 0)
            continue;
        QStringList parts;
        if (added > 0)
            parts << QStringLiteral("新增%1条").arg(added);
        if (updated > 0)
            parts << QStringLiteral("更新%1条").arg(updated);
        lines << QStringLiteral("%1：%2").arg(QString::fromUtf8(k.Label), parts.join(QStringLiteral("，")));
    }
    const QString head = QStringLiteral("导入完成%1").arg(sheetPart(sheet));
    if (lines.isEmpty())
        return head + QStringLiteral("，没有新增或更新的数据");
    return head + QStringLiteral("：\n") + lines.join(QLatin1Char('\n'));
}

QString ImportFailureText(const TPlanImportResult &r, const QString &sheet)
{
    if (r.Errors.isEmpty())
        return QStringLiteral("导入失败，数据未导入：%1")
            .arg(r.Message.isEmpty() ? QStringLiteral("导入授权计划数据失败") : r.Message);
    QStringList lines;
    for (int i = 0; i < r.Errors.size() && i < kImportErrorsInBox; ++i)
        lines << boxLine(r.Errors.at(i));
    if (r.Errors.size() <= kImportErrorsInBox)
        return QStringLiteral("导入失败，数据未导入。%1以下行有错误：\n").arg(sheetPart(sheet)) +
               lines.join(QLatin1Char('\n'));
    return QStringLiteral(
               "导入失败，数据未导入。%1共有%2处错误，以下是前%3处，全部错误列在随后的信息窗口中：\n")
               .arg(sheetPart(sheet))
               .arg(r.Errors.size())
               .arg(kImportErrorsInBox) +
           lines.join(QLatin1Char('\n'));
}

QString ImportErrorListText(const TPlanImportResult &r, const QString &sheet)
{
    return QStringLiteral("导入失败，数据未导入。%1以下行有错误（共%2处）：\n")
               .arg(sheetPart(sheet))
               .arg(r.Errors.size()) +
           r.Errors.join(QLatin1Char('\n'));
}

TOneKeyImport::TOneKeyImport()
    : Hooks(defaultHooks()), m_api(std::make_unique<TRemoteApi>()), m_data(std::make_unique<TQMemTable>()),
      m_runner(std::make_unique<TTaskRunner>())
{
    m_runner->Purpose = QStringLiteral("一键导入数据");
    // A run after the user said 是 to the clashes it found carries them.
    Hooks.Import = [this](TRemoteApi &api, TQMemTable &data, int kind, TQwthread *task) {
        return kind == TeachingPlanKind::CrossTab
                   ? ImportTeachingPlanCrossTab(api, data, task, m_weekApproved)
                   : ImportTeachingPlan(api, data, task, m_weekApproved);
    };
}

TOneKeyImport::~TOneKeyImport()
{
    // The worker uses this object: stop and wait before anything goes.
    m_runner.reset();
}

TfrmTaskDialog *TOneKeyImport::Dialog() const
{
    return m_runner->Dialog();
}

TQwthread *TOneKeyImport::Task() const
{
    return &m_runner->Task();
}

int TOneKeyImport::Run()
{
    if (TSettings::GetStr(QStringLiteral("asschoolname")).trimmed().isEmpty()) {
        if (!Hooks.ShowSchoolSettings || !Hooks.ShowSchoolSettings()) {
            Say(QStringLiteral("一键导入，必须先设置学校课表及信息"), MB::ICONINFORMATION);
            return -1;
        }
    }
    TSettings::Load();
    m_file = Hooks.ChooseWorkbook ? Hooks.ChooseWorkbook() : QString();
    if (m_file.isEmpty() || !Hooks.ReadWorkbook || m_runner->Running())
        return -1;
    m_result = TPlanImportResult();
    m_readError.clear();
    m_raised.clear();
    m_sheet.clear();
    m_classHoursChecked = false;
    m_weekApproved.clear();
    TTaskResult ended = m_runner->Run([this] { Execute(); });
    // What the week gate turned the import's commit back for: nothing was
    // written; asked here, a 是 runs the import again approving exactly that
    // list. Only what was not approved yet is asked: a run that finds the
    // same list again, or one nobody can be asked about, stays refused with
    // the list in its message.
    while (ended == TTaskResult::Done && !m_result.Refused.isEmpty()) {
        const QStringList keys = WeekFindingKeys(m_result.Refused);
        if (std::all_of(keys.cbegin(), keys.cend(),
                        [this](const QString &key) { return m_weekApproved.contains(key); }))
            break;
        const TWeekAnswer said = AskWeekQuestion(m_result.Refused);
        if (said == TWeekAnswer::No) {
            Say(QStringLiteral("导入已取消，未写入任何数据"), MB::ICONINFORMATION);
            return QDialog::Rejected;
        }
        if (said == TWeekAnswer::Unasked)
            break;
        for (const QString &key : keys)
            if (!m_weekApproved.contains(key))
                m_weekApproved << key;
        m_result = TPlanImportResult();
        ended = m_runner->Run([this] { Execute(); });
    }
    if (ended == TTaskResult::Failed)
        m_raised =
            m_runner->ErrorText().isEmpty() ? QStringLiteral("导入数据时发生异常") : m_runner->ErrorText();
    const int result = ModalResult(ended == TTaskResult::Cancelled);

    if (!m_readError.isEmpty()) {
        Say(m_readError, MB::ICONWARNING);
        return -1;
    }
    if (!m_raised.isEmpty()) {
        Say(QStringLiteral("导入失败，数据未导入：%1").arg(m_raised), MB::ICONERROR);
        return result;
    }
    if (result == Abort) {
        Say(ImportFailureText(m_result, m_sheet), MB::ICONWARNING);
        if (m_result.Errors.size() > kImportErrorsInBox)
            ShowTextWindow(ImportErrorListText(m_result, m_sheet), QStringLiteral("一键导入数据"));
        return result;
    }
    if (result != QDialog::Accepted || !m_result.Ok) {
        // A stop that came after the commit is too late: what was written stays.
        if (result == QDialog::Rejected)
            Say(m_result.Ok ? QStringLiteral("取消时数据已经写入，未能取消。\n") +
                                  ImportSuccessText(m_result, m_sheet)
                            : QStringLiteral("导入已取消，未写入任何数据"),
                MB::ICONINFORMATION);
        return result;
    }
    PostToView(QPointer<QObject>(ViewPageHost() ? ViewPageHost()->ActiveForm() : nullptr), ViewCode::Reload);
    Say(ImportSuccessText(m_result, m_sheet), MB::ICONINFORMATION);
    // The check runs only after an import that really went through.
    if (Hooks.CollectClassHours)
        CheckClassHours();
    return result;
}

void TOneKeyImport::CheckClassHours()
{
    // Over a large plan the check takes long: it runs on the worker behind
    // the progress dialog too, and what it found is shown once it ended.
    m_classHoursChecked = true;
    QStringList problems;
    bool read = false;
    m_runner->FirstStatus = QStringLiteral("正在检查课时数据....");
    const TTaskResult ended =
        m_runner->Run([this, &problems, &read] { read = Hooks.CollectClassHours(*m_api, problems); });
    m_runner->FirstStatus.clear();
    if (ended == TTaskResult::Done && read)
        ShowClassHoursProblems(problems);
}

int TOneKeyImport::ModalResult(bool stopped) const
{
    // A stop or a refused workbook counts as Cancel, a failure as Abort.
    if (!m_raised.isEmpty() || (!m_result.Ok && !m_result.Cancelled && m_readError.isEmpty() && !stopped))
        return Abort;
    if (stopped || m_result.Cancelled || !m_readError.isEmpty())
        return QDialog::Rejected;
    return QDialog::Accepted;
}

void TOneKeyImport::Say(const QString &text, int icon)
{
    m_outcome = text;
    ShowMessageBox(text, QStringLiteral("一键导入数据"), icon);
}

void TOneKeyImport::Execute()
{
    TTaskRunner *runner = m_runner.get();
    // The workbook is read here too, so that a large one neither freezes the
    // window nor escapes the cancel button.
    runner->PostStatus(QStringLiteral("正在读取工作簿...."));
    const TXLReadWatch watch = [runner](qint64 cells) {
        runner->PostStatus(QStringLiteral("正在读取工作簿，已读取%1个单元格....").arg(cells));
        return !runner->StopRequested();
    };
    QString readError;
    const bool read = Hooks.ReadWorkbook(m_file, *m_data, m_kind, m_sheet, readError, watch);
    if (runner->StopRequested())
        return;
    if (!read) {
        m_readError = readError.isEmpty() ? QStringLiteral("不是可读的工作簿文件") : readError;
        return;
    }
    runner->PostStatus(QStringLiteral("开始导入数据...."));
    if (runner->StopRequested() || !Hooks.Import)
        return;
    // An exception ends the run as failed with its own words.
    m_result = Hooks.Import(*m_api, *m_data, m_kind, &runner->Task());
    if (m_result.Ok && !runner->StopRequested())
        runner->PostStatus(QStringLiteral("导入数据完成...."));
}

void RunOneKeyImport()
{
    TOneKeyImport import;
    import.Run();
}
