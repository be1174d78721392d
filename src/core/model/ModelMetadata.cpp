/*
 * Prepares the rows that describe how models belong together and which columns a relation field
 * brings along. RegisterModelFieldJoins turns the fixed table kFieldJoins into bracketed column
 * tokens, and AddModelFieldSQL appends them with a matching condition to the caller's list;
 * RegisterMasterLineModels does the like for master models and their line models through
 * AddExceptModel. Repeated entries are reported through a message handler shared by the whole
 * process, but are not dropped. Apart from that, the period terms are put into the text dictionary
 * in both directions.
 */
#include "core/model/ModelMetadata.h"

#include "core/lang/LangText.h"

#include <QDebug>
#include <QSet>
#include <mutex>

namespace
{

// Guards g_handler, which may be set on one thread while another reports a message.
std::mutex g_handlerLock;
TMetadataMessageFn g_handler;

void showMessage(const QString &text)
{
    // The handler is copied under the lock and called after its release: std::mutex is not
    // recursive, so a handler that itself calls SetMetadataMessageHandler would otherwise block.
    TMetadataMessageFn fn;
    {
        std::lock_guard lock(g_handlerLock);
        fn = g_handler;
    }
    if (fn)
        fn(text);
    else
        qWarning().noquote() << text;
}

// One relation-field registration: field, models, stop flag and its tokens.
// Items are "column", "column as alias", each optionally followed by
// " (default)"; they stand for "[coalesce(field.column,default) as alias]",
// the default being '' when not given. An item that already begins with "["
// is a whole token.
struct FieldJoin {
    // Used twice: as the field name in the condition and as the prefix of the columns, so dept_id
    // gives name='dept_id' and dept_id.short_name.
    const char *field;
    // Separated by commas; blanks around a name are trimmed away.
    const char *models;
    bool stop;
    // Separated by semicolons. Null selects kWeekNameToken, whose case expression cannot be
    // written in the short item form.
    const char *items;
};

// The week-name column of plan lines.
const char *const kWeekNameToken =
    "[coalesce((case when course_class_hours_line.week_num =1 then  '单周' when "
    "course_class_hours_line.week_num =2 then '双周' else ''  end),'') as week_name]";

// The aliases give the order's sequence and active names of their own; for order_id the last item
// becomes "[coalesce(order_id.active,0) as order_active]".
const char *const kOrderMutexActive =
    "is_global (0); sequence as order_sequence (0); active as order_active (0)";
// The same three columns with active ahead of sequence. Tokens keep the order of the items, so the
// resulting text differs in its order alone.
const char *const kOrderMutexActiveFirst =
    "is_global (0); active as order_active (0); sequence as order_sequence (0)";

// Each row is registered by itself, from top to bottom. A field name may head several rows, as
// order_id does, because the columns depend on the models beside it. Numeric columns need their
// default written out, since an item without one falls back to the empty text. Aliases must differ
// between fields of one model: course.timetable.adjust.line has both src_class_id and
// dest_class_id, and only the prefixes in src_class_code and dest_class_code keep their code
// columns apart.
const FieldJoin kFieldJoins[] = {
    {"id", "course.class.hours.line", false, nullptr},
    {"order_id", "ir.report.category", false,
     "code as order_code; master; slave; relation1; relation2; relation3; tablenum (0)"},
    {"order_id", "ir.report.fields", false, "code as order_code"},
    {"order_id", "ir.exports.macros, ir.exports.config", false, "res_name; sheet_index (0)"},
    {"macros_id", "ir.exports.config", false,
     "display_name; field_name; font_name; font_size (11); font_style (0); font_color; bg_color; "
     "translate (0); col_index as default_col_index (0); autowordbreak (0); drawtop (0); drawleft (0); "
     "drawbottom (0); drawright (0); allownegative (0); trailingzero (0); zeronull (0); thousandsep (0); "
     "intlength (0); declength (0)"},
    {"menu_id", "res.right.value", false,
     "parent_code; caption; parent_id (0); parent_left (0); parent_right (0); level (0); show_type (0); "
     "add_separator (0); icon_id (0); ui_view_id (0); toolbar_show (0); sequence (0); "
     "active as menu_active (0); is_right_fun (0)"},
    {"dept_id", "school.grade", true,
     "short_name as dept_short_name; pycode as dept_pycode; sequence as dept_sequence (0)"},
    {"grade_id", "school.class", true,
     "short_name as grade_short_name; weekly_class_hours (0); enrol_year (0); class_count (0); "
     "pycode as grade_pycode; sequence as grade_sequence (0)"},
    {"class_id",
     "course.class.hours, course.class.disable.fixed, course.class.course.disable.fixed, "
     "course.class.teacher.disable.fixed",
     true, "code as class_code; sequence as class_sequence (0)"},
    {"teacher_group_id", "course.teacher, course.teacher.group", true,
     "short_name as teacher_group_short_name; pycode as teacher_group_pycode; "
     "sequence as teacher_group_sequence (0)"},
    {"teacher_id",
     "course.class.hours.line, course.teacher.disable, course.teacher.section.mutex.teacher, "
     "course.teacher.fixed",
     true, "short_name as teacher_short_name; pycode as teacher_pycode; sequence as teacher_sequence (0)"},
    {"course_id", "course.class.hours.line, course.class.course.disable, course.course.section.mutex.course",
     false,
     "complete_name as course_complete_name; short_name as course_short_name; pycode as course_pycode"},
    {"place_id", "course.class.hours.line, course.place.disable, course.place.section.mutex.place", false,
     "short_name as place_short_name; pycode as place_pycode; class_max_count (0); "
     "sequence as place_sequence (0)"},
    {"order_id", "course.teacher.mutex.teacher, course.teacher.mutex.class, course.teacher.mutex.line", true,
     kOrderMutexActive},
    {"order_id", "course.course.mutex.course, course.course.mutex.class, course.course.mutex.line", true,
     kOrderMutexActive},
    {"order_id", "course.place.mutex.place, course.place.mutex.class, course.place.mutex.line", true,
     kOrderMutexActive},
    {"order_id",
     "course.teacher.section.mutex.line, course.teacher.section.mutex.class, "
     "course.teacher.section.mutex.teacher",
     true, "teacher_id (0); sequence as order_sequence (0); active as order_active (0)"},
    {"order_id",
     "course.course.section.mutex.line, course.course.section.mutex.class, "
     "course.course.section.mutex.course",
     true, "course_id (0); sequence as order_sequence (0); active as order_active (0)"},
    {"order_id",
     "course.place.section.mutex.line, course.place.section.mutex.class, course.place.section.mutex.place",
     true, "place_id (0); sequence as order_sequence (0); active as order_active (0)"},
    {"order_id", "course.class.merge.line", false,
     "code as order_code; merge_class_line; continuous_count (0); continuous_qty (0); single_qty (0); "
     "morning_continuous_count (0); morning_continuous_qty (0); morning_single_qty (0); "
     "evening_continuous_count (0); evening_continuous_qty (0); evening_single_qty (0); "
     "sequence as order_sequence (0); active as order_active (0)"},
    {"order_id", "course.cross.class.consecutive.line", false,
     "code as order_code; cross_class_consecutive_line; continuous_count (0); morning_continuous_count (0); "
     "evening_continuous_count (0); sequence as order_sequence (0); active as order_active (0)"},
    {"order_id", "course.teacher.mutex.teacher, course.teacher.mutex.class, course.teacher.mutex.line", true,
     kOrderMutexActiveFirst},
    {"order_id", "course.course.mutex.teacher, course.course.mutex.class, course.course.mutex.line", true,
     kOrderMutexActiveFirst},
    {"order_id", "course.place.mutex.teacher, course.place.mutex.class, course.place.mutex.line", true,
     kOrderMutexActiveFirst},
    {"order_id", "course.teacher.limit.line", true,
     "teacher_id (0); sequence as order_sequence (0); active as order_active (0)"},
    {"section_period_id",
     "school.section.period.disable.fixed, course.class.disable.fixed, course.teacher.disable, "
     "course.teacher.group.disable, course.class.course.disable.fixed, course.class.teacher.disable.fixed, "
     "course.place.disable, course.teacher.mutex.line, course.teacher.section.mutex.line, "
     "course.course.section.mutex.line, course.teacher.course.limit, course.timetable",
     false,
     "section_index (0); time_type (0); is_course (0); from_time; to_time; from_time_bak; to_time_bak; "
     "active as section_period_active (0)"},
    {"class_hours_id",
     "course.class.hours.disable, course.class.disable.fixed, course.class.teacher.disable.fixed, "
     "course.teacher.disable, course.teacher.group.disable, course.place.disable, course.class.merge.line, "
     "course.cross.class.consecutive.line",
     true,
     "course_all_name; teacher_all_name; teacher_group_all_name; place_all_name; is_multiple_weeks (0); "
     "weekly_class_hours (0.00); morning_weekly_class_hours (0.00); evening_weekly_class_hours (0.00); "
     "continuous_count (0); continuous_qty (0.00); is_morning_evening (0); is_continuous (0); "
     "is_multiple_courses (0); is_multiple_teachers (0); is_multiple_places (0); plan_type (0); "
     "sequence as class_hours_sequence (0); active as class_hours_active (0)"},
    {"src_section_period_id", "course.timetable.adjust.line", false,
     "section_index as src_section_index (0); time_type as src_time_type (0); is_course as src_is_course "
     "(0); "
     "from_time as src_from_time; to_time as src_to_time; from_time_bak as src_from_time_bak; "
     "to_time_bak as src_to_time_bak; active as src_section_period_active (0)"},
    {"src_weekly_id", "course.timetable.adjust.line", false,
     "print_name as src_print_name; short_name as src_short_name; default_name as src_default_name; "
     "weekly_index as src_weekly_index (0); active as src_weekly_period_active (0)"},
    {"src_class_id", "course.timetable.adjust.line", false,
     "code as src_class_code; complete_name as src_class_complete_name; sequence as src_class_sequence (0)"},
    {"src_teacher_id", "course.timetable.adjust.line, course.timetable.takeover.line", false,
     "short_name as src_teacher_short_name; pycode as src_teacher_pycode; "
     "sequence as src_teacher_sequence (0)"},
    {"dest_class_id", "course.timetable.adjust.line", false,
     "code as dest_class_code; complete_name as dest_class_complete_name; "
     "sequence as dest_class_sequence (0)"},
    {"dest_teacher_id", "course.timetable.adjust.line, course.timetable.takeover.line", false,
     "short_name as dest_teacher_short_name; pycode as dest_teacher_pycode; "
     "sequence as dest_teacher_sequence (0)"},
    {"order_id", "course.timetable.adjust.line", false, "from_time; to_time; remark"},
    {"order_id", "course.timetable.takeover.line", false, "takeover_time; takeover_reason; remark"},
};

QStringList splitList(const char *text, const char *sep)
{
    // SkipEmptyParts drops the gap in "a;;b", and the test after trimming drops the one in "a;
    // ;b", so a trailing separator gives no extra item either.
    QStringList out;
    const QStringList parts = QString::fromUtf8(text).split(QLatin1String(sep), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// "col as alias (d)" -> "[coalesce(field.col,d) as alias]".
QString tokenOf(const QString &field, const QString &item)
{
    // The default is cut off the end before the alias is looked for, otherwise " (0)" would become
    // part of the alias. With field dept_id, "sequence as dept_sequence (0)" gives column
    // "sequence", default "0" and alias "dept_sequence", so the token is
    // "[coalesce(dept_id.sequence,0) as dept_sequence]".
    QString rest = item;
    QString def = QStringLiteral("''");
    const int open = rest.lastIndexOf(QStringLiteral(" ("));
    if (open > 0 && rest.endsWith(QLatin1Char(')'))) {
        // In "font_size (11)" open is 9 and the length 14: mid(11, 2) takes "11" and left(9)
        // leaves "font_size".
        def = rest.mid(open + 2, rest.size() - open - 3);
        rest = rest.left(open);
    }
    QString column = rest;
    QString alias = rest;
    // The blanks matter: in "class_count" the letters "as" belong to the column name. Without an
    // alias the column keeps its own name.
    const int as = rest.indexOf(QStringLiteral(" as "));
    if (as > 0) {
        column = rest.left(as).trimmed();
        alias = rest.mid(as + 4).trimmed();
    }
    // The four arguments of one arg call are put in together, so a percent sign inside a default
    // is not taken for a place marker.
    return QStringLiteral("[coalesce(%1.%2,%3) as %4]").arg(field, column, def, alias);
}

} // namespace

// An empty function brings the qWarning output back. A message being shown on another thread may
// already have copied the old handler, which can therefore still run after this returns; whatever
// it uses must live long enough.
void SetMetadataMessageHandler(TMetadataMessageFn fn)
{
    std::lock_guard lock(g_handlerLock);
    g_handler = std::move(fn);
}

// Each term is followed by its reverse, six pairs in all: 上午 to morning, then morning to 上午, so a
// text in either form can be looked up.
QList<QPair<QString, QString>> PeriodTermPairs()
{
    const QList<QPair<QString, QString>> terms = {
        {QStringLiteral("任意"), QStringLiteral("anyperiod")},
        {QStringLiteral("上午"), QStringLiteral("morning")},
        {QStringLiteral("下午"), QStringLiteral("afternoon")},
    };
    QList<QPair<QString, QString>> both;
    for (const auto &t : terms) {
        both.append(t);
        both.append({t.second, t.first});
    }
    return both;
}

// Writes into the shared dictionary, so texts already set for these keys are replaced, and a
// second call sets the same entries again. Afterwards GetLangText answers 上午 for "morning" and
// "morning" for 上午.
void RegisterPeriodTerms()
{
    for (const auto &pair : PeriodTermPairs())
        SetLangText(pair.first, pair.second);
}

// Appends one row with the line models joined by commas in the order given. A repeated line is
// reported as "model-line" yet stays in the list, and an empty lineModels still gives a row, with
// an empty list. Rows that table already holds for the same model are not looked for.
void AddExceptModel(QList<TExceptModelRow> &table, const QString &model, const QStringList &lineModels)
{
    QSet<QString> seen;
    QString list;
    for (const QString &line : lineModels) {
        if (seen.contains(line))
            showMessage(QStringLiteral("%1-%2").arg(model, line));
        else
            seen.insert(line);
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += line;
    }
    table.append({model, list});
}

// Appends one row: the tokens joined by commas, a condition that picks the named field in the
// listed models, the stop flag as 1 or 0, and sqlType unchanged. models must not be empty, as the
// brackets of the condition would then enclose nothing; empty tokens merely give an empty first
// text.
void AddModelFieldSQL(QList<TModelFieldSQLRow> &table, const QString &fieldName, const QStringList &models,
                      const QStringList &tokens, bool stop, int sqlType)
{
    QString condition;
    // Only the models after the first are led in by "or": a and b give " model='a'  or model='b'".
    for (int i = 0; i < models.size(); ++i) {
        condition += i == 0 ? QStringLiteral(" model='%1' ").arg(models.at(i))
                            : QStringLiteral(" or model='%1'").arg(models.at(i));
    }
    // The brackets are needed because "and" binds tighter than "or" in SQL: without them the field
    // name would restrict only the first model, and the others would match with all their fields.
    const QString where = QStringLiteral(" name='%1' and ( %2 ) ").arg(fieldName, condition);

    QSet<QString> seen;
    QString domain;
    for (const QString &token : tokens) {
        // A repeated token is only reported; it still goes into domain below.
        if (seen.contains(token))
            showMessage(QStringLiteral("%1-%2-%3").arg(fieldName, condition, token));
        else
            seen.insert(token);
        const int as = token.indexOf(QLatin1String("as"));
        if (as >= 0) {
            const int close = token.indexOf(QLatin1Char(']'), as + 2);
            const QString alias =
                (close < 0 ? token.mid(as + 2) : token.mid(as + 2, close - as - 2)).trimmed();
            if (seen.contains(alias))
                showMessage(QStringLiteral("%1-%2-%3").arg(fieldName, condition, alias));
            else
                seen.insert(alias);
        }
        if (!domain.isEmpty())
            domain += QLatin1Char(',');
        domain += token;
    }
    table.append({domain, where, stop ? 1 : 0, sqlType});
}

// Rows are appended in the order of these calls. The master course.teacher.mutex gets the list
// "course.teacher.mutex.teacher,course.teacher.mutex.line", while a master with one line model
// gets a list without a comma. A second call on the same table doubles the rows, as AddExceptModel
// only appends.
void RegisterMasterLineModels(QList<TExceptModelRow> &table)
{
    const auto add = [&table](const char *model, QStringList lines) {
        AddExceptModel(table, QString::fromLatin1(model), lines);
    };
    add("course.class.merge", {QStringLiteral("course.class.merge.line")});
    add("course.cross.class.consecutive", {QStringLiteral("course.cross.class.consecutive.line")});
    add("course.teacher.mutex",
        {QStringLiteral("course.teacher.mutex.teacher"), QStringLiteral("course.teacher.mutex.line")});
    add("course.course.mutex",
        {QStringLiteral("course.course.mutex.teacher"), QStringLiteral("course.course.mutex.line")});
    add("course.place.mutex",
        {QStringLiteral("course.place.mutex.place"), QStringLiteral("course.place.mutex.line")});
    add("course.teacher.section.mutex", {QStringLiteral("course.teacher.section.mutex.line")});
    add("course.course.section.mutex", {QStringLiteral("course.course.section.mutex.line")});
    add("course.timetable.adjust.order", {QStringLiteral("course.timetable.adjust.line")});
    add("course.timetable.takeover.order", {QStringLiteral("course.timetable.takeover.line")});
    add("course.teacher.course.limit", {QStringLiteral("course.teacher.course.limit.line")});
}

// The class_id row, for example, yields "[coalesce(class_id.code,'') as
// class_code],[coalesce(class_id.sequence,0) as class_sequence]" and a condition naming its four
// models. Nothing checks for earlier rows, so calling this again on the same table appends them
// all once more.
void RegisterModelFieldJoins(QList<TModelFieldSQLRow> &table)
{
    for (const FieldJoin &j : kFieldJoins) {
        const QString field = QString::fromLatin1(j.field);
        QStringList tokens;
        if (!j.items) {
            // Taken whole, since it names course_class_hours_line itself instead of the field. It
            // holds Chinese text, which fromLatin1 would garble, hence fromUtf8.
            tokens << QString::fromUtf8(kWeekNameToken);
        } else {
            for (const QString &item : splitList(j.items, ";"))
                tokens << tokenOf(field, item);
        }
        AddModelFieldSQL(table, field, splitList(j.models, ","), tokens, j.stop, 2);
    }
}
