-- Tables of a project file. Ids come from the program's id allocator, never
-- from the database, so no AUTOINCREMENT. Every other column has a default,
-- because writers send partial rows and readers test "= 0" and "= ''".
-- No foreign keys: 0 means "none" and the data layer checks references
-- through the relation rows of the catalogue.

-- ir.model: 模型
CREATE TABLE ir_model (
    id INTEGER PRIMARY KEY,
    model TEXT NOT NULL DEFAULT '',
    pkname TEXT NOT NULL DEFAULT '',
    name TEXT NOT NULL DEFAULT '',
    state TEXT NOT NULL DEFAULT '',
    fields TEXT NOT NULL DEFAULT '',
    joins TEXT NOT NULL DEFAULT '',
    custom_sql1 TEXT NOT NULL DEFAULT '',
    custom_sql2 TEXT NOT NULL DEFAULT '',
    custom_sql3 TEXT NOT NULL DEFAULT '',
    lastid INTEGER NOT NULL DEFAULT 0,
    except_model TEXT NOT NULL DEFAULT '',
    comment TEXT NOT NULL DEFAULT ''
);

-- ir.model.fields: 模型字段
CREATE TABLE ir_model_fields (
    id INTEGER PRIMARY KEY,
    model TEXT NOT NULL DEFAULT '',
    model_id INTEGER NOT NULL DEFAULT 0,
    name TEXT NOT NULL DEFAULT '',
    ttype TEXT NOT NULL DEFAULT '',
    relation TEXT NOT NULL DEFAULT '',
    relation_field TEXT NOT NULL DEFAULT '',
    complete_name TEXT NOT NULL DEFAULT '',
    size INTEGER NOT NULL DEFAULT 0,
    display_name TEXT NOT NULL DEFAULT '',
    display_alias TEXT NOT NULL DEFAULT '',
    ispk INTEGER NOT NULL DEFAULT 0,
    stop INTEGER NOT NULL DEFAULT 0,
    domain TEXT NOT NULL DEFAULT '',
    component_name TEXT NOT NULL DEFAULT '',
    translate INTEGER NOT NULL DEFAULT 0,
    readonly INTEGER NOT NULL DEFAULT 0,
    comment TEXT NOT NULL DEFAULT '',
    model_type TEXT NOT NULL DEFAULT '',
    on_delete TEXT NOT NULL DEFAULT '',
    field_description TEXT NOT NULL DEFAULT '',
    select_level TEXT NOT NULL DEFAULT ''
);

-- ir.sequence: 单据编号
CREATE TABLE ir_sequence (
    id INTEGER PRIMARY KEY,
    code TEXT NOT NULL DEFAULT '',
    date_type TEXT NOT NULL DEFAULT '',
    use_date_range INTEGER NOT NULL DEFAULT 0,
    number_next INTEGER NOT NULL DEFAULT 1,
    implement TEXT NOT NULL DEFAULT '',
    padding INTEGER NOT NULL DEFAULT 0,
    number_increment INTEGER NOT NULL DEFAULT 1,
    prefix TEXT NOT NULL DEFAULT '',
    suffix TEXT NOT NULL DEFAULT ''
);

-- ir.sequence.date.range: 单据编号区间
CREATE TABLE ir_sequence_date_range (
    id INTEGER PRIMARY KEY,
    number_next INTEGER NOT NULL DEFAULT 1,
    field_name TEXT NOT NULL DEFAULT '',
    date_from TEXT NOT NULL DEFAULT '',
    date_to TEXT NOT NULL DEFAULT '',
    sequence_id INTEGER NOT NULL DEFAULT 0
);

-- res.users: 用户
CREATE TABLE res_users (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    login TEXT NOT NULL DEFAULT '',
    bind_mobile TEXT NOT NULL DEFAULT '',
    company_id INTEGER NOT NULL DEFAULT 0,
    partner_id INTEGER NOT NULL DEFAULT 0,
    partner_type TEXT NOT NULL DEFAULT '',
    partner_name TEXT NOT NULL DEFAULT '',
    group_id INTEGER NOT NULL DEFAULT 0,
    is_inherit INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1,
    password TEXT NOT NULL DEFAULT '',
    password_crypt TEXT NOT NULL DEFAULT ''
);

