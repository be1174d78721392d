/*
 * Binds view class names to functions that create the dialogs on demand. The clear and copy
 * classes are each registered once per mark model, so the name decides which family of rules the
 * window works on.
 */
#include "rules/marks/MarkViews.h"

#include "rules/marks/BatchAddSection.h"
#include "rules/marks/ClearMarksDialog.h"
#include "rules/marks/CopyMarksDialog.h"
#include "rules/marks/MarkModel.h"
#include "shell/registry/ViewRegistry.h"

namespace
{
template <class T> void registerDialog(const char *name, const TMarkModel &model)
{
    // The lambda outlives this call and keeps a reference to the model and the bare name pointer,
    // so both must last as long as the registration; static models and string literals do.
    RegisterViewClass(QString::fromLatin1(name), [&model, name](QWidget *parent) -> QWidget * {
        auto *dialog = new T(model, parent);
        dialog->setObjectName(QString::fromLatin1(name));
        return dialog;
    });
}
} // namespace

void RegisterMarkViews()
{
    registerDialog<TClearMarksDialog>("Tfrmcleardisableobject", DisableMarkModel());
    registerDialog<TCopyMarksDialog>("Tfrmcopydisableobject", DisableMarkModel());
    registerDialog<TClearMarksDialog>("Tfrmclearmutexobject", MutexMarkModel());
    registerDialog<TCopyMarksDialog>("Tfrmcopymutexobject", MutexMarkModel());
    RegisterViewClass(QStringLiteral("Tfrmbatchaddsection"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmbatchaddsection(parent); });
}
