/*
 * Lets the user pick a project file, checks it and logs in to it on database slot 1, through a
 * dialog or directly by OpenAndLoginProject. In the dialog, btnokClick tests the file, closes the
 * open project and starts FLoginTask. LoginTaskExecute then opens the file and checks the password
 * without touching a widget; it posts LoginMessage codes, which LoginTaskMessage turns into button
 * states, status text and the dialog's result. FTaskFile and FTaskPassword carry the input across
 * and have to be set before the start.
 */
#include "shell/session/LoginDialog.h"

#include "AppIcon.h"
#include "core/client/DBClient.h"
#include "core/db/UserInfo.h"
#include "core/notice/Messages.h"
#include "core/service/DBControl.h"
#include "core/settings/Settings.h"
#include "core/startup/QuitOnSignal.h"
#include "core/task/QwThread.h"
#include "core/util/ProjectFileCheck.h"
#include "shell/session/ProjectFiles.h"
#include "shell/session/ProjectPassword.h"
#include "shell/session/RecentFiles.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// A QPointer, so ActiveLoginDialog answers null once the dialog is deleted.
QPointer<Tfrmlogin> g_active;
std::function<void(const QString &)> g_failureHook;
bool g_autoLogin = false;

// Both ways of logging in use this one account name; only the password comes from the user.
const QString kAdmin = QStringLiteral("管理员");

void reportFailure(const QString &text)
{
    if (g_failureHook)
        g_failureHook(text);
}

// Opens the file on slot 1 and checks the administrator's password there;
// the typed password is not kept once checked.
bool openAndCheck(const QString &path, const QString &password, QString &msg, bool &opened)
{
    // Cleared first so that callers can tell two failures apart: false means there is nothing to
    // close, true with a false result means the password was refused and slot 1 is still open.
    opened = false;
    TDBControl *dc = TDBControl::Current();
    if (!dc) {
        msg = QStringLiteral("数据中心未创建");
        return false;
    }
    if (!dc->OpenProjectDatabase(path, 1, msg))
        return false;
    opened = true;
    TUserInfo &user = UserInfo();
    user.username = kAdmin;
    user.password = password;
    const bool ok = DBCommonLogin(msg, 1);
    user.password.clear();
    return ok;
}
} // namespace

