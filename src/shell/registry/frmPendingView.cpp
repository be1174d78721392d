/*
 * Builds a static page with a view's caption in large bold type above a notice; the object name
 * drops a leading T, and CreateViewForm later adds a number to it.
 */
#include "shell/registry/frmPendingView.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmPendingView::TfrmPendingView(const QString &className, const QString &caption, QWidget *parent)
    : Tfrmbaseeview(parent), FClassName(className)
{
    // The form's own name, as a designed form would carry it.
    setObjectName(className.startsWith(QLatin1Char('T')) ? className.mid(1) : className);
    setWindowTitle(caption);
    auto *lay = new QVBoxLayout(this);
    // With 1 part above and 2 below, the texts sit a third of the way down the free height.
    lay->addStretch(1);
    lblCaption = new QLabel(caption, this);
    lblCaption->setAlignment(Qt::AlignCenter);
    QFont f = lblCaption->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    lblCaption->setFont(f);
    lblNotice = new QLabel(NoticeText(), this);
    lblNotice->setAlignment(Qt::AlignCenter);
    lay->addWidget(lblCaption);
    lay->addWidget(lblNotice);
    lay->addStretch(2);
    resize(640, 420);
}
