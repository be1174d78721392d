-- Rows a new project file starts with. Seed ids stay below 1000: the lists
-- refuse to delete them, and the id allocator continues at 1000.

-- The user every login sends; no password until one is set.
INSERT INTO res_users (id, name, login, group_id, active, password, password_crypt) VALUES
(1, '管理员', '管理员', 1, 1, '', '');

-- Ids 1-7 are the ordinary week, ids above 7 the days of a "大周" cycle.
INSERT INTO school_section_weekly (id, name, short_name, print_name, default_name, weekly_index, active) VALUES
(1, '星期一', '一', '星期一', '星期一', 1, 1),
(2, '星期二', '二', '星期二', '星期二', 2, 1),
(3, '星期三', '三', '星期三', '星期三', 3, 1),
(4, '星期四', '四', '星期四', '星期四', 4, 1),
(5, '星期五', '五', '星期五', '星期五', 5, 1),
(6, '星期六', '六', '星期六', '星期六', 6, 0),
(7, '星期日', '日', '星期日', '星期日', 7, 0),
(8, '第一天', '一', '第一天', '第一天', 8, 1),
(9, '第二天', '二', '第二天', '第二天', 9, 1),
(10, '第三天', '三', '第三天', '第三天', 10, 1),
(11, '第四天', '四', '第四天', '第四天', 11, 1),
(12, '第五天', '五', '第五天', '第五天', 12, 1),
(13, '第六天', '六', '第六天', '第六天', 13, 1),
(14, '第七天', '七', '第七天', '第七天', 14, 1),
(15, '第八天', '八', '第八天', '第八天', 15, 1),
(16, '第九天', '九', '第九天', '第九天', 16, 1),
(17, '第十天', '十', '第十天', '第十天', 17, 1),
(18, '第十一天', '十一', '第十一天', '第十一天', 18, 0),
(19, '第十二天', '十二', '第十二天', '第十二天', 19, 0),
(20, '第十三天', '十三', '第十三天', '第十三天', 20, 0),
(21, '第十四天', '十四', '第十四天', '第十四天', 21, 0);

-- Every lesson the day-plan settings allow (id = time_type * 100 + lesson),
-- and a break (lesson 0) before each part of the day after the morning
-- reading. Active rows match the default plan of 4 morning and 3 afternoon
-- lessons.
INSERT INTO school_section_period (id, name, time_type, section_index, is_course, active) VALUES
(101, '早读第1节', 1, 1, 1, 0),
(102, '早读第2节', 1, 2, 1, 0),
(103, '早读第3节', 1, 3, 1, 0),
(104, '早读第4节', 1, 4, 1, 0),
(105, '早读第5节', 1, 5, 1, 0),
(106, '早读第6节', 1, 6, 1, 0),
(200, '', 2, 0, 0, 0),
(201, '上午第1节', 2, 1, 1, 1),
(202, '上午第2节', 2, 2, 1, 1),
(203, '上午第3节', 2, 3, 1, 1),
(204, '上午第4节', 2, 4, 1, 1),
(205, '上午第5节', 2, 5, 1, 0),
(206, '上午第6节', 2, 6, 1, 0),
(207, '上午第7节', 2, 7, 1, 0),
(208, '上午第8节', 2, 8, 1, 0),
(300, '', 3, 0, 0, 1),
(301, '下午第1节', 3, 1, 1, 1),
(302, '下午第2节', 3, 2, 1, 1),
(303, '下午第3节', 3, 3, 1, 1),
(304, '下午第4节', 3, 4, 1, 0),
(305, '下午第5节', 3, 5, 1, 0),
(306, '下午第6节', 3, 6, 1, 0),
(400, '', 4, 0, 0, 0),
(401, '晚上第1节', 4, 1, 1, 0),
(402, '晚上第2节', 4, 2, 1, 0),
(403, '晚上第3节', 4, 3, 1, 0),
(404, '晚上第4节', 4, 4, 1, 0),
(405, '晚上第5节', 4, 5, 1, 0),
(406, '晚上第6节', 4, 6, 1, 0),
(500, '', 5, 0, 0, 0),
(501, '晚修第1节', 5, 1, 1, 0),
(502, '晚修第2节', 5, 2, 1, 0),
(503, '晚修第3节', 5, 3, 1, 0),
(504, '晚修第4节', 5, 4, 1, 0),
(505, '晚修第5节', 5, 5, 1, 0),
(506, '晚修第6节', 5, 6, 1, 0);

