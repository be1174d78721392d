/*
 * Joins a line edit and a "..." button into one widget whose value is simply the edit's text, so a
 * typed and a picked folder reach the caller the same way.
 */
#include "timetable/export/FolderEdit.h"

#include "core/ui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TFolderEdit::TFolderEdit(const QString &accessibleName, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    Edit = new QLineEdit(this);
    Edit->setAccessibleName(accessibleName);
    Browse = new QToolButton(this);
    Browse->setText(QStringLiteral("..."));
    Browse->setToolTip(QStringLiteral("选择目录"));
    Browse->setAccessibleName(QStringLiteral("选择目录"));
    layout->addWidget(Edit, 1);
    layout->addWidget(Browse);
    setFocusProxy(Edit);
    connect(Browse, &QToolButton::clicked, this, &TFolderEdit::browse);
}

QString TFolderEdit::text() const
{
    return Edit->text();
}

void TFolderEdit::setText(const QString &text)
{
    Edit->setText(text);
}

void TFolderEdit::browse()
{
    // The dialog opens at the folder already entered, or at FileDialogFolder() when there is none.
    // Cancelling returns an empty string, which leaves the text alone.
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("选择目录"), Edit->text().isEmpty() ? FileDialogFolder() : Edit->text());
    if (!chosen.isEmpty())
        Edit->setText(QDir::toNativeSeparators(chosen));
}
