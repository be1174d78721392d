/*
 * Builds the about box entirely in its constructor, as a two-column grid with the logo beside the
 * title and version and a close button at the bottom.
 */
#include "shell/session/frmAbout.h"

#include "AppIcon.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

Tfrmabout::Tfrmabout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于排课系统"));
    auto *grid = new QGridLayout(this);
    imgLogo = new QLabel(this);
    // Fits the icon into 64 by 64 without distortion: a 128 by 64 image would become 64 by 32.
    imgLogo->setPixmap(QPixmap::fromImage(QImage::fromData(AppIconPng()))
                           .scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    lblTitle = new QLabel(QStringLiteral("Lumetra排课"), this);
    QFont f = lblTitle->font();
    // Relative to the label's default font, so a 9 point default gives a 17 point title.
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    lblTitle->setFont(f);
    lblVersion = new QLabel(QStringLiteral("V 1.4"), this);
    lblWarning = new QLabel(QStringLiteral("警告:"), this);
    lblWarningInfo = new QLabel(
        QStringLiteral("本软件受著作权法保护。未经许可，不得复制、修改或传播本软件的全部或部分。"), this);
    lblWarningInfo->setWordWrap(true);
    lblCopyRight = new QLabel(QStringLiteral("Lumetra排课 版权所有"), this);
    btncancel = new QPushButton(QStringLiteral("关闭"), this);
    // Spans rows 0 and 1, next to both title and version.
    grid->addWidget(imgLogo, 0, 0, 2, 1);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(lblWarning, 2, 0);
    grid->addWidget(lblWarningInfo, 2, 1);
    grid->addWidget(lblCopyRight, 3, 0, 1, 2);
    grid->addWidget(btncancel, 4, 1, Qt::AlignRight);
    connect(btncancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    resize(420, 220);
}
