/*
 * Base for tests of the report metadata views. SetUp builds the project first, then inserts the
 * forms with their fields, and last replaces the message windows: questions go to boxes, notices
 * to texts. TearDown removes the windows first, because their handlers hold `this`.
 */
#pragma once
// A project with two report forms of its own (ids 1001, 1002) and the
// message windows recorded; the next question is answered with `answer`.
#include "core/notice/Messages.h"
#include "support/ProjectFixture.h"

class MetaFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // Field 5003 carries a quote in its name and the LIKE wildcards % and _ in its caption,
        // for searches that must treat them as text.
        exec(QStringLiteral(
            "insert into ir_report_form(id,name,code,parent_id,master,slave,tablenum,sequence) values"
            "(1001,'领料单','pick',0,'m','d',2,8),(1002,'退料单','back',0,'m','d',2,9);"
            "insert into ir_report_fields(id,fieldname,displayname,fieldtype,fieldsize,order_id,table_index,"
            "sequence,isshow,translate) values"
            "(5001,'qty','数量','ftInteger',0,1001,1,1,1,0),(5002,'memo','备注','ftWideString',64,1001,0,2,1,"
            "0),"
            "(5003,'o''brien','100%_a','ftWideString',32,1002,0,1,1,0);"));
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               boxes << t;
                               return answer;
                           },
                           [this](const QString &t, const QString &) { texts << t; }});
    }
    void TearDown() override
    {
        SetMessageWindows({});
        ProjectFixture::TearDown();
    }
    QStringList boxes;
    QStringList texts;
    int answer = ID::OK;
};
