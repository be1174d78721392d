#pragma once
// A small hand-made school and its written week that keeps every rule: the
// checker of written weeks and the audit of the stored week break it one
// rule at a time.
// Two classes, 上午 1-4 (201-204) and 下午 1-3 (301-303) on 星期一 to 星期五.
// 5001 语文 of class 1 (张, three periods, one block of two), 5002 语文 of
// class 2 (张, two), 5003 and 5004 体育 of each class in the playground that
// holds one class (王, 李), 5005 and 5006 数学 of both classes merged (李,
// class 1's class teacher; two periods each). 5003 is fixed by hand on
// 星期一 下午1. Rules: the school forbids 星期五 下午3, class 1 星期五 下午2, 张
// 星期五 下午1; 张 teaches at most one period on 星期五; 数学 and 体育 are not both
// taught to a class on 星期一.
inline const char *const kSmallWeek =
    "insert into school_department(id,name) values(1001,'初中部');"
    "insert into school_grade(id,name,dept_id) values(1001,'初一',1001);"
    "insert into course_teacher(id,name) values(3001,'张'),(3002,'李'),(3003,'王');"
    "insert into school_class(id,name,complete_name,grade_id,class_teacher_id) values"
    "(2001,'1班','初一1班',1001,3002),(2002,'2班','初一2班',1001,0);"
    "insert into course_course(id,name) values(4001,'语文'),(4002,'数学'),(4003,'体育');"
    "insert into course_place(id,name,class_max_count) values(8001,'操场',1);"
    "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,weekly_class_hours,"
    "continuous_count,continuous_qty) values(5001,2001,'语文','张',3,1,2),(5002,2002,'语文','张',2,0,0),"
    "(5003,2001,'体育','王',1,0,0),(5004,2002,'体育','李',1,0,0),(5005,2001,'数学','李',2,0,0),"
    "(5006,2002,'数学','李',2,0,0);"
    "insert into course_class_hours_line(id,order_id,course_id,teacher_id,place_id) values"
    "(6001,5001,4001,3001,0),(6002,5002,4001,3001,0),(6003,5003,4003,3003,8001),(6004,5004,4003,3002,8001),"
    "(6005,5005,4002,3002,0),(6006,5006,4002,3002,0);"
    "insert into course_class_merge(id,name,single_qty) values(9001,'数学',2);"
    "insert into course_class_merge_line(id,order_id,class_hours_id) values(9101,9001,5005),(9102,9001,5006);"
    "insert into course_timetable(id,schedule_type,class_id,weekly_id,section_period_id,class_hours_id) "
    "values"
    "(1,2,2001,1,201,5001),(2,2,2001,1,202,5001),(3,2,2001,2,201,5001),(4,2,2002,4,203,5002),"
    "(5,2,2002,3,201,5002),(6,2,2001,1,301,5003),(7,2,2002,1,302,5004),(8,2,2001,2,202,5005),"
    "(9,2,2002,2,202,5006),(10,2,2001,3,202,5005),(11,2,2002,3,202,5006),(12,1,2001,1,301,5003),"
    "(13,2,2001,5,303,-1),(14,2,2001,5,302,-2),(15,2,2001,4,204,0);"
    "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) "
    "values(7101,1,303,5,1);"
    "insert into course_disable(id,name,disable_type) values(7002,'1班',1002),(7003,'张',1006);"
    "insert into course_disable_object(id,order_id,class_id,teacher_id) values(7102,7002,2001,0),"
    "(7103,7003,0,3001);"
    "insert into course_disable_line(id,order_id,section_period_id,weekly_id,is_schedule) values"
    "(7202,7002,302,5,1),(7203,7003,301,5,1);"
    "insert into course_limit(id,limit_type,name,weekly_max_count) values(7401,3001,'张',1);"
    "insert into course_limit_object(id,order_id,teacher_id) values(7411,7401,3001);"
    "insert into course_limit_line(id,order_id,weekly_id,is_limit) values(7421,7401,5,1);"
    "insert into course_mutex(id,name,mutex_type,is_class) values(7501,'数学,体育',2302,1);"
    "insert into course_mutex_object(id,order_id,course_id) values(7511,7501,4002),(7512,7501,4003);"
    "insert into course_mutex_line(id,order_id,weekly_id,is_mutex) values(7521,7501,1,1);";