// Choosing the last recent file at the end already makes it the current project, before the user
// does anything. A preset path given to ShowLogin replaces it afterwards.
Tfrmlogin::Tfrmlogin(QWidget *parent) : QDialog(parent), FLoginTask(this)
{
    g_active = this;
    setObjectName(QStringLiteral("frmlogin"));
    setWindowTitle(QStringLiteral("登录"));
    setWindowIcon(QIcon(QPixmap::fromImage(QImage::fromData(AppIconPng()))));
    auto *root = new QVBoxLayout(this);

    pnlmidtop = new QWidget(this);
    pnlmidtop->setObjectName(QStringLiteral("pnlmidtop"));
    auto *top = new QHBoxLayout(pnlmidtop);
    imgLogo = new QLabel(pnlmidtop);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(QPixmap::fromImage(QImage::fromData(AppIconPng()))
                           .scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *welcome = new QLabel(pnlmidtop);
    welcome->setObjectName(QStringLiteral("lblWelcome"));
    welcome->setText(QStringLiteral("<span style='font-size:26pt; color:#FFB480; font-weight:bold;'>"
                                    "欢迎使用Lumetra排课</span>&nbsp;&nbsp;"
                                    "<span style='font-size:14pt; color:#FF0000;'>V 1.4</span>"));
    top->addWidget(imgLogo);
    top->addWidget(welcome, 1);
    root->addWidget(pnlmidtop);

    auto *grid = new QGridLayout;
    lbltimetable = new QLabel(QStringLiteral("课表名称"), this);
    edttimetable = new QLineEdit(this);
    edttimetable->setObjectName(QStringLiteral("edttimetable"));
    edttimetable->setAccessibleName(QStringLiteral("课表名称"));
    // Read-only because it shows just a display name; btnokClick takes the path from
    // CurrentProjectFile, not from this text.
    edttimetable->setReadOnly(true);
    QAction *recentButton =
        edttimetable->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    recentButton->setToolTip(QStringLiteral("最近打开的课表"));
    connect(recentButton, &QAction::triggered, this, [this] { edttimetableEditButtons0Click(); });
    lblpassword = new QLabel(QStringLiteral("课表密码"), this);
    edtpassword = new QLineEdit(this);
    edtpassword->setObjectName(QStringLiteral("edtpassword"));
    edtpassword->setAccessibleName(QStringLiteral("课表密码"));
    edtpassword->setEchoMode(QLineEdit::Password);
    lblWarning1 = new QLabel(QStringLiteral("密码默认为空"), this);
    lblWarning1->setObjectName(QStringLiteral("lblWarning1"));
    lblWarning1->setVisible(false); // until a project with an empty password is chosen
    lbltimetable->setBuddy(edttimetable);
    lblpassword->setBuddy(edtpassword);
    grid->addWidget(lbltimetable, 0, 0);
    grid->addWidget(edttimetable, 0, 1);
    grid->addWidget(lblpassword, 1, 0);
    grid->addWidget(edtpassword, 1, 1);
    grid->addWidget(lblWarning1, 1, 2);
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);

    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    lblError->setVisible(false);
    root->addWidget(lblError);
    lblWarning = new QLabel(QStringLiteral("友情提醒：第一次用先点“新建课表”，再点“登录”"), this);
    root->addWidget(lblWarning);

    auto *buttons = new QHBoxLayout;
    btnnew = new QPushButton(QStringLiteral("新建课表"), this);
    btnopen = new QPushButton(QStringLiteral("打开课表"), this);
    btnopen->setToolTip(QStringLiteral("切换课表"));
    btnok = new QPushButton(QStringLiteral("登录"), this);
    // Enter in the password field therefore starts the login.
    btnok->setDefault(true);
    btncancel = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(btnnew);
    buttons->addWidget(btnopen);
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    root->addLayout(buttons);
    connect(btnnew, &QPushButton::clicked, this, [this] { btnnewClick(); });
    connect(btnopen, &QPushButton::clicked, this, [this] { btnopenClick(); });
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });

    pmMain = new QMenu(this);
    pmMain->setObjectName(QStringLiteral("pmMain"));

    // The handlers are in place before any start. OnFinish stays empty because the outcome arrives
    // through OnMessage.
    FLoginTask.OnExecute = [this] { LoginTaskExecute(); };
    FLoginTask.OnFinish = [](quint16, const QVariant &) {};
    FLoginTask.OnMessage = [this](quint16 code, const QVariant &data) {
        LoginTaskMessage(code, data.toString());
    };

    FillRecentMenu();
    const QString last = LastRecentFile();
    if (!last.isEmpty())
        ChooseFile(last);
    resize(640, 300);
}

Tfrmlogin::~Tfrmlogin()
{
    // A running login uses this dialog: wait for it before anything goes.
    // Its open stops at once (a large file's check takes minutes).
    FLoginTask.SetStop(true);
    FLoginTask.WaitFor();
}

bool Tfrmlogin::LoginRunning() const
{
    return FLoginTask.IsRunning();
}

// The path is not checked here. Recent entries are tested by RecentMenuClick, and btnokClick tests
// whatever was chosen before using it.
void Tfrmlogin::ChooseFile(const QString &path)
{
    SetCurrentProjectFile(path);
    edttimetable->setText(ProjectDisplayName(path));
    edttimetable->setToolTip(path);
    // The hint holds only while it is true of the chosen project.
    lblWarning1->setVisible(ProjectHasEmptyPassword(path));
}

void Tfrmlogin::ShowStatus(const QString &text, bool ok)
{
    lblError->setStyleSheet(ok ? QStringLiteral("color:#008000;") : QStringLiteral("color:#FF0000;"));
    lblError->setText(text);
    lblError->setVisible(true);
}

void Tfrmlogin::FillRecentMenu()
{
    BuildRecentMenu(pmMain, true, [this](QAction *a) { RecentMenuClick(a); });
}

void Tfrmlogin::RecentMenuClick(QAction *item)
{
    // The list window may have changed the entries, so the menu is rebuilt even when nothing was
    // chosen; item is not used after that, as the rebuild may replace the actions.
    if (IsRecentManagementItem(item)) {
        QString chosen;
        if (ShowRecentFiles(&chosen) && QFileInfo(chosen).isFile())
            ChooseFile(chosen);
        FillRecentMenu();
        return;
    }
    const QString path = RecentMenuPath(item);
    // An entry whose file has gone does nothing when clicked.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        ChooseFile(path);
}