-- res.config: 项目设置
CREATE TABLE res_config (
    id INTEGER PRIMARY KEY,
    keyname TEXT NOT NULL DEFAULT '',
    keyvalue TEXT NOT NULL DEFAULT ''
);

-- ir.report.form: 报表单据
CREATE TABLE ir_report_form (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    code TEXT NOT NULL DEFAULT '',
    parent_id INTEGER NOT NULL DEFAULT 0,
    master TEXT NOT NULL DEFAULT '',
    slave TEXT NOT NULL DEFAULT '',
    relation1 TEXT NOT NULL DEFAULT '',
    relation2 TEXT NOT NULL DEFAULT '',
    relation3 TEXT NOT NULL DEFAULT '',
    tablenum INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    comment TEXT NOT NULL DEFAULT ''
);

-- ir.report.category: 报表类别
CREATE TABLE ir_report_category (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    code TEXT NOT NULL DEFAULT '',
    order_id INTEGER NOT NULL DEFAULT 0,
    parent_id INTEGER NOT NULL DEFAULT 0,
    parent_left INTEGER NOT NULL DEFAULT 0,
    parent_right INTEGER NOT NULL DEFAULT 0,
    level INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0
);

-- ir.report.fields: 报表字段
CREATE TABLE ir_report_fields (
    id INTEGER PRIMARY KEY,
    fieldname TEXT NOT NULL DEFAULT '',
    displayname TEXT NOT NULL DEFAULT '',
    fieldtype TEXT NOT NULL DEFAULT '',
    fieldsize REAL NOT NULL DEFAULT 0,
    order_id INTEGER NOT NULL DEFAULT 0,
    table_index INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    isshow INTEGER NOT NULL DEFAULT 1,
    translate INTEGER NOT NULL DEFAULT 0
);

-- school.department: 学部/院系/专业
CREATE TABLE school_department (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    short_name TEXT NOT NULL DEFAULT '',
    alias TEXT NOT NULL DEFAULT '',
    pycode TEXT NOT NULL DEFAULT '',
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1
);

-- school.grade: 年级
CREATE TABLE school_grade (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    short_name TEXT NOT NULL DEFAULT '',
    alias TEXT NOT NULL DEFAULT '',
    pycode TEXT NOT NULL DEFAULT '',
    dept_id INTEGER NOT NULL DEFAULT 0,
    class_count INTEGER NOT NULL DEFAULT 0,
    weekly_class_hours INTEGER NOT NULL DEFAULT 0,
    enrol_year INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1
);

-- school.class: 班级
CREATE TABLE school_class (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    complete_name TEXT NOT NULL DEFAULT '',
    alias TEXT NOT NULL DEFAULT '',
    code TEXT NOT NULL DEFAULT '',
    grade_id INTEGER NOT NULL DEFAULT 0,
    class_teacher_id INTEGER NOT NULL DEFAULT 0,
    class_room_id INTEGER NOT NULL DEFAULT 0,
    student_count INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1,
    is_locked INTEGER NOT NULL DEFAULT 0
);

-- school.section.period: 节次
CREATE TABLE school_section_period (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    time_type INTEGER NOT NULL DEFAULT 0,
    section_index INTEGER NOT NULL DEFAULT 0,
    is_course INTEGER NOT NULL DEFAULT 0,
    is_home INTEGER NOT NULL DEFAULT 0,
    from_time TEXT NOT NULL DEFAULT '',
    to_time TEXT NOT NULL DEFAULT '',
    from_time_bak TEXT NOT NULL DEFAULT '',
    to_time_bak TEXT NOT NULL DEFAULT '',
    active INTEGER NOT NULL DEFAULT 1
);

-- school.section.weekly: 工作日
CREATE TABLE school_section_weekly (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    short_name TEXT NOT NULL DEFAULT '',
    print_name TEXT NOT NULL DEFAULT '',
    default_name TEXT NOT NULL DEFAULT '',
    weekly_index INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1
);

-- course.course: 课程
CREATE TABLE course_course (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    complete_name TEXT NOT NULL DEFAULT '',
    short_name TEXT NOT NULL DEFAULT '',
    alias TEXT NOT NULL DEFAULT '',
    code TEXT NOT NULL DEFAULT '',
    pycode TEXT NOT NULL DEFAULT '',
    course_group_id INTEGER NOT NULL DEFAULT 0,
    class_max_count INTEGER NOT NULL DEFAULT 0,
    is_public_course INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1
);

