/*
 * Supplies the contract tests with a fixed table that pairs each model with the column list to be
 * read from its view. The tests walk it from start to end, paste each list into a select and
 * compare the answer with the same text split at its commas. They also use the lists to check that
 * a view cut down to some columns gives the same rows as the whole one. The table is built on
 * first use and shared read-only from then on. A column added here has to be served by the model's
 * view under exactly that name.
 */
#pragma once
// Every model of a new project file with the columns that the program reads
// from its view: the physical columns plus the joined and derived names the
// lists, rules, engine queries, prints and statistics select.
#include <vector>

// Entries are filled by position, model first and columns second. Both members have the same type,
// so swapping them still compiles and shows up as a missing catalogue entry when the tests run.
// The pointers refer to string literals, which live as long as the program, so copying an entry
// copies no text and nothing has to be freed.
struct TContractModel {
    // The dotted name under which the catalogue is asked for the view, not the name of the table:
    // rows inserted into school_class are read back as school.class. A name that the catalogue
    // does not know yields an empty view and fails the test. A number at the end makes a separate
    // entry with its own view, so course.timetable and course.timetable.1 are looked up
    // independently and list different columns.
    const char *Model;
    // Used twice: as the select list, unchanged, and split at each comma as the expected column
    // names. So the order counts, and blanks are not allowed: "id, name" is valid SQL, but it
    // splits into "id" and " name", which differs from the reported "name". An alias fails
    // likewise, since "name as n" comes back as "n". Long lists are written as adjacent literals
    // that the compiler joins without a separator, so each piece but the last must end in a comma;
    // without it "custom_sql3" and "lastid" become one unknown column. A comma at the very end
    // breaks the SQL.
    const char *Columns; // comma-separated
};

