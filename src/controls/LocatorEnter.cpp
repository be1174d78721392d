#include "controls/LocatorEnter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVariant>

namespace
{

class TEnterStays : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress || watched != parent())
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // The box's own handling (returnPressed, a completer's choice), then
        // the key stops here whatever the box made of it.
        watched->event(e);
        e->accept();
        return true;
    }
};

} // namespace

void KeepEnterInBox(QLineEdit *box)
{
    static const char *const kMarked = "csEnterStays";
    if (!box || box->property(kMarked).toBool())
        return;
    box->setProperty(kMarked, true);
    box->installEventFilter(new TEnterStays(box));
}