-- course.teacher.group: 教研组
CREATE TABLE course_teacher_group (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    alias TEXT NOT NULL DEFAULT '',
    short_name TEXT NOT NULL DEFAULT '',
    code TEXT NOT NULL DEFAULT '',
    pycode TEXT NOT NULL DEFAULT '',
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1
);

-- course.teacher: 教师
CREATE TABLE course_teacher (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    alias TEXT NOT NULL DEFAULT '',
    code TEXT NOT NULL DEFAULT '',
    short_name TEXT NOT NULL DEFAULT '',
    pycode TEXT NOT NULL DEFAULT '',
    teacher_group_id INTEGER NOT NULL DEFAULT 0,
    teacher_job_id INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1,
    is_locked INTEGER NOT NULL DEFAULT 0
);

-- course.place: 场地
CREATE TABLE course_place (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    alias TEXT NOT NULL DEFAULT '',
    short_name TEXT NOT NULL DEFAULT '',
    code TEXT NOT NULL DEFAULT '',
    pycode TEXT NOT NULL DEFAULT '',
    class_max_count INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1,
    is_locked INTEGER NOT NULL DEFAULT 0
);

-- course.class.hours: 授课计划
CREATE TABLE course_class_hours (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    class_id INTEGER NOT NULL DEFAULT 0,
    course_all_name TEXT NOT NULL DEFAULT '',
    teacher_all_name TEXT NOT NULL DEFAULT '',
    teacher_group_all_name TEXT NOT NULL DEFAULT '',
    place_all_name TEXT NOT NULL DEFAULT '',
    weekly_class_hours REAL NOT NULL DEFAULT 0,
    continuous_count INTEGER NOT NULL DEFAULT 0,
    continuous_qty INTEGER NOT NULL DEFAULT 0,
    morning_weekly_class_hours REAL NOT NULL DEFAULT 0,
    morning_continuous_count INTEGER NOT NULL DEFAULT 0,
    morning_continuous_qty INTEGER NOT NULL DEFAULT 0,
    evening_weekly_class_hours REAL NOT NULL DEFAULT 0,
    evening_continuous_count INTEGER NOT NULL DEFAULT 0,
    evening_continuous_qty INTEGER NOT NULL DEFAULT 0,
    is_continuous INTEGER NOT NULL DEFAULT 0,
    is_morning_evening INTEGER NOT NULL DEFAULT 0,
    is_multiple_weeks INTEGER NOT NULL DEFAULT 0,
    is_self_study INTEGER NOT NULL DEFAULT 0,
    is_main_course INTEGER NOT NULL DEFAULT 0,
    is_multiple_courses INTEGER NOT NULL DEFAULT 0,
    is_multiple_teachers INTEGER NOT NULL DEFAULT 0,
    is_multiple_places INTEGER NOT NULL DEFAULT 0,
    class_hours_type INTEGER NOT NULL DEFAULT 0,
    plan_type INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1
);

-- course.class.hours.line: 授课计划明细
CREATE TABLE course_class_hours_line (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    course_id INTEGER NOT NULL DEFAULT 0,
    teacher_id INTEGER NOT NULL DEFAULT 0,
    place_id INTEGER NOT NULL DEFAULT 0,
    week_num INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1
);

-- course.class.merge: 合班走班课
CREATE TABLE course_class_merge (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    merge_class_line TEXT NOT NULL DEFAULT '',
    code TEXT NOT NULL DEFAULT '',
    single_qty INTEGER NOT NULL DEFAULT 0,
    continuous_count INTEGER NOT NULL DEFAULT 0,
    continuous_qty INTEGER NOT NULL DEFAULT 0,
    morning_single_qty INTEGER NOT NULL DEFAULT 0,
    morning_continuous_count INTEGER NOT NULL DEFAULT 0,
    morning_continuous_qty INTEGER NOT NULL DEFAULT 0,
    evening_single_qty INTEGER NOT NULL DEFAULT 0,
    evening_continuous_count INTEGER NOT NULL DEFAULT 0,
    evening_continuous_qty INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1
);

-- course.class.merge.line: 合班走班明细
CREATE TABLE course_class_merge_line (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    class_hours_id INTEGER NOT NULL DEFAULT 0
);

