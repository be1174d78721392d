#pragma once
// The one base of every view form. A form lives either as a page (a child
// widget of the page host) or as a window of its own (often modal), and
// knows which. Its set-up runs once after the whole object exists
// (FormCreate), because the hooks it calls are virtual: create forms with
// CreateForm<T>(...), or let the first show, notice or refresh run it.
#include "shell/baseforms/RegProc.h"

#include <QDialog>
#include <QPixmap>

class TBaseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr);
    ~TBaseForm() override;

    // Makes the form a page: a plain child widget of the host (the host lays
    // it out and frees it).
    void EmbedIn(QWidget *host);
    bool IsPage() const { return !isWindow(); }

    // Runs FormCreate once.
    void EnsureCreated();
    bool Created() const { return FCreated; }

    // Closes the window, or asks the main window to close the active page.
    void CloseForm();

    TRegProc Actions;
    // Adds or replaces a named action.
    void RegisterAction(const QString &name, TRegProc::TMethod method);

    // 3: the painted gradient of the list, dialog, work and tool bases;
    // anything else paints as a plain form.
    int BackStyle = 0;
    // The gradient as painted at this size (cached until the size changes).
    const QPixmap &BackBitmap();

protected:
    // Builds the form's objects and calls the base's creation hooks.
    virtual void FormCreate() {}
    // WM_USER+3: code (lParam) and parameter (wParam).
    virtual void WMViewCommand(int code, int param) {}

    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void done(int r) override;

private:
    bool FCreated = false;
    bool FCreating = false;
    QPixmap FBackBitmap;
};

template <class T, class... Args> T *CreateForm(Args &&...args)
{
    T *form = new T(std::forward<Args>(args)...);
    form->EnsureCreated();
    return form;
}
