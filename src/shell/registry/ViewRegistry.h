#pragma once
// The view registry: every feature is a view opened by its numeric id. The
// registry maps the id to a form class name and a page caption; the
// subsystems above the shell register a factory per class name before
// RegisterViews runs. An id whose class has no factory yet opens the
// placeholder page, so every menu entry leads somewhere.
#include <QList>
#include <QString>

#include <functional>

class QObject;
class QWidget;
class TQPages;

struct TUIData {
    QString Name;
    QString Caption;
    int UiId = 0;
    QString FormClass; // empty: a menu command, not a form
};

using TViewFactory = std::function<QWidget *(QWidget *parent)>;

// First registration of an id wins.
void RegisterView(int id, const QString &formClass, const QString &caption, const QString &name = {});
void RegisterViews();
void RegisterReportViews();
bool IsViewRegistered(int id);
QString GetViewCaption(int id);
// Every registered id in registration order.
QList<int> RegisteredViewIds();
const TUIData *FindViewData(int id);

// Factories per form class name; first registration wins.
void RegisterViewClass(const QString &className, TViewFactory factory);
bool HasViewClass(const QString &className);

// A form of the class (its factory, or the placeholder page), with no owner
// unless parent is given. Named from its own name (Tag := id) or "GlimVcl_1".
QWidget *CreateViewForm(const QString &formClass, int id, QWidget *parent = nullptr);
QString MakeUniqueComponentName(const QObject *owner, const QString &baseName);

// The view id a form was opened for (its Tag); 0 when none.
int ViewTag(const QObject *form);
void SetViewTag(QObject *form, int id);
// The registered class name a form was created for.
QString ViewClassOf(const QObject *form);

// The page host views open on; none until the main window sets it.
void SetViewPageHost(TQPages *host);
TQPages *ViewPageHost();

// False (nothing shown) for an unknown id or one without a class. The form
// is freed after its modal run.
bool ShowViewModal(int id);
// Opens (or re-selects) the view's page; answers the form, or nullptr.
QWidget *OpenViewPage(int id, int param = 0, bool flagA = false, const QString &caption = {},
                      bool newInstance = false);

// The view ids the local menu leaves out, in their fixed order.
QList<int> ExceptLocalMenuIds();
// " ui_view_id <> a  and  ui_view_id <> b ..." over ExceptLocalMenuIds.
QString BuildExceptLocalMenuFilter();