-- course.cross.class.consecutive: 跨班连堂
CREATE TABLE course_cross_class_consecutive (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    code TEXT NOT NULL DEFAULT '',
    cross_class_consecutive_line TEXT NOT NULL DEFAULT '',
    continuous_count INTEGER NOT NULL DEFAULT 0,
    morning_continuous_count INTEGER NOT NULL DEFAULT 0,
    evening_continuous_count INTEGER NOT NULL DEFAULT 0,
    is_random INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1
);

-- course.cross.class.consecutive.line: 跨班连堂明细
CREATE TABLE course_cross_class_consecutive_line (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    class_hours_id INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0
);

-- course.disable: 禁排规则组
CREATE TABLE course_disable (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    disable_object_list TEXT NOT NULL DEFAULT '',
    disable_type INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1
);

-- course.disable.object: 禁排对象
CREATE TABLE course_disable_object (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    class_id INTEGER NOT NULL DEFAULT 0,
    school_area_id INTEGER NOT NULL DEFAULT 0,
    grade_id INTEGER NOT NULL DEFAULT 0,
    teacher_group_id INTEGER NOT NULL DEFAULT 0,
    teacher_id INTEGER NOT NULL DEFAULT 0,
    course_id INTEGER NOT NULL DEFAULT 0,
    place_id INTEGER NOT NULL DEFAULT 0,
    class_hours_id INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0
);

-- course.disable.line: 禁排时段
CREATE TABLE course_disable_line (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    section_period_id INTEGER NOT NULL DEFAULT 0,
    weekly_id INTEGER NOT NULL DEFAULT 0,
    is_schedule INTEGER NOT NULL DEFAULT 0,
    is_priority INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0
);

-- course.mutex: 互斥规则组
CREATE TABLE course_mutex (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    mutex_object_list TEXT NOT NULL DEFAULT '',
    mutex_type INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0,
    is_global INTEGER NOT NULL DEFAULT 0,
    is_group INTEGER NOT NULL DEFAULT 0,
    is_class INTEGER NOT NULL DEFAULT 0,
    weekly_list TEXT NOT NULL DEFAULT '',
    section_list TEXT NOT NULL DEFAULT '',
    active INTEGER NOT NULL DEFAULT 1
);

-- course.mutex.object: 互斥对象
CREATE TABLE course_mutex_object (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    group_index INTEGER NOT NULL DEFAULT 0,
    class_id INTEGER NOT NULL DEFAULT 0,
    class_teacher_id INTEGER NOT NULL DEFAULT 0,
    teacher_group_id INTEGER NOT NULL DEFAULT 0,
    teacher_id INTEGER NOT NULL DEFAULT 0,
    course_id INTEGER NOT NULL DEFAULT 0,
    place_id INTEGER NOT NULL DEFAULT 0,
    class_hours_id INTEGER NOT NULL DEFAULT 0
);

-- course.mutex.line: 互斥时段
CREATE TABLE course_mutex_line (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    group_index INTEGER NOT NULL DEFAULT 0,
    section_period_id INTEGER NOT NULL DEFAULT 0,
    weekly_id INTEGER NOT NULL DEFAULT 0,
    is_mutex INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0
);

-- course.limit: 限制规则
CREATE TABLE course_limit (
    id INTEGER PRIMARY KEY,
    limit_type INTEGER NOT NULL DEFAULT 0,
    name TEXT NOT NULL DEFAULT '',
    weekly_list TEXT NOT NULL DEFAULT '',
    weekly_max_count INTEGER NOT NULL DEFAULT 0,
    section_list TEXT NOT NULL DEFAULT '',
    section_max_count INTEGER NOT NULL DEFAULT 0,
    lastAMfirstPMConsecutive INTEGER NOT NULL DEFAULT 0,
    earlyFirstConsecutive INTEGER NOT NULL DEFAULT 0,
    schedule_period TEXT NOT NULL DEFAULT '',
    sequence INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1
);

-- course.limit.object: 限制对象
CREATE TABLE course_limit_object (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    teacher_id INTEGER NOT NULL DEFAULT 0,
    course_id INTEGER NOT NULL DEFAULT 0,
    class_hours_id INTEGER NOT NULL DEFAULT 0,
    school_area_id INTEGER NOT NULL DEFAULT 0,
    grade_id INTEGER NOT NULL DEFAULT 0,
    class_id INTEGER NOT NULL DEFAULT 0,
    teacher_group_id INTEGER NOT NULL DEFAULT 0,
    place_id INTEGER NOT NULL DEFAULT 0
);

