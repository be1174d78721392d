/*
 * Lets the logged-in user change their own password. The constructor builds the fields,
 * InitControls fills in the user name and the translated captions, and DoSave checks the input,
 * hashes the new password and sends it as an update of the user's row. A refusal or failure leaves
 * the dialog open; it closes itself only after a successful update.
 */
#include "shell/session/frmEditPassword.h"

#include "core/client/DBClient.h"
#include "core/db/UserInfo.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/util/PasswordHash.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{
// The stored password of the logged-in user matches the text: checked by
// the login itself, so the typed password is never kept in memory.
bool passwordMatches(const QString &password)
{
    // DBCommonLogin takes no password argument, so the text passes through the shared user record
    // and is cleared again whether the login succeeds or not.
    TUserInfo &user = UserInfo();
    user.password = password;
    QString msg;
    const bool ok = DBCommonLogin(msg, 1);
    user.password.clear();
    return ok;
}

QLineEdit *passwordEdit(QWidget *parent, const QString &name, const QString &accessible)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->setEchoMode(QLineEdit::Password);
    return e;
}
} // namespace

Tfrmeditpassword::Tfrmeditpassword(QWidget *parent) : TfrmBaseInfoV(parent)
{
    setWindowTitle(QStringLiteral("修改密码"));
    auto *form = new QFormLayout;
    Label1 = new QLabel(QStringLiteral("当前用户"), pnlclient);
    edtuser = new QLineEdit(pnlclient);
    edtuser->setObjectName(QStringLiteral("edtuser"));
    edtuser->setAccessibleName(QStringLiteral("当前用户"));
    edtuser->setReadOnly(true);
    // The three password captions stay blank until InitControls sets them, which is why the edits
    // get accessible names of their own.
    lblOldPassword = new QLabel(pnlclient);
    lblNewPassword = new QLabel(pnlclient);
    lblConfirmPassword = new QLabel(pnlclient);
    edtOldPassword = passwordEdit(pnlclient, QStringLiteral("edtOldPassword"), QStringLiteral("旧密码"));
    edtNewPassword = passwordEdit(pnlclient, QStringLiteral("edtNewPassword"), QStringLiteral("新密码"));
    edtConfirmPassword =
        passwordEdit(pnlclient, QStringLiteral("edtConfirmPassword"), QStringLiteral("确认密码"));
    form->addRow(Label1, edtuser);
    form->addRow(lblOldPassword, edtOldPassword);
    form->addRow(lblNewPassword, edtNewPassword);
    form->addRow(lblConfirmPassword, edtConfirmPassword);
    ClientLayout->addLayout(form);
    WireEnterKey(edtConfirmPassword);
    resize(380, 240);
}

void Tfrmeditpassword::InitControls()
{
    // The base class goes first so that the settings below have the last word.
    TfrmBaseInfoV::InitControls();
    chkContinue->setVisible(false);
    edtuser->setText(UserInfo().username);
    setWindowTitle(QStringLiteral("修改密码"));
    lblOldPassword->setText(GetLangText(QStringLiteral("旧密码")));
    lblNewPassword->setText(GetLangText(QStringLiteral("新密码")));
    lblConfirmPassword->setText(GetLangText(QStringLiteral("确认密码")));
}

void Tfrmeditpassword::DoSave()
{
    // A password is exactly what was typed, blanks included: the login
    // compares it untrimmed too.
    const QString oldPassword = edtOldPassword->text();
    const QString newPassword = edtNewPassword->text();
    const QString confirm = edtConfirmPassword->text();
    auto refuse = [](const QString &key, QLineEdit *focus) {
        ShowMessageBox(GetLangText(key));
        focus->setFocus();
    };
    // The order decides which message appears: with old "a", new "a" and confirmation "b" the user
    // hears that old and new are the same, not that the confirmation differs.
    if (!passwordMatches(oldPassword))
        return refuse(QStringLiteral("旧密码输入有误，请重新输入"), edtOldPassword);
    if (newPassword == oldPassword)
        return refuse(QStringLiteral("旧密码与新密码输入不能一致"), edtNewPassword);
    if (newPassword != confirm)
        return refuse(QStringLiteral("新密码与确认密码输入不一致"), edtNewPassword);
    // MakePasswordHash reports failure through this flag; returning then, before a request is
    // built, keeps the old password in force.
    bool hashed = true;
    const QString stored = MakePasswordHash(confirm, 0, &hashed);
    if (!hashed) {
        ShowMessageBox(GetLangText(QStringLiteral("密码加密失败，密码未修改")));
        return;
    }
    const int userId = UserInfo().id;
    TRemoteApi &api = *EditContext;
    api.ResetRequest();
    api.AddGroup(QStringLiteral("res.users"));
    api.AddUpdate(QStringLiteral("id=%1").arg(userId), userId);
    api.SetDataString(QStringLiteral("password"), stored);
    // Emptied in the same update, so no earlier value is left beside the new hash.
    api.SetDataString(QStringLiteral("password_crypt"), QString());
    QString msg;
    // Zero or less counts as failure: the entries stay in place for another try, and msg is shown
    // if there is one.
    if (api.Execute(msg, true, false) > 0) {
        ShowMessageBox(GetLangText(QStringLiteral("密码修改成功")));
        AcceptAndClose();
        return;
    }
    if (!msg.isEmpty())
        ShowMessageBox(msg);
}
