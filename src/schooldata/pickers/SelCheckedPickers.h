/*
 * Binds the shared tick-tree picker to seven fixed declarations. A constructor here does nothing
 * but pass its spec to the base, which keeps a reference to it, so a spec has to outlive its
 * window; the spec functions meet this by returning function-local statics. Behaviour therefore
 * changes in the spec or in the base, not in these classes.
 */
#pragma once
// The seven tick-tree pickers, registered under these class names: each is
// the shared picker with its member's declarations.
#include "schooldata/pickers/SelCheckedBase.h"
#include "schooldata/pickers/TickPickerSpec.h"

class Tfrmselcheckedclass : public TfrmSelCheckedBase
{
    Q_OBJECT
public:
    explicit Tfrmselcheckedclass(QWidget *parent = nullptr) : TfrmSelCheckedBase(ClassPickerSpec(), parent) {}
};

// The one member whose spec sets LessonTools, so the search box, ticking by course names and the
// one-lesson rule concern this picker alone.
class Tfrmselcheckedclasshours : public TfrmSelCheckedBase
{
    Q_OBJECT
public:
    explicit Tfrmselcheckedclasshours(QWidget *parent = nullptr)
        : TfrmSelCheckedBase(ClassHoursPickerSpec(), parent)
    {
    }
};

class Tfrmselcheckedclassteacher : public TfrmSelCheckedBase
{
    Q_OBJECT
public:
    explicit Tfrmselcheckedclassteacher(QWidget *parent = nullptr)
        : TfrmSelCheckedBase(ClassTeacherPickerSpec(), parent)
    {
    }
};

class Tfrmselcheckedcourse : public TfrmSelCheckedBase
{
    Q_OBJECT
public:
    explicit Tfrmselcheckedcourse(QWidget *parent = nullptr) : TfrmSelCheckedBase(CoursePickerSpec(), parent)
    {
    }
};

class Tfrmselcheckedplace : public TfrmSelCheckedBase
{
    Q_OBJECT
public:
    explicit Tfrmselcheckedplace(QWidget *parent = nullptr) : TfrmSelCheckedBase(PlacePickerSpec(), parent) {}
};

class Tfrmselcheckedteacher : public TfrmSelCheckedBase
{
    Q_OBJECT
public:
    explicit Tfrmselcheckedteacher(QWidget *parent = nullptr)
        : TfrmSelCheckedBase(TeacherPickerSpec(), parent)
    {
    }
};

class Tfrmselcheckedteachergroup : public TfrmSelCheckedBase
{
    Q_OBJECT
public:
    explicit Tfrmselcheckedteachergroup(QWidget *parent = nullptr)
        : TfrmSelCheckedBase(TeacherGroupPickerSpec(), parent)
    {
    }
};
