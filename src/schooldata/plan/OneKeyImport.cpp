#include "schooldata/plan/OneKeyImport.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "core/task/QwThread.h"
#include "core/task/TaskEvents.h"
#include "core/xls/WorkbookHooks.h"
#include "coursedata/TeachingPlanWorkbook.h"
#include "engine/job/SchedulerQueries.h"
#include "engine/ui/TaskDialog.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"

#include <QDir>

#include <exception>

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

TOneKeyImportHooks defaultHooks()
{
    TOneKeyImportHooks h;
    h.ShowSchoolSettings = [] { return ShowSchoolSettings(); };
    h.ChooseWorkbook = [] {
        const auto &ask = WorkbookDialogs().OpenFileName;
        return ask ? ask(QStringLiteral("打开"), QDir::currentPath(), WorkbookFileFilter()) : QString();
    };
    h.ReadWorkbook = [](const QString &fileName, TQMemTable &data, int &kind, QString &sheet, QString &msg,
                        const TXLReadWatch &watch) {
        return ReadTeachingPlanFile(fileName, data, kind, msg, watch, &sheet);
    };
    h.Import = [](TRemoteApi &api, TQMemTable &data, int kind, TQwthread *task) {
        return kind == TeachingPlanKind::CrossTab ? ImportTeachingPlanCrossTab(api, data, task)
                                                  : ImportTeachingPlan(api, data, task);
    };
    h.CheckClassHours = [](TRemoteApi &api) { return CheckClassHoursData(api); };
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
    return QStringLiteral("导入失败，数据未导入。%1以下行有错误：\n").arg(sheetPart(sheet)) +
           r.Errors.join(QLatin1Char('\n'));
}

TOneKeyImport::TOneKeyImport(QObject *parent)
    : QObject(parent), Hooks(defaultHooks()), m_api(std::make_unique<TRemoteApi>()),
      m_data(std::make_unique<TQMemTable>()), m_task(std::make_unique<TQwthread>(this))
{
    m_task->OnExecute = [this] { Execute(); };
    m_task->OnMessage = [this](quint16 code, const QVariant &data) { TaskMessage(code, data); };
    m_task->OnFinish = [this](quint16, const QVariant &) { TaskFinished(); };
}

TOneKeyImport::~TOneKeyImport()
{
    // The worker uses this object: stop and wait before anything goes.
    m_task->SetStop(true);
    m_task.reset();
    delete m_dialog.data();
}

TfrmTaskDialog *TOneKeyImport::Dialog() const
{
    return m_dialog;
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
    if (m_file.isEmpty() || !Hooks.ReadWorkbook || m_task->IsRunning())
        return -1;
    m_result = TPlanImportResult();
    m_readError.clear();
    m_raised.clear();
    m_sheet.clear();
    m_classHoursChecked = false;
    auto *dialog = new TfrmTaskDialog(nullptr);
    m_dialog = dialog;
    dialog->Tag = this;
    dialog->Start();
    m_task->Start();
    const int result = dialog->exec();
    // The dialog ends with the task's end notice: wait for the work itself
    // before its results are read.
    m_task->WaitFor();
    delete dialog;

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
        return result;
    }
    if (result != QDialog::Accepted || !m_result.Ok)
        return result;
    PostToView(QPointer<QObject>(ViewPageHost() ? ViewPageHost()->ActiveForm() : nullptr), ViewCode::Reload);
    Say(ImportSuccessText(m_result, m_sheet), MB::ICONINFORMATION);
    // The check runs only after an import that really went through.
    if (Hooks.CheckClassHours) {
        m_classHoursChecked = true;
        Hooks.CheckClassHours(*m_api);
    }
    return result;
}

void TOneKeyImport::Say(const QString &text, int icon)
{
    m_outcome = text;
    ShowMessageBox(text, QStringLiteral("一键导入数据"), icon);
}

void TOneKeyImport::Execute()
{
    TQwthread *task = m_task.get();
    // The workbook is read here too, so that a large one neither freezes the
    // window nor escapes the cancel button.
    task->PostText(QStringLiteral("正在读取工作簿...."), 1);
    const TXLReadWatch watch = [task](qint64 cells) {
        task->PostText(QStringLiteral("正在读取工作簿，已读取%1个单元格....").arg(cells), 1);
        return !task->Stop();
    };
    QString readError;
    const bool read = Hooks.ReadWorkbook(m_file, *m_data, m_kind, m_sheet, readError, watch);
    if (task->Stop())
        return;
    if (!read) {
        m_readError = readError.isEmpty() ? QStringLiteral("不是可读的工作簿文件") : readError;
        return;
    }
    task->PostText(QStringLiteral("开始导入数据...."), 1);
    if (task->Stop() || !Hooks.Import)
        return;
    try {
        m_result = Hooks.Import(*m_api, *m_data, m_kind, task);
    } catch (const std::exception &e) {
        // Its own words, so the box can say what went wrong.
        m_raised = QString::fromUtf8(e.what());
        return;
    }
    if (m_result.Ok && !task->Stop())
        task->PostText(QStringLiteral("导入数据完成...."), 1);
}

void TOneKeyImport::TaskMessage(int code, const QVariant &data)
{
    switch (code) {
    case TaskCode::Raised:
        m_raised = data.toString().isEmpty() ? QStringLiteral("导入数据时发生异常") : data.toString();
        break;
    case TaskCode::Stopped:
        m_task->SetStop(true);
        break;
    case TaskCode::Progress:
        if (m_dialog) {
            const QVariantList v = data.toList();
            if (v.size() >= 2)
                m_dialog->SetProgress(v.at(0).toInt(), v.at(1).toInt()); // total, position
        }
        break;
    case TaskCode::Text:
    case TaskCode::Text2:
        if (m_dialog)
            m_dialog->SetInfo(data.toString());
        break;
    default:
        break;
    }
}

void TOneKeyImport::TaskFinished()
{
    // A stop or a refused workbook ends the dialog with Cancel, a failure
    // with Abort, else OK.
    int code = 0;
    if (!m_raised.isEmpty() ||
        (!m_result.Ok && !m_result.Cancelled && m_readError.isEmpty() && !m_task->Stop()))
        code = 2;
    else if (m_task->Stop() || m_result.Cancelled || !m_readError.isEmpty())
        code = 1;
    PostMessageTo(QPointer<QObject>(this), new TPostedMessage(WinMsg::TaskNotify, code));
}

bool TOneKeyImport::event(QEvent *e)
{
    const TPostedMessage *m = AsPostedMessage(e, WinMsg::TaskNotify);
    if (!m)
        return QObject::event(e);
    if (m->Code == 3) { // the dialog's cancel button
        m_task->SetStop(true);
        return true;
    }
    if (m_dialog && m_dialog->isVisible())
        m_dialog->done(m->Code == 0 ? QDialog::Accepted : m->Code == 1 ? QDialog::Rejected : Abort);
    return true;
}

void RunOneKeyImport()
{
    TOneKeyImport import;
    import.Run();
}