void Tfrmlogin::edttimetableEditButtons0Click()
{
    if (pmMain->isEmpty())
        return;
    pmMain->popup(edttimetable->mapToGlobal(QPoint(0, edttimetable->height())));
}

void Tfrmlogin::btnopenClick()
{
    QString path;
    if (ChooseProjectFile(path))
        ChooseFile(path);
}

void Tfrmlogin::btnnewClick()
{
    QString path;
    if (NewProjectFile(path, false))
        ChooseFile(path);
}

void Tfrmlogin::btnokClick()
{
    // The button is disabled only when the worker's first message arrives. This test covers the
    // gap until then, and also calls that do not come from the button.
    if (FLoginTask.IsRunning())
        return;
    lblError->clear();
    lblError->setVisible(false);
    const QString file = CurrentProjectFile();
    QString problem;
    if (file.isEmpty()) {
        problem = QStringLiteral("请选择要登录的课表");
    } else {
        // A missing file gets its own text, which asks for another choice; the other path problems
        // share PathProblemText.
        const TPathProblem p = CheckProjectPath(file);
        if (p == TPathProblem::Missing)
            problem = QStringLiteral("您要登录的课表(%1)不存在，请重新选择课表！").arg(file);
        else if (p != TPathProblem::None)
            problem = PathProblemText(p, file);
    }
    if (!problem.isEmpty()) {
        // Reported before the window opens, so the hook does not depend on when the user closes
        // it.
        reportFailure(problem);
        ShowTextWindow(BulletLine(problem));
        return;
    }
    // The header is checked while the open project is still open: a refusal
    // leaves it as it was.
    if (!IsSQLiteFile(file)) {
        const QString text = QStringLiteral("非法的课表文件，操作被取消");
        reportFailure(text);
        ShowMessageBox(text);
        return;
    }
    // Slot 1 is freed for the new file only after the checks above have passed. From here on, a
    // failed login leaves no project open.
    if (TDBControl *dc = TDBControl::Current())
        dc->CloseProjectDatabase(1);
    UserInfo().username = kAdmin;
    // The worker reads these copies and not the widgets, which stay usable during the login.
    FTaskFile = file;
    // Untrimmed, as the password dialog stores it.
    FTaskPassword = edtpassword->text();
    // Counted before the start, so a start that fails counts as well.
    ++FTasksStarted;
    if (!FLoginTask.Start()) {
        // No worker will run to clear the password, so it is cleared here. The button needs no
        // restoring, as it was not disabled yet.
        FTaskPassword.clear();
        const QString text = ThreadStartFailedText(QStringLiteral("打开课表"));
        ShowStatus(text, false);
        reportFailure(text);
        ShowMessageBox(text);
    }
}

// Posts Disable first and Restore last, with the outcome between them: Succeeded, Failed when the
// file did not open or an exception came, Refused when it opened but the password check failed.
void Tfrmlogin::LoginTaskExecute()
{
    FLoginTask.PostMessage(LoginMessage::Disable, QStringLiteral("禁用状态"));
    try {
        QString msg;
        bool opened = false;
        if (openAndCheck(FTaskFile, FTaskPassword, msg, opened)) {
            // Loaded before Succeeded is posted, so the settings are in place when the dialog
            // closes. An exception in either call ends as Failed.
            TSettings::Load();
            TLocalSettings::Load();
            FLoginTask.PostMessage(LoginMessage::Started, QStringLiteral("开始登录系统..."));
            FLoginTask.PostMessage(LoginMessage::Succeeded, QStringLiteral("登录完成"));
        } else if (!opened) {
            FLoginTask.PostMessage(LoginMessage::Failed, msg.isEmpty()
                                                             ? QStringLiteral("登录失败")
                                                             : QStringLiteral("登录失败：%1").arg(msg));
        } else {
            // Refused means the file is open, so it is closed again. The text posted is fixed; msg
            // is used only when the open failed.
            if (TDBControl *dc = TDBControl::Current())
                dc->CloseProjectDatabase(1);
            FLoginTask.PostMessage(LoginMessage::Refused, QStringLiteral("登录出错，请检查账户密码"));
        }
    } catch (const std::exception &e) {
        FLoginTask.PostMessage(LoginMessage::Failed,
                               QStringLiteral("登录失败：%1").arg(QString::fromUtf8(e.what())));
    }
    FTaskPassword.clear();
    FLoginTask.PostMessage(LoginMessage::Restore, QStringLiteral("恢复状态"));
}

