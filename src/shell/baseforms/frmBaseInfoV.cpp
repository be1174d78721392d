/*
 * Lays out an edit dialog with a client area above a button bar, and routes Enter and the buttons
 * into one save sequence. Showing the dialog calls LoadRecord; 确认 leads to DoOk, which runs
 * Validate, clears the old edit values and calls DoSave. Derived dialogs fill in those hooks, and
 * AcceptAndClose is there to end the dialog as accepted. Enter takes one of two paths: inputs
 * given to WireEnterKey act when the key is released, other one-line inputs when it is pressed.
 */
#include "shell/baseforms/frmBaseInfoV.h"

#include "core/lang/LangText.h"
#include "core/remote/RemoteApi.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/datagrid/BaseDBTreeFun.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
QPushButton *BarButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(GetLangText(text), parent);
    b->setObjectName(name);
    // Enter is the dialog's to route (keyPressEvent): never a focused button's.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setMinimumSize(88, 30);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A field whose Enter means "done": a line edit (also the one inside a spin
// or combo box), a spin box or a drop-down list, but not a grid's cell editor.
bool IsOneLineInput(const QWidget *w)
{
    if (!w || !(qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
                qobject_cast<const QComboBox *>(w)))
        return false;
    // Looks for an item view among the parents, up to the window. A line edit opened inside a
    // table cell finds the table and is refused, so Enter there does not save the dialog.
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p))
            return false;
    return true;
}
} // namespace

TfrmBaseInfoV::TfrmBaseInfoV(QWidget *parent)
    : TBaseForm(parent), EditContext(std::make_unique<TRemoteApi>()),
      MainGridHelper(std::make_unique<TBaseDBGridEh>()), DetailGridHelper(std::make_unique<TBaseDBGridEh>()),
      TreeHelper(std::make_unique<TBaseDBTreeFun>())
{
    // The name is looked up when the item is picked, so actions registered after this constructor
    // are found too.
    MainGridHelper->OnPopupCommand = [this](const QString &name) { Actions.Call(name); };
    DetailGridHelper->OnPopupCommand = [this](const QString &name) { Actions.Call(name); };
    setObjectName(QStringLiteral("frmBaseInfoV"));
    setSizeGripEnabled(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    pnlclient = new QWidget(this);
    pnlclient->setObjectName(QStringLiteral("pnlclient"));
    ClientLayout = new QVBoxLayout(pnlclient);
    ClientLayout->setContentsMargins(16, 16, 16, 8);
    outer->addWidget(pnlclient, 1);

    pnlbtm = new QWidget(this);
    pnlbtm->setObjectName(QStringLiteral("pnlbtm"));
    auto *btmOuter = new QVBoxLayout(pnlbtm);
    btmOuter->setContentsMargins(0, 0, 0, 0);
    btmOuter->setSpacing(0);
    bvbtmline = new QFrame(pnlbtm);
    bvbtmline->setObjectName(QStringLiteral("bvbtmline"));
    bvbtmline->setFrameShape(QFrame::HLine);
    bvbtmline->setFrameShadow(QFrame::Sunken);
    btmOuter->addWidget(bvbtmline);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 10, 16, 10);
    chkContinue = new QCheckBox(GetLangText(QStringLiteral("保存后继续新增")), pnlbtm);
    chkContinue->setObjectName(QStringLiteral("chkContinue"));
    btnok = BarButton(pnlbtm, QStringLiteral("btnok"), QStringLiteral("确认"));
    btncancel = BarButton(pnlbtm, QStringLiteral("btncancel"), QStringLiteral("关闭"));
    row->addWidget(chkContinue);
    row->addStretch(1);
    row->addWidget(btnok);
    row->addWidget(btncancel);
    btmOuter->addLayout(row);
    outer->addWidget(pnlbtm);

    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
    BackStyle = 3;
}

// Defined here because the header only forward-declares the helper types, and unique_ptr needs the
// complete type to delete them.
TfrmBaseInfoV::~TfrmBaseInfoV() = default;

void TfrmBaseInfoV::FormCreate()
{
    InitControls();
}

void TfrmBaseInfoV::showEvent(QShowEvent *e)
{
    TBaseForm::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimizing. Loading
    // again then could overwrite what the user has typed.
    if (!e->spontaneous())
        LoadRecord();
}

// The result reads as "stop": the default false lets the save go ahead.
bool TfrmBaseInfoV::Validate(QString &message)
{
    message.clear();
    return false;
}

void TfrmBaseInfoV::DoOk()
{
    QString message;
    if (Validate(message))
        return;
    // Cleared before each save, so that values from an earlier one in the same dialog do not mix
    // with what DoSave collects.
    EditContext->ClearEditValues();
    DoSave();
}

void TfrmBaseInfoV::AcceptAndClose()
{
    // Set before done, so the code that opened the dialog finds the result code in place when it
    // regains control.
    EditContext->ResultCode = 1;
    done(QDialog::Accepted);
}

void TfrmBaseInfoV::EditKeyUp(QObject *, int key, Qt::KeyboardModifiers)
{
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // As a press of 确认 when it is there to press.
    if (btnok->isVisible() && btnok->isEnabled())
        btnok->click();
    else
        DoOk();
}

void TfrmBaseInfoV::WireEnterKey(QWidget *input)
{
    if (!input)
        return;
    input->installEventFilter(this);
    // Held as a QPointer, so an input deleted later leaves a null entry and not a dangling one.
    FEnterInputs << input;
}

bool TfrmBaseInfoV::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(e);
        // A held key can send repeated releases; only the real one counts, so holding Enter saves
        // once. The event is still passed on afterwards.
        if (!k->isAutoRepeat())
            EditKeyUp(watched, k->key(), k->modifiers());
    }
    return TBaseForm::eventFilter(watched, e);
}

void TfrmBaseInfoV::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Accepted and never passed to the base class, so its default-button handling of Enter
        // does not run, even when nothing is pressed here.
        e->accept();
        // A wired input acts when Enter is released (EditKeyUp), so only once.
        QWidget *focus = focusWidget();
        if (!FEnterInputs.contains(focus) && IsOneLineInput(focus) && btnok->isVisible() &&
            btnok->isEnabled())
            btnok->click();
        return;
    }
    TBaseForm::keyPressEvent(e);
}