-- course.limit.line: 限制时段
CREATE TABLE course_limit_line (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    section_period_id INTEGER NOT NULL DEFAULT 0,
    weekly_id INTEGER NOT NULL DEFAULT 0,
    is_limit INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0
);

-- course.timetable: 课表
CREATE TABLE course_timetable (
    id INTEGER PRIMARY KEY,
    schedule_type INTEGER NOT NULL DEFAULT 0,
    class_id INTEGER NOT NULL DEFAULT 0,
    section_period_id INTEGER NOT NULL DEFAULT 0,
    weekly_id INTEGER NOT NULL DEFAULT 0,
    class_hours_id INTEGER NOT NULL DEFAULT 0,
    is_locked INTEGER NOT NULL DEFAULT 0,
    rule_type INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0
);

-- course.timetable.snapshot: 课表快照
CREATE TABLE course_timetable_snapshot (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    snapshot_date TEXT NOT NULL DEFAULT ''
);

-- course.timetable.snapshot.line: 课表快照明细
CREATE TABLE course_timetable_snapshot_line (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    class_id INTEGER NOT NULL DEFAULT 0,
    section_period_id INTEGER NOT NULL DEFAULT 0,
    weekly_id INTEGER NOT NULL DEFAULT 0,
    class_hours_id INTEGER NOT NULL DEFAULT 0,
    is_locked INTEGER NOT NULL DEFAULT 0,
    rule_type INTEGER NOT NULL DEFAULT 0,
    sequence INTEGER NOT NULL DEFAULT 0
);

-- course.timetable.snapshot.locked: 课表快照锁定
CREATE TABLE course_timetable_snapshot_locked (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    locked_type INTEGER NOT NULL DEFAULT 0,
    locked_id INTEGER NOT NULL DEFAULT 0
);

-- course.timetable.adjust.order: 调课单
CREATE TABLE course_timetable_adjust_order (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    from_time TEXT NOT NULL DEFAULT '',
    to_time TEXT NOT NULL DEFAULT '',
    reg_operator_id INTEGER NOT NULL DEFAULT 0,
    remark TEXT NOT NULL DEFAULT ''
);

-- course.timetable.adjust.line: 调课明细
CREATE TABLE course_timetable_adjust_line (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    src_class_id INTEGER NOT NULL DEFAULT 0,
    src_teacher_id INTEGER NOT NULL DEFAULT 0,
    src_section_period_id INTEGER NOT NULL DEFAULT 0,
    src_weekly_id INTEGER NOT NULL DEFAULT 0,
    src_class_hours_id INTEGER NOT NULL DEFAULT 0,
    dest_class_id INTEGER NOT NULL DEFAULT 0,
    dest_teacher_id INTEGER NOT NULL DEFAULT 0,
    dest_section_period_id INTEGER NOT NULL DEFAULT 0,
    dest_weekly_id INTEGER NOT NULL DEFAULT 0,
    dest_class_hours_id INTEGER NOT NULL DEFAULT 0
);

-- course.timetable.takeover.order: 代课单
CREATE TABLE course_timetable_takeover_order (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    takeover_time TEXT NOT NULL DEFAULT '',
    reg_operator_id INTEGER NOT NULL DEFAULT 0,
    takeover_reason TEXT NOT NULL DEFAULT '',
    remark TEXT NOT NULL DEFAULT ''
);

-- course.timetable.takeover.line: 代课明细
CREATE TABLE course_timetable_takeover_line (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    section_period_id INTEGER NOT NULL DEFAULT 0,
    weekly_id INTEGER NOT NULL DEFAULT 0,
    class_hours_id INTEGER NOT NULL DEFAULT 0,
    src_teacher_id INTEGER NOT NULL DEFAULT 0,
    dest_teacher_id INTEGER NOT NULL DEFAULT 0
);

-- course.exam.schedule: 考试日程
CREATE TABLE course_exam_schedule (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    start_date TEXT NOT NULL DEFAULT '',
    end_date TEXT NOT NULL DEFAULT '',
    days INTEGER NOT NULL DEFAULT 0,
    morning_sessions INTEGER NOT NULL DEFAULT 0,
    afternoon_sessions INTEGER NOT NULL DEFAULT 0,
    evening_sessions INTEGER NOT NULL DEFAULT 0,
    exam_type TEXT NOT NULL DEFAULT '',
    active INTEGER NOT NULL DEFAULT 1
);