-- Project settings at the start values of the settings dialogs. Boolean keys
-- are never seeded empty; the three period kinds of a run start ticked.
INSERT INTO res_config (id, keyname, keyvalue) VALUES
(1, 'asschoolname', ''),
(2, 'asschoolshortname', ''),
(3, 'astermname', ''),
(4, 'asyear', '2020'),
(5, 'asterm', 'fal'),
(6, 'ascoursegrid', 'datecol'),
(7, 'asweektype', 'weekly'),
(8, 'asmorningsessioncountselfstudy', '0'),
(9, 'asmorningsessioncount', '4'),
(10, 'asafternoonsessioncount', '3'),
(11, 'aseveningsessioncount', '0'),
(12, 'aseveningsessioncountselfstudy', '0'),
(13, 'asdaysperweekselfstudy', '5'),
(14, 'data_type', 'new'),
(15, 'asactivedifftime', '0'),
(16, 'asprintshowtime', '0'),
(17, 'aschkdebug', '0'),
(18, 'asmorningselfstudy', '1'),
(19, 'asregular', '1'),
(20, 'aseveningselfstudy', '1');

-- The school-wide forbidden-slot rule: its lines carry disable_type and
-- order_active for every school-wide mark.
INSERT INTO course_disable (id, name, disable_object_list, disable_type, sequence, active) VALUES
(1, '全校禁排', '', 1001, 0, 1);

-- Exam sessions, in the order the session grid maps them.
INSERT INTO course_exam_session (id, name, time_type, session_index) VALUES
(1, '上午第1场', 1, 1),
(2, '上午第2场', 1, 2),
(3, '上午第3场', 1, 3),
(4, '下午第1场', 2, 1),
(5, '下午第2场', 2, 2),
(6, '下午第3场', 2, 3),
(7, '晚上第1场', 3, 1),
(8, '晚上第2场', 3, 2),
(9, '晚上第3场', 3, 3);

-- Report forms and their categories: one per print of the program, codes as
-- the callers send them; each category is a top-level node of the tree.
INSERT INTO ir_report_form (id, name, code, parent_id, master, slave, tablenum, sequence) VALUES
(1, '班级课程表', 'classtimetable', 0, '课程表', '课程表明细', 2, 1),
(2, '教师课程表', 'teachertimetable', 0, '课程表', '课程表明细', 2, 2),
(3, '场地课程表', 'placetimetable', 0, '课程表', '课程表明细', 2, 3),
(4, '调课汇总账', 'timetableadjustcount', 0, 'master', 'detail', 2, 4),
(5, '调课通知单', 'timetableadjustnotice', 0, 'master', 'detail', 2, 5),
(6, '代课汇总账', 'timetabletakeovercount', 0, 'master', 'detail', 2, 6),
(7, '代课通知单', 'timetabletakeovernotice', 0, 'master', 'detail', 2, 7);

INSERT INTO ir_report_category (id, name, code, order_id, parent_id, parent_left, parent_right, level, sequence) VALUES
(1, '班级课程表', 'classtimetable', 1, 0, 1, 2, 0, 1),
(2, '教师课程表', 'teachertimetable', 2, 0, 3, 4, 0, 2),
(3, '场地课程表', 'placetimetable', 3, 0, 5, 6, 0, 3),
(4, '调课汇总账', 'timetableadjustcount', 4, 0, 7, 8, 0, 4),
(5, '调课通知单', 'timetableadjustnotice', 5, 0, 9, 10, 0, 5),
(6, '代课汇总账', 'timetabletakeovercount', 6, 0, 11, 12, 0, 6),
(7, '代课通知单', 'timetabletakeovernotice', 7, 0, 13, 14, 0, 7);

