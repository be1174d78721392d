#pragma once
// The page shown for a view whose form is not part of this build yet: its
// caption and a plain notice, so a menu entry never leads nowhere.
#include "shell/baseforms/frmbaseeview.h"

class QLabel;

class TfrmPendingView : public Tfrmbaseeview
{
    Q_OBJECT
public:
    TfrmPendingView(const QString &className, const QString &caption, QWidget *parent = nullptr);

    static QString NoticeText() { return QStringLiteral("该功能尚未完成"); }
    QString ViewClass() const { return FClassName; }
    QLabel *lblCaption = nullptr;
    QLabel *lblNotice = nullptr;

private:
    QString FClassName;
};