void Tfrmlogin::LoginTaskMessage(int code, const QString &text)
{
    switch (code) {
    case LoginMessage::Disable:
        btnok->setEnabled(false);
        break;
    case LoginMessage::Started:
        ShowStatus(text, true);
        break;
    case LoginMessage::Succeeded:
        // Only a file that was logged in to enters the recent list. FTaskFile is used because it
        // names what the worker opened, even if another file was chosen meanwhile.
        AddRecentFile(FTaskFile);
        setResult(QDialog::Accepted);
        done(QDialog::Accepted);
        break;
    case LoginMessage::Refused:
        ShowStatus(text, false);
        reportFailure(text);
        FLoginTask.SetStop(true);
        // 0 is QDialog::Rejected; Restore, which follows, then moves the focus to the password.
        setResult(0);
        break;
    case LoginMessage::Failed:
        ShowStatus(text, false);
        reportFailure(text);
        setResult(0);
        break;
    case LoginMessage::Restore:
        btnok->setEnabled(true);
        // A refused login leaves the user at the password again, not at the
        // next button in the tab order (退出) that took the focus meanwhile.
        if (result() != QDialog::Accepted) {
            edtpassword->setFocus();
            edtpassword->selectAll();
        }
        break;
    default:
        break;
    }
}

bool ShowLogin(const QString &presetFile)
{
    // Once the program has been asked to end, no dialog is created and the answer is the same as
    // for a cancelled login.
    if (TerminationRequested())
        return false;
    auto *dialog = new Tfrmlogin;
    if (!presetFile.isEmpty())
        dialog->ChooseFile(presetFile);
    // A zero timer fires only once exec runs its event loop, so the click comes with the dialog
    // already running. With dialog as its context, the call is dropped if the dialog is gone.
    if (g_autoLogin)
        QTimer::singleShot(0, dialog, [dialog] { dialog->btnokClick(); });
    const bool ok = dialog->exec() == QDialog::Accepted;
    // Deleted before slot 1 is closed below: the destructor waits for the worker, so no login can
    // open the slot again after the close.
    delete dialog;
    // Closed (or ended by a signal) while a login was still running: what it
    // opened is not left open.
    if (!ok)
        if (TDBControl *dc = TDBControl::Current())
            dc->CloseProjectDatabase(1);
    return ok;
}

Tfrmlogin *ActiveLoginDialog()
{
    return g_active.data();
}

void SetLoginFailureHook(std::function<void(const QString &)> hook)
{
    // An empty function switches the reporting off.
    g_failureHook = std::move(hook);
}

void SetAutoLogin(bool on)
{
    g_autoLogin = on;
}

// The same login without a dialog, run to its end on the caller's thread. On false, msg holds the
// reason as far as the failing step gave one; the failure hook is not called.
bool OpenAndLoginProject(const QString &path, const QString &password, QString &msg)
{
    if (!QFileInfo(path).isFile()) {
        msg = QStringLiteral("您要登录的课表(%1)不存在，请重新选择课表！").arg(path);
        return false;
    }
    // From here on the path is the current project file, even if a later step fails; a missing
    // file has left it unchanged.
    SetCurrentProjectFile(path);
    if (!IsSQLiteFile(path)) {
        msg = QStringLiteral("非法的课表文件，操作被取消");
        return false;
    }
    // Comes after the header check, so a file that is not SQLite leaves the open project open.
    if (TDBControl *dc = TDBControl::Current())
        dc->CloseProjectDatabase(1);
    bool opened = false;
    if (!openAndCheck(path, password, msg, opened)) {
        // Current() needs no null test here, because opened is true only if openAndCheck found a
        // TDBControl.
        if (opened)
            TDBControl::Current()->CloseProjectDatabase(1);
        return false;
    }
    TSettings::Load();
    TLocalSettings::Load();
    AddRecentFile(path);
    return true;
}