-- The data fields of each report form: table 0 the master, table 1 the
-- detail (the timetable prints add their cell fields at print time).
INSERT INTO ir_report_fields (id, fieldname, displayname, fieldtype, fieldsize, order_id, table_index, sequence, isshow, translate) VALUES
(1, 'id', 'ID', 'ftInteger', 0, 1, 0, 1, 1, 0),
(2, 'name', '名称', 'ftWideString', 32, 1, 0, 2, 1, 0),
(3, 'class_complete_name', '班级全称', 'ftWideString', 32, 1, 0, 3, 1, 0),
(4, 'class_room_name', '教室', 'ftWideString', 32, 1, 0, 4, 1, 0),
(5, 'class_teacher_name', '班主任', 'ftWideString', 32, 1, 0, 5, 1, 0),
(6, 'grade_name', '年级', 'ftWideString', 32, 1, 0, 6, 1, 0),
(7, 'dept_name', '学部', 'ftWideString', 32, 1, 0, 7, 1, 0),
(8, 'remark', '备注', 'ftWideString', 32, 1, 0, 8, 1, 0),
(9, 'order_id', '单据ID', 'ftInteger', 0, 1, 1, 1, 1, 0),
(10, 'id', 'ID', 'ftInteger', 0, 2, 0, 1, 1, 0),
(11, 'name', '名称', 'ftWideString', 32, 2, 0, 2, 1, 0),
(12, 'teacher_group_name', '教研组', 'ftWideString', 32, 2, 0, 3, 1, 0),
(13, 'remark', '备注', 'ftWideString', 32, 2, 0, 4, 1, 0),
(14, 'order_id', '单据ID', 'ftInteger', 0, 2, 1, 1, 1, 0),
(15, 'id', 'ID', 'ftInteger', 0, 3, 0, 1, 1, 0),
(16, 'name', '名称', 'ftWideString', 32, 3, 0, 2, 1, 0),
(17, 'remark', '备注', 'ftWideString', 32, 3, 0, 3, 1, 0),
(18, 'order_id', '单据ID', 'ftInteger', 0, 3, 1, 1, 1, 0),
(19, 'id', 'ID', 'ftInteger', 0, 4, 0, 1, 1, 0),
(20, 'from_time', '开始日期', 'ftWideString', 32, 4, 0, 2, 1, 0),
(21, 'to_time', '结束日期', 'ftWideString', 32, 4, 0, 3, 1, 0),
(22, 'remark', '备注', 'ftWideString', 32, 4, 0, 4, 1, 0),
(23, 'order_id', '单据ID', 'ftInteger', 0, 4, 1, 1, 1, 0),
(24, 'from_time', '开始日期', 'ftWideString', 32, 4, 1, 2, 1, 0),
(25, 'to_time', '结束日期', 'ftWideString', 32, 4, 1, 3, 1, 0),
(26, 'course_name', '课程', 'ftWideString', 32, 4, 1, 4, 1, 0),
(27, 'teacher_name', '教师', 'ftWideString', 32, 4, 1, 5, 1, 0),
(28, 'dept_src_name', '原学部', 'ftWideString', 32, 4, 1, 6, 1, 0),
(29, 'dept_src_short_name', '原学部简称', 'ftWideString', 32, 4, 1, 7, 1, 0),
(30, 'grade_src_name', '原年级', 'ftWideString', 32, 4, 1, 8, 1, 0),
(31, 'grade_src_short_name', '原年级简称', 'ftWideString', 32, 4, 1, 9, 1, 0),
(32, 'class_src_name', '原班级', 'ftWideString', 32, 4, 1, 10, 1, 0),
(33, 'src_section_weekly', '原上课时间', 'ftWideString', 32, 4, 1, 11, 1, 0),
(34, 'dept_cur_name', '现学部', 'ftWideString', 32, 4, 1, 12, 1, 0),
(35, 'dept_cur_short_name', '现学部简称', 'ftWideString', 32, 4, 1, 13, 1, 0),
(36, 'grade_cur_name', '现年级', 'ftWideString', 32, 4, 1, 14, 1, 0),
(37, 'grade_cur_short_name', '现年级简称', 'ftWideString', 32, 4, 1, 15, 1, 0),
(38, 'class_cur_name', '现班级', 'ftWideString', 32, 4, 1, 16, 1, 0),
(39, 'cur_section_weekly', '现上课时间', 'ftWideString', 32, 4, 1, 17, 1, 0),
(40, 'id', 'ID', 'ftInteger', 0, 5, 0, 1, 1, 0),
(41, 'teacher_name', '教师', 'ftWideString', 32, 5, 0, 2, 1, 0),
(42, 'teacher_group_name', '教研组', 'ftWideString', 32, 5, 0, 3, 1, 0),
(43, 'remark', '备注', 'ftWideString', 32, 5, 0, 4, 1, 0),
(44, 'order_id', '单据ID', 'ftInteger', 0, 5, 1, 1, 1, 0),
(45, 'from_time', '开始日期', 'ftWideString', 32, 5, 1, 2, 1, 0),
(46, 'to_time', '结束日期', 'ftWideString', 32, 5, 1, 3, 1, 0),
(47, 'course_name', '课程', 'ftWideString', 32, 5, 1, 4, 1, 0),
(48, 'dept_src_name', '原学部', 'ftWideString', 32, 5, 1, 5, 1, 0),
(49, 'dept_src_short_name', '原学部简称', 'ftWideString', 32, 5, 1, 6, 1, 0),
(50, 'grade_src_name', '原年级', 'ftWideString', 32, 5, 1, 7, 1, 0),
(51, 'grade_src_short_name', '原年级简称', 'ftWideString', 32, 5, 1, 8, 1, 0),
(52, 'class_src_name', '原班级', 'ftWideString', 32, 5, 1, 9, 1, 0),
(53, 'src_section_weekly', '原上课时间', 'ftWideString', 32, 5, 1, 10, 1, 0),
(54, 'dept_cur_name', '现学部', 'ftWideString', 32, 5, 1, 11, 1, 0),
(55, 'dept_cur_short_name', '现学部简称', 'ftWideString', 32, 5, 1, 12, 1, 0),
(56, 'grade_cur_name', '现年级', 'ftWideString', 32, 5, 1, 13, 1, 0),
(57, 'grade_cur_short_name', '现年级简称', 'ftWideString', 32, 5, 1, 14, 1, 0),
(58, 'class_cur_name', '现班级', 'ftWideString', 32, 5, 1, 15, 1, 0),
(59, 'cur_section_weekly', '现上课时间', 'ftWideString', 32, 5, 1, 16, 1, 0),
(60, 'id', 'ID', 'ftInteger', 0, 6, 0, 1, 1, 0),
(61, 'from_time', '开始日期', 'ftWideString', 32, 6, 0, 2, 1, 0),
(62, 'to_time', '结束日期', 'ftWideString', 32, 6, 0, 3, 1, 0),
(63, 'remark', '备注', 'ftWideString', 32, 6, 0, 4, 1, 0),
(64, 'order_id', '单据ID', 'ftInteger', 0, 6, 1, 1, 1, 0),
(65, 'takeover_time', '代课日期', 'ftWideString', 32, 6, 1, 2, 1, 0),
(66, 'dest_teacher_name', '代课教师', 'ftWideString', 32, 6, 1, 3, 1, 0),
(67, 'dept_name', '学部', 'ftWideString', 32, 6, 1, 4, 1, 0),
(68, 'dept_short_name', '学部简称', 'ftWideString', 32, 6, 1, 5, 1, 0),
(69, 'grade_name', '年级', 'ftWideString', 32, 6, 1, 6, 1, 0),
(70, 'grade_short_name', '年级简称', 'ftWideString', 32, 6, 1, 7, 1, 0),
(71, 'class_name', '班级', 'ftWideString', 32, 6, 1, 8, 1, 0),
(72, 'class_complete_name', '班级全称', 'ftWideString', 32, 6, 1, 9, 1, 0),
(73, 'weekly_name', '星期', 'ftWideString', 32, 6, 1, 10, 1, 0),
(74, 'section_period_name', '节次', 'ftWideString', 32, 6, 1, 11, 1, 0),
(75, 'course_all_name', '课程', 'ftWideString', 32, 6, 1, 12, 1, 0),
(76, 'src_teacher_name', '原任课教师', 'ftWideString', 32, 6, 1, 13, 1, 0),
(77, 'takeover_reason', '代课原因', 'ftWideString', 32, 6, 1, 14, 1, 0),
(78, 'remark', '备注', 'ftWideString', 32, 6, 1, 15, 1, 0),
(79, 'id', 'ID', 'ftInteger', 0, 7, 0, 1, 1, 0),
(80, 'teacher_name', '教师', 'ftWideString', 32, 7, 0, 2, 1, 0),
(81, 'takeover_time', '代课日期', 'ftWideString', 32, 7, 0, 3, 1, 0),
(82, 'takeover_reason', '代课原因', 'ftWideString', 32, 7, 0, 4, 1, 0),
(83, 'remark', '备注', 'ftWideString', 32, 7, 0, 5, 1, 0),
(84, 'src_teacher_name', '原任课教师', 'ftWideString', 32, 7, 0, 6, 1, 0),
(85, 'order_id', '单据ID', 'ftInteger', 0, 7, 1, 1, 1, 0),
(86, 'dept_name', '学部', 'ftWideString', 32, 7, 1, 2, 1, 0),
(87, 'dept_short_name', '学部简称', 'ftWideString', 32, 7, 1, 3, 1, 0),
(88, 'grade_name', '年级', 'ftWideString', 32, 7, 1, 4, 1, 0),
(89, 'grade_short_name', '年级简称', 'ftWideString', 32, 7, 1, 5, 1, 0),
(90, 'class_name', '班级', 'ftWideString', 32, 7, 1, 6, 1, 0),
(91, 'class_complete_name', '班级全称', 'ftWideString', 32, 7, 1, 7, 1, 0),
(92, 'weekly_name', '星期', 'ftWideString', 32, 7, 1, 8, 1, 0),
(93, 'section_period_name', '节次', 'ftWideString', 32, 7, 1, 9, 1, 0),
(94, 'course_all_name', '课程', 'ftWideString', 32, 7, 1, 10, 1, 0),
(95, 'src_teacher_name', '原任课教师', 'ftWideString', 32, 7, 1, 11, 1, 0);

-- The template version (kept in the file's header): files of an older
-- template are brought up to date when they are opened.
PRAGMA user_version = 1;