-- course.exam.session: 考试场次
CREATE TABLE course_exam_session (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    time_type INTEGER NOT NULL DEFAULT 0,
    session_index INTEGER NOT NULL DEFAULT 0
);

-- course.exam.grade.schedule: 考试项目
CREATE TABLE course_exam_grade_schedule (
    id INTEGER PRIMARY KEY,
    order_id INTEGER NOT NULL DEFAULT 0,
    grade_id INTEGER NOT NULL DEFAULT 0,
    exam_day INTEGER NOT NULL DEFAULT 0,
    exam_session_id INTEGER NOT NULL DEFAULT 0,
    code TEXT NOT NULL DEFAULT '',
    start_time TEXT NOT NULL DEFAULT '',
    end_time TEXT NOT NULL DEFAULT '',
    responsible_invigilator_id INTEGER NOT NULL DEFAULT 0,
    preparatory_invigilator_id INTEGER NOT NULL DEFAULT 0,
    review_interval INTEGER NOT NULL DEFAULT 0,
    is_schedule INTEGER NOT NULL DEFAULT 0
);

-- course.exam.type: 考试类型
CREATE TABLE course_exam_type (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT ''
);

-- course.invigilate.teacher.disable: 监考教师禁排
CREATE TABLE course_invigilate_teacher_disable (
    id INTEGER PRIMARY KEY,
    is_schedule INTEGER NOT NULL DEFAULT 0
);

-- Every rule, plan and timetable read filters on these columns.
CREATE INDEX ix_course_class_hours_line_order_id ON course_class_hours_line (order_id);
CREATE INDEX ix_course_class_merge_line_order_id ON course_class_merge_line (order_id);
CREATE INDEX ix_course_class_merge_line_class_hours_id ON course_class_merge_line (class_hours_id);
CREATE INDEX ix_course_cross_class_consecutive_line_order_id ON course_cross_class_consecutive_line (order_id);
CREATE INDEX ix_course_cross_class_consecutive_line_class_hours_id ON course_cross_class_consecutive_line (class_hours_id);
CREATE INDEX ix_course_disable_object_order_id ON course_disable_object (order_id);
CREATE INDEX ix_course_disable_object_class_hours_id ON course_disable_object (class_hours_id);
CREATE INDEX ix_course_disable_line_order_id_section_period_id_weekly_id ON course_disable_line (order_id, section_period_id, weekly_id);
CREATE INDEX ix_course_mutex_object_order_id ON course_mutex_object (order_id);
CREATE INDEX ix_course_mutex_object_class_hours_id ON course_mutex_object (class_hours_id);
CREATE INDEX ix_course_mutex_line_order_id_section_period_id_weekly_id ON course_mutex_line (order_id, section_period_id, weekly_id);
CREATE INDEX ix_course_limit_object_order_id ON course_limit_object (order_id);
CREATE INDEX ix_course_limit_object_class_hours_id ON course_limit_object (class_hours_id);
CREATE INDEX ix_course_limit_line_order_id ON course_limit_line (order_id);
CREATE INDEX ix_course_timetable_class_hours_id ON course_timetable (class_hours_id);
CREATE INDEX ix_course_timetable_snapshot_line_order_id ON course_timetable_snapshot_line (order_id);
CREATE INDEX ix_course_timetable_snapshot_line_class_hours_id ON course_timetable_snapshot_line (class_hours_id);
CREATE INDEX ix_course_timetable_snapshot_locked_order_id ON course_timetable_snapshot_locked (order_id);
CREATE INDEX ix_course_timetable_adjust_line_order_id ON course_timetable_adjust_line (order_id);
CREATE INDEX ix_course_timetable_takeover_line_order_id ON course_timetable_takeover_line (order_id);
CREATE INDEX ix_course_timetable_takeover_line_class_hours_id ON course_timetable_takeover_line (class_hours_id);
CREATE INDEX ix_course_timetable_schedule_type_class_id_section_period_id_weekly_id ON course_timetable (schedule_type, class_id, section_period_id, weekly_id);
CREATE INDEX ix_res_config_keyname ON res_config (keyname);
