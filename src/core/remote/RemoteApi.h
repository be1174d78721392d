#pragma once
#include "core/api/QMsgPack.h"
#include "core/db/UniConnection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class TQMemTable;

// The data object every form and data service owns: it builds command
// documents (numbered groups of inserts, updates, deletes and checks, with
// sub-groups of child records) and sends them to the command processor,
// which runs one document in one transaction. It also carries the form's
// query lists, the current-record values, the results a dialog hands back
// and the values a record editor collects.
//
// Command document layout (all keys as written here):
//   TotalGroup, Group<n>{modename, relatetype, method, procname, reserveid,
//   checkwhere, update, where, id, descid, categoryid, chkfieldname, action,
//   data{col: value}, TotalSubGroup, SubGroup<m>{submodename, relatid,
//   subdata{TotalRec, Rec<k>{method, procname, reserveid, checkwhere,
//   update, backmodename, backid, data}}}}, isSplit, PerGroupNum, connectapi.
// The current group / sub-group / record is always the one numbered by its
// counter; the counters are read from the document each time.
class TRemoteApi
{
public:
    TRemoteApi();
    ~TRemoteApi();
    TRemoteApi(const TRemoteApi &) = delete;
    TRemoteApi &operator=(const TRemoteApi &) = delete;

    std::unique_ptr<TQMemTable> FieldList; // fieldname, displayname, fieldtype, fieldsize
    bool CopyFlag = false;
    QString DefaultModel;
    bool EditMode = false;
    bool CopyMode = false;
    int ResultCode = 0;
    int CurrentId = 0;
    int ConnectApi = 1;
    int PartnerId = 0;
    QString PartnerType;
    QString PartnerName;
    int UserId = 0;
    QString UserName;
    QString NewCaption;
    QString EditCaption;
    TQMsgPack Request;
    TQMsgPack Values;
    TQMsgPack Results;
    TQMsgPack EditValues;
    QStringList QueryWhere, QueryModels, QueryFields, QueryViewWhere, QuerySpare;

    // ---- batch building ------------------------------------------------------
    void ResetRequest();
    void AddGroup(const QString &model = QString(), const QString &relateType = QString(),
                  int perGroupNum = 0);
    void AddInsert(int reserveId = 0, const QString &relateType = QString(), int categoryId = 0,
                   const QString &checkWhere = QString());
    void AddUpdate(const QString &where, int id = 0, const QString &relateType = QString(),
                   int newParentId = 0);
    void AddDelete(const QString &where, bool checkReferences = false, const QString &checkColumn = QString(),
                   const QString &relateType = QString(), int categoryId = 0);
    void AddCheck(const QString &checkWhere, bool update = false, int reserveId = 0);
    // The current group runs one statement of our own code ("cmd.sql"), or
    // one statement once per row of bound values ("cmd.rows": `values` holds
    // `columns` little-endian 64-bit integers a row).
    void AddSql(const QString &sql);
    void AddRows(const QString &sql, int columns, const QByteArray &values);
    void SetDataString(const QString &column, const QString &value);
    void SetDataFloat(const QString &column, double value);
    void SetDataInt(const QString &column, int value);
    void AddSubGroup(const QString &childModel, const QString &linkColumn);
    void AddSubRecordInsert(int reserveId = 0);
    void AddSubRecordCheck(const QString &checkWhere, bool update = false, int reserveId = 0,
                           const QString &backModel = QString(), const QString &backId = QString());
    void SetSubRecordInt(const QString &column, int value);
    int GetGroupCount() const;

    // ---- key sets ----------------------------------------------------------------
    // True when the key (number above 0: "<number>_<key>") was not used yet
    // in this batch; it is then marked used.
    bool MarkKeyOnce(const QString &key, int number = 0);
    void AddExcludedKey(const QString &key);
    const QStringList &ExcludedKeys() const { return m_excludedOrder; }
    const QSet<QString> &OnceKeys() const { return m_onceKeys; }
    static void BuildKeyConcat(int dialect, const QStringList &columns, QString &out);
    // " AND (<concat> NOT IN ('k1','k2'))", empty without excluded keys.
    // Keys are written as quoted literals.
    void BuildNotInFilter(int dialect, const QStringList &columns, QString &out) const;

    // ---- sending -----------------------------------------------------------------
    // The new id of the first group's record (1 when none was named), 0 on failure.
    qint64 Execute(QString &msg, bool inTransaction = true, bool showErrors = true, bool debug = false);
    bool SaveRecord(const QString &model, QString &msg);
    void SetEditMode(bool copy);

    // ---- query lists -------------------------------------------------------------
    void ClearQuery();
    void AddQueryWhere(const QString &text) { QueryWhere << text; }
    void AddQueryModel(const QString &text) { QueryModels << text; }
    void AddQueryFields(const QString &text) { QueryFields << text; }
    bool Query(const QList<TQMemTable *> &tables, QString &msg, bool showErrors = true, bool showSQL = false);

    // ---- value documents ---------------------------------------------------------
    void SetValueInt(const QString &key, int value) { Values.SetInteger(key, value); }
    QString GetValueString(const QString &key) const { return Values.AsString(key); }
    int GetValueInt(const QString &key) const { return Values.AsInteger(key); }
    void LoadValuesFromDataset(const TQMemTable *dataset, bool includeId);
    void SetResultFloat(const QString &key, double value) { Results.SetFloat(key, value); }
    void SetResultInt(const QString &key, int value) { Results.SetInteger(key, value); }
    void SetResultString(const QString &key, const QString &value) { Results.SetString(key, value); }
    QString GetResultString(const QString &key) const { return Results.AsString(key); }
    void SetResultStream(const QString &key, const TQMemTable *table);
    void GetResultStream(const QString &key, TQMemTable *table) const;
    // Results as input parameters (text, integer, float, Boolean), plus "id"
    // = CurrentId when no item is called so.
    void ResultsToParams(TSqlParams &params) const;
    void ClearEditValues() { EditValues.Clear(); }
    void EditValuesToGroupData();
    void EditValuesToResults();

    // ---- dataset copies ----------------------------------------------------------
    static void RecordToDocument(const TQMemTable *dataset, TQMsgPack &document, bool includeId);
    void SetDataFromDataset(const TQMemTable *dataset, bool includeId);
    static void CopyFields(const TQMemTable *source, TQMemTable *dest, int mode);
    static void CopyDataset(TQMemTable *dest, TQMemTable *source, bool clearUnmatched);

    // ---- requests ----------------------------------------------------------------
    // True when the model has a row whose column equals the value (in
    // EditMode the old value does not count); value and old value are quoted.
    bool ValueExists(const QString &model, const QString &column, const QString &value, QString &msg,
                     const QString &oldValue = QString(), const QString &extraCondition = QString());
    int ReserveID(const QString &model = QString(), const QString &checkWhere = QString());
    void GetModelViewSQL(const QString &model, QString &out);
    bool InitTablesByBookID(QString &msg);

private:
    TQMsgPack *CurrentGroup();
    TQMsgPack *CurrentSubGroup();
    TQMsgPack *CurrentRecord();
    TQMsgPack *StartRecord();

    QSet<QString> m_excluded;
    QStringList m_excludedOrder; // enumeration order: as added
    QSet<QString> m_onceKeys;
};
