/*
 * Supplies the file names of three side databases and, for each, the SQL statements that create
 * its tables. Nothing here opens a file or runs SQL: a caller takes a name and its script and runs
 * the entries from first to last. Each call builds its list afresh from literals, so no state is
 * shared. As tables are made only when absent, a column added to one of these texts reaches newly
 * created tables, while an existing table keeps its old columns.
 */
#include "core/db/SideDatabases.h"

namespace SideDatabases
{

QString PublicFileName()
{
    return QStringLiteral("public.db");
}
QString ConfigFileName()
{
    return QStringLiteral("config.db");
}
QString ReportFileName()
{
    return QStringLiteral("reportres.db");
}

QStringList PublicScript()
{
    return {
        QStringLiteral("pragma auto_vacuum = 1;"),
        QStringLiteral("create table if not exists pageset(id integer primary key autoincrement, moduleno "
                       "nvarchar(20),pagenum int);"),
        QStringLiteral("create table if not exists gridset(id integer primary key autoincrement, moduleno "
                       "nvarchar(48),name  nvarchar(32), field_name nvarchar(32), display_name nvarchar(32), "
                       "is_show int, width int, sequence int,rec_no int,fix_sequence int,font_name "
                       "nvarchar(32), bg_color nvarchar(16),align_type nvarchar(24) );"),
    };
}

QStringList ConfigScript()
{
    // With autoincrement SQLite does not hand out an id again after its row is deleted. serverinfo
    // leaves it out, so an insert without an id takes the highest present id plus one: after rows
    // 1, 2, 3 and a delete of row 3, the next id is 3 there, but 4 in userinfo.
    return {
        QStringLiteral("pragma auto_vacuum = 1;"),
        QStringLiteral("create table if not exists serverinfo(id integer primary key,name nvarchar(32),host "
                       "nvarchar(24),port int,msgport int, updateport int,captcha nvarchar(24),bstop "
                       "int,orderpos int,connecttype int ,directtype int,dbname nvarchar(32), dbip "
                       "nvarchar(32),dbport int, dbuser nvarchar(32),dbpass nvarchar(32),providername "
                       "nvarchar(32),authuser nvarchar(32),authcode nvarchar(32));"),
        QStringLiteral("create table if not exists userinfo(id integer primary key AUTOINCREMENT,user "
                       "nvarchar(32),pwd nvarchar(32),bremember int,serveridx int);"),
        QStringLiteral("create table if not exists localsetting(id integer primary key AUTOINCREMENT,keyname "
                       "nvarchar(32),keyvalue text);"),
        QStringLiteral(
            "create table if not exists xlsformatinfo(id integer primary key AUTOINCREMENT,formattype "
            "nvarchar(32),formatname nvarchar(32),mcolnum int,scolnum int);"),
        QStringLiteral("create table if not exists xlsmatchinfo(id integer primary key "
                       "AUTOINCREMENT,formatid int,doctype int ,colindex int,matchpos int);"),
        QStringLiteral("create table if not exists exportformatinfo(id integer primary key "
                       "AUTOINCREMENT,formattype nvarchar(32),formatname nvarchar(32));"),
        QStringLiteral("create table if not exists exportselectedinfo(id integer primary key "
                       "AUTOINCREMENT,formatid int,fieldname nvarchar(32));"),
        QStringLiteral("create table if not exists recentfun(id integer primary key AUTOINCREMENT,funno "
                       "int,funname text,moduleno text);"),
        QStringLiteral("create table if not exists toolsbarinfo(id integer primary key AUTOINCREMENT,caption "
                       "nvarchar(32),ui_id int,imageIndex int,orderpos int,active int );"),
        QStringLiteral(
            "create table if not exists langinfo(id integer primary key AUTOINCREMENT,lang_index int );"),
        QStringLiteral("create table if not exists devpath(id integer primary key AUTOINCREMENT,filepath "
                       "text,defalut_index int);"),
        QStringLiteral("create table if not exists recentfiles(id integer primary key AUTOINCREMENT,filename "
                       "text,lasttime nvarchar(32),source_type int,user nvarchar(32),pwd "
                       "nvarchar(32),bremember int,sequence int);"),
    };
}

QStringList ReportScript()
{
    // SQLite does not enforce the declared lengths, but SqlRowsToTable derives its fields from
    // these types. Read that way, reportname becomes wide text of size 32, res a blob, down_offset
    // a float, and edit_time, being a datetime, text of size 0.
    return {
        QStringLiteral("pragma auto_vacuum = 1;"),
        QStringLiteral(
            "create table if not exists reportsetting(id integer primary key,category "
            "nvarchar(32),bseltemplate int,is_direct int,is_setprinter int,printername nvarchar(64));"),
        QStringLiteral("create table if not exists reportsource(id integer primary key,category "
                       "nvarchar(32),reportname nvarchar(32),style nvarchar(32),res blob,remark "
                       "nvarchar(256),sequence int,bdefault int,printername nvarchar(64),down_offset "
                       "double,right_offset double,edit_time datetime,is_direct int,is_setprinter int);"),
        QStringLiteral("create table if not exists reswebsite(id integer primary key,name nvarchar(48),url "
                       "nvarchar(128),sequence int,active int,remark nvarchar(48));"),
    };
}

} // namespace SideDatabases
