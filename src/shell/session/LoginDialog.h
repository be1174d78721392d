#pragma once
// The login dialog: pick a project file, type its password and log in. The
// project is opened and the password checked on a background task while the
// dialog stays responsive.
#include "core/task/QwThread.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// What the login task reports to the dialog, in the order it happens.
namespace LoginMessage
{
inline constexpr int Disable = 1;   // 登录 is disabled while the task runs
inline constexpr int Started = 2;   // the file opened, logging in
inline constexpr int Succeeded = 3; // the dialog closes accepted
inline constexpr int Refused = 4;   // wrong password: the task stops
inline constexpr int Failed = 5;    // the file could not be opened
inline constexpr int Restore = 6;   // 登录 is enabled again
} // namespace LoginMessage

class Tfrmlogin : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmlogin(QWidget *parent = nullptr);
    ~Tfrmlogin() override;

    QLabel *lbltimetable;
    QLineEdit *edttimetable;
    QLabel *lblpassword;
    QLineEdit *edtpassword;
    QLabel *lblWarning1;
    QPushButton *btnopen;
    QPushButton *btnok;
    QPushButton *btncancel;
    QPushButton *btnnew;
    QLabel *lblWarning;
    QLabel *lblError;
    QLabel *imgLogo;
    QWidget *pnlmidtop;
    QMenu *pmMain;

    // Preselects a file (it still needs 登录).
    void ChooseFile(const QString &path);
    // How many login tasks were started (a double 登录 starts one).
    int TasksStarted() const { return FTasksStarted; }
    bool LoginRunning() const;

    void btnokClick();
    void btnopenClick();
    void btnnewClick();
    void btncancelClick() { done(QDialog::Rejected); }
    void edttimetableEditButtons0Click();

private:
    void LoginTaskExecute();
    void LoginTaskMessage(int code, const QString &text);
    void RecentMenuClick(QAction *item);
    void FillRecentMenu();
    void ShowStatus(const QString &text, bool ok);

    TQwthread FLoginTask;
    QString FTaskFile;
    QString FTaskPassword;
    int FTasksStarted = 0;
};

// Creates the dialog, preselects presetFile when not empty, shows it
// modally; True when the login succeeded.
bool ShowLogin(const QString &presetFile);
// The login dialog on screen, for a second start that brings it forward.
Tfrmlogin *ActiveLoginDialog();
// Called with each refusal or failure text of a login (for a start from a
// script, which reads them on standard error).
void SetLoginFailureHook(std::function<void(const QString &)> hook);
// Presses 登录 as soon as the dialog shows (the start-up's --login).
void SetAutoLogin(bool on);

// Opens the project and logs the administrator in with the password on the
// calling thread; records the file on success.
bool OpenAndLoginProject(const QString &path, const QString &password, QString &msg);
