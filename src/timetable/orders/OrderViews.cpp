/*
 * Ties five view class names to functions that build the matching widget, so that the registry can
 * create a view from its name alone.
 */
#include "timetable/orders/OrderViews.h"

#include "shell/registry/ViewRegistry.h"
#include "timetable/orders/AdjustOrderQueryView.h"
#include "timetable/orders/SwapView.h"
#include "timetable/orders/TakeoverPicker.h"
#include "timetable/orders/TakeoverQuery.h"
#include "timetable/orders/TakeoverView.h"

void RegisterOrderViews()
{
    // The string is the lookup key, separate from the C++ class name, so renaming the class must
    // not change it. No widget is built here; the lambda does that when called.
    RegisterViewClass(QStringLiteral("Tfrmcoursetimetableadjust"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmcoursetimetableadjust(parent); });
    RegisterViewClass(QStringLiteral("Tfrmcoursetimetableadjustquery"), [](QWidget *parent) -> QWidget * {
        return new Tfrmcoursetimetableadjustquery(parent);
    });
    RegisterViewClass(QStringLiteral("Tfrmcoursetimetabletakeover"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmcoursetimetabletakeover(parent); });
    RegisterViewClass(QStringLiteral("Tfrmseltakeoverteacher"),
                      [](QWidget *parent) -> QWidget * { return new Tfrmseltakeoverteacher(parent); });
    RegisterViewClass(QStringLiteral("Tfrmcoursetimetabletakeoverquery"), [](QWidget *parent) -> QWidget * {
        return new Tfrmcoursetimetabletakeoverquery(parent);
    });
}
