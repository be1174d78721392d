#pragma once
// Shared routines of the school-data, rule and timetable views: fill a
// drop-down picker with a base model's rows, pick records from a list
// dialog, the next display order of a model, and notices to open views.
#include "core/db/UniConnection.h"

#include <QString>

class QWidget;
class TGridComboBox;
class TQMemTable;
class TRemoteApi;

// Each fills dataset with the model's rows under condition (a where text the
// caller built with the quoting helper); with setUpPicker the picker gets
// its columns and buttons; it is always bound to dataset.
void LoadDepartmentLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker,
                          const QString &condition, bool setUpPicker);
void LoadGradeLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker, const QString &condition,
                     bool setUpPicker);
void LoadClassLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker, const QString &condition,
                     bool setUpPicker);
void LoadCourseLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker, const QString &condition,
                      bool setUpPicker);
void LoadTeacherLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker, const QString &condition,
                       bool setUpPicker);
void LoadTeacherLookupCopy(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker,
                           const QString &condition, bool setUpPicker);
void LoadTeacherGroupLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker,
                            const QString &condition, bool setUpPicker);
void LoadPlaceLookup(TRemoteApi &api, TQMemTable &dataset, TGridComboBox *picker, const QString &condition,
                     bool setUpPicker);

// Each opens its list dialog in selection mode; on OK the values handed
// back are copied into params and the answer is true. Cancel leaves params.
bool PickTeacherGroups(TSqlParams &params);
bool PickDepartments(TSqlParams &params);
bool PickGrades(TSqlParams &params);
bool PickClasses(TSqlParams &params);
bool PickCourses(TSqlParams &params);
bool PickTeachers(TSqlParams &params);
bool PickPlaces(TSqlParams &params);

// max(sequence)+1 of the model's rows under condition (1 when none); 0 when
// the query failed.
int NextSequenceNumber(TRemoteApi &api, const QString &model, const QString &condition);
// Posts message (wParam 0, lParam code) to every page's form but the
// navigation page; the active page only with includeActive. True when
// something was posted.
bool NotifyAllViews(int message, int code, bool includeActive);
// The form on the active page; nullptr for the navigation page or none.
QWidget *ActiveViewHandle();
// The text between the first startMarker and the next endMarker; empty when
// either is missing or they touch.
QString ExtractTextBetween(const QString &text, const QString &startMarker, const QString &endMarker);
