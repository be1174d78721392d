/*
 * Lays out a read-only text box with copy, confirm and close buttons. The caller fills redtMsg,
 * and the title if it wants another, before running the dialog. The buttons end it with different
 * result codes, except for copy, which leaves it open.
 */
#include "core/ui/ShowMsgBox.h"

#include "core/ui/Clipboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

Tfrmshowmsgbox::Tfrmshowmsgbox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmshowmsgbox"));
    setWindowTitle(QStringLiteral("信息显示"));
    resize(560, 380);

    lblInfo = new QLabel(QStringLiteral("下列字段无效："), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    redtMsg = new QTextEdit(this);
    redtMsg->setObjectName(QStringLiteral("redtMsg"));
    redtMsg->setReadOnly(true);
    btnok = new QPushButton(QStringLiteral("确认"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btncancel = new QPushButton(QStringLiteral("关闭"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    btcopy = new QPushButton(QStringLiteral("复制到粘贴板"), this);
    btcopy->setObjectName(QStringLiteral("btcopy"));
    // Takes the copy button out of the candidates for the Enter key, which push buttons in a
    // dialog otherwise are.
    btcopy->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btcopy);
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    // The stretch gives all extra height to the text.
    layout->addWidget(redtMsg, 1);
    layout->addLayout(buttons);

    connect(btnok, &QPushButton::clicked, this, &Tfrmshowmsgbox::btnokClick);
    connect(btncancel, &QPushButton::clicked, this, &Tfrmshowmsgbox::btncancelClick);
    connect(btcopy, &QPushButton::clicked, this, &Tfrmshowmsgbox::btcopyClick);
}

void Tfrmshowmsgbox::btnokClick()
{
    done(1);
}

void Tfrmshowmsgbox::btncancelClick()
{
    // 2 differs from both QDialog::Accepted (1) and the 0 that Esc returns, so a caller can tell
    // the three apart.
    done(2);
}

void Tfrmshowmsgbox::btcopyClick()
{
    // Copies the whole text, whatever part is selected.
    SetClipboardText(redtMsg->toPlainText());
}