// Being inline, the function can sit in a header that several sources include, and they all share
// the one table inside it. Callers get a reference, so looping over the models copies nothing, and
// the const keeps one test from changing what the next one reads.
inline const std::vector<TContractModel> &ContractModels()
{
    // There are 50 entries: 46 models with a table of their own, then the four custom views, whose
    // names end in a number. The contract test expects the catalogue to hold 46 + 4 entries, so a
    // new model needs a row here and a new count there. Each list starts with id, which the
    // narrowing test relies on when it filters and sorts by id. Lists mix stored and joined
    // columns: school.class has its own grade_id, takes grade_name from that grade, and takes
    // dept_id and dept_name from the grade's department.
    static const std::vector<TContractModel> models = {
        {"ir.model", "id,model,pkname,name,state,fields,joins,custom_sql1,custom_sql2,custom_sql3,"
                     "lastid,except_model,comment"},
        {"ir.model.fields", "id,model,model_id,name,ttype,relation,relation_field,complete_name,size,"
                            "display_name,display_alias,ispk,stop,domain,component_name,translate,readonly,"
                            "comment,model_type,on_delete,field_description,select_level"},
        {"ir.sequence", "id,code,date_type,use_date_range,number_next,implement,padding,"
                        "number_increment,prefix,suffix"},
        {"ir.sequence.date.range", "id,number_next,field_name,date_from,date_to,sequence_id"},
        {"res.users", "id,name,login,bind_mobile,company_id,partner_id,partner_type,partner_name,"
                      "group_id,is_inherit,active,password,password_crypt"},
        {"res.config", "id,keyname,keyvalue"},
        {"ir.report.form", "id,name,code,parent_id,master,slave,relation1,relation2,relation3,tablenum,"
                           "sequence,comment"},
        {"ir.report.category", "id,name,code,order_id,parent_id,parent_left,parent_right,level,sequence,"
                               "order_name,tablenum"},
        {"ir.report.fields", "id,fieldname,displayname,fieldtype,fieldsize,order_id,table_index,sequence,"
                             "isshow,translate,order_name,order_code"},
        {"school.department", "id,name,short_name,alias,pycode,sequence,active"},
        {"school.grade", "id,name,short_name,alias,pycode,dept_id,class_count,weekly_class_hours,"
                         "enrol_year,sequence,active,dept_name"},
        {"school.class", "id,name,complete_name,alias,code,grade_id,class_teacher_id,class_room_id,"
                         "student_count,sequence,active,is_locked,grade_name,grade_short_name,"
                         "grade_sequence,dept_id,dept_name,dept_short_name,dept_sequence,"
                         "class_teacher_name,class_room_name"},
        {"school.section.period", "id,name,time_type,section_index,is_course,is_home,from_time,to_time,"
                                  "from_time_bak,to_time_bak,active"},
        {"school.section.weekly", "id,name,short_name,print_name,default_name,weekly_index,active"},
        {"course.course", "id,name,complete_name,short_name,alias,code,pycode,course_group_id,"
                          "class_max_count,is_public_course,sequence,active"},
        {"course.teacher.group", "id,name,alias,short_name,code,pycode,sequence,active"},
        {"course.teacher", "id,name,alias,code,short_name,pycode,teacher_group_id,teacher_job_id,sequence,"
                           "active,is_locked,teacher_group_name"},
        {"course.place", "id,name,alias,short_name,code,pycode,class_max_count,sequence,active,is_locked"},
        {"course.class.hours", "id,name,class_id,course_all_name,teacher_all_name,teacher_group_all_name,"
                               "place_all_name,weekly_class_hours,continuous_count,continuous_qty,"
                               "morning_weekly_class_hours,morning_continuous_count,morning_continuous_qty,"
                               "evening_weekly_class_hours,evening_continuous_count,evening_continuous_qty,"
                               "is_continuous,is_morning_evening,is_multiple_weeks,is_self_study,"
                               "is_main_course,is_multiple_courses,is_multiple_teachers,is_multiple_places,"
                               "class_hours_type,plan_type,sequence,active,dept_id,dept_name,grade_id,"
                               "grade_name,class_name,class_complete_name"},
        {"course.class.hours.line",
         "id,order_id,course_id,teacher_id,place_id,week_num,sequence,active,dept_id,"
         "dept_name,grade_id,grade_name,class_id,class_name,class_complete_name,"
         "class_is_locked,class_sequence,teacher_name,teacher_group_name,"
         "teacher_group_id,course_name,place_name,class_max_count,place_is_locked,"
         "weekly_class_hours,continuous_count,continuous_qty,morning_weekly_class_hours,"
         "morning_continuous_count,morning_continuous_qty,evening_weekly_class_hours,"
         "evening_continuous_count,evening_continuous_qty,teacher_all_name,"
         "teacher_group_all_name,course_all_name,place_all_name,is_multiple_weeks,"
         "teacher_is_locked,teacher_sequence,dept_sequence,grade_sequence,week_name"},
        {"course.class.merge", "id,name,merge_class_line,code,single_qty,continuous_count,continuous_qty,"
                               "morning_single_qty,morning_continuous_count,morning_continuous_qty,"
                               "evening_single_qty,evening_continuous_count,evening_continuous_qty,sequence,"
                               "active"},
        {"course.class.merge.line",
         "id,order_id,class_hours_id,order_name,continuous_count,continuous_qty,"
         "order_sequence,order_active,is_multiple_weeks,teacher_group_all_name,"
         "teacher_all_name,course_all_name,place_all_name,dept_id,dept_name,grade_id,"
         "grade_name,class_id,class_name,class_teacher_id,class_teacher_name"},
        {"course.cross.class.consecutive",
         "id,name,code,cross_class_consecutive_line,continuous_count,"
         "morning_continuous_count,evening_continuous_count,is_random,sequence,active"},
        {"course.cross.class.consecutive.line",
         "id,order_id,class_hours_id,sequence,order_name,continuous_count,order_sequence,"
         "order_active,is_multiple_weeks,teacher_group_all_name,teacher_all_name,"
         "course_all_name,place_all_name,dept_id,dept_name,grade_id,grade_name,class_id,"
         "class_name,class_teacher_id,class_teacher_name"},
        {"course.disable", "id,name,disable_object_list,disable_type,sequence,active"},
        {"course.disable.object",
         "id,order_id,class_id,school_area_id,grade_id,teacher_group_id,teacher_id,"
         "course_id,place_id,class_hours_id,sequence,disable_type,order_active,"
         "class_teacher_id,class_dept_name,class_grade_name,class_name,"
         "class_complete_name,class_teacher_name,class_hours_name,class_hours_class_name,"
         "class_hours_grade_name,class_hours_dept_name,course_all_name,course_name,"
         "place_name,teacher_name,teacher_teacher_group_name,teacher_group_name"},
        {"course.disable.line", "id,order_id,section_period_id,weekly_id,is_schedule,is_priority,sequence,"
                                "disable_type,order_active,time_type,section_index,is_schedule_name"},
        {"course.mutex", "id,name,mutex_object_list,mutex_type,sequence,is_global,is_group,is_class,"
                         "weekly_list,section_list,active"},
        {"course.mutex.object",
         "id,order_id,group_index,class_id,class_teacher_id,teacher_group_id,teacher_id,"
         "course_id,place_id,class_hours_id,mutex_type,order_active,course_name,"
         "place_name,teacher_name,teacher_teacher_group_id,teacher_teacher_group_name"},
        {"course.mutex.line", "id,order_id,group_index,section_period_id,weekly_id,is_mutex,sequence,"
                              "mutex_type,order_active,time_type,section_index"},
        {"course.limit", "id,limit_type,name,weekly_list,weekly_max_count,section_list,section_max_count,"
                         "lastAMfirstPMConsecutive,earlyFirstConsecutive,schedule_period,sequence,active"},
        {"course.limit.object", "id,order_id,teacher_id,course_id,class_hours_id,school_area_id,grade_id,"
                                "class_id,teacher_group_id,place_id,limit_type,order_active"},
        {"course.limit.line", "id,order_id,section_period_id,weekly_id,is_limit,sequence,limit_type,"
                              "order_active,section_period_name,time_type,section_index,weekly_name"},
        {"course.timetable", "id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id,is_locked,"
                             "rule_type,sequence,section_index,is_multiple_weeks,teacher_group_all_name,"
                             "teacher_all_name,course_all_name,place_all_name,dept_id,dept_name,grade_id,"
                             "grade_name,class_name,class_complete_name,class_teacher_id,class_teacher_name"},
        {"course.timetable.snapshot", "id,name,snapshot_date"},
        {"course.timetable.snapshot.line",
         "id,order_id,class_id,section_period_id,weekly_id,class_hours_id,is_locked,"
         "rule_type,sequence"},
        {"course.timetable.snapshot.locked", "id,order_id,locked_type,locked_id"},
        {"course.timetable.adjust.order", "id,name,from_time,to_time,reg_operator_id,remark"},
        {"course.timetable.adjust.line",
         "id,order_id,src_class_id,src_teacher_id,src_section_period_id,src_weekly_id,"
         "src_class_hours_id,dest_class_id,dest_teacher_id,dest_section_period_id,"
         "dest_weekly_id,dest_class_hours_id,from_time,to_time,src_teacher_name,"
         "src_class_name,src_class_complete_name,src_course_all_name,dest_teacher_name,"
         "dest_class_name,dest_class_complete_name,dest_course_all_name"},
        {"course.timetable.takeover.order", "id,name,takeover_time,reg_operator_id,takeover_reason,remark"},
        {"course.timetable.takeover.line",
         "id,order_id,section_period_id,weekly_id,class_hours_id,src_teacher_id,"
         "dest_teacher_id,takeover_time,takeover_reason,remark,dest_teacher_name,"
         "dept_name,dept_short_name,grade_name,grade_short_name,class_name,"
         "class_complete_name,weekly_name,section_period_name,course_all_name,"
         "src_teacher_name"},
        {"course.exam.schedule", "id,name,start_date,end_date,days,morning_sessions,afternoon_sessions,"
                                 "evening_sessions,exam_type,active"},
        {"course.exam.session", "id,name,time_type,session_index"},
        {"course.exam.grade.schedule",
         "id,order_id,grade_id,exam_day,exam_session_id,code,start_time,end_time,"
         "responsible_invigilator_id,preparatory_invigilator_id,review_interval,"
         "is_schedule,exam_session_name,responsible_invigilator_name,"
         "preparatory_invigilator_name"},
        {"course.exam.type", "id,name"},
        {"course.invigilate.teacher.disable", "id,is_schedule"},
        {"course.timetable.1",
         "id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id,is_locked,"
         "section_index,time_type,is_multiple_weeks,dept_id,dept_name,grade_id,"
         "grade_name,class_name,class_complete_name,class_teacher_id,class_teacher_name,"
         "teacher_id,teacher_name,course_id,course_name,place_id,place_name,week_num,"
         "teacher_group_all_name,teacher_all_name,course_all_name,place_all_name"},
        {"course.class.hours.1",
         "id,dept_id,dept_name,grade_id,grade_name,class_id,class_name,"
         "class_complete_name,class_teacher_id,class_teacher_name,teacher_all_name,"
         "teacher_group_all_name,course_all_name,place_all_name,weekly_class_hours,"
         "morning_weekly_class_hours,evening_weekly_class_hours,continuous_count,"
         "continuous_qty,morning_continuous_count,morning_continuous_qty,"
         "evening_continuous_count,evening_continuous_qty,plan_type,is_multiple_weeks,"
         "class_count,weekly_class_hours_count,morning_weekly_class_hours_count,"
         "evening_weekly_class_hours_count,class_max_count,sequence,dept_sequence,"
         "grade_sequence,class_sequence"},
        {"course.disable.line.1", "id,section_period_id,time_type,section_index,weekly_id,is_schedule,"
                                  "is_schedule_name,class_id,class_name,disable_type"},
        {"course.disable.line.2",
         "id,disable_type,order_id,class_id,section_period_id,time_type,section_index,"
         "weekly_id,is_schedule,is_schedule_name"},
    };
    // The static outlives the call, so the reference and the entries reached through it stay valid
    // for as long as the tests run.
    return models;
}
