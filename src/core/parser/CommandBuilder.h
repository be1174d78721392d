#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

class TQMsgPack;
class TMainClientParser;

// The write path of the command processor for one "cmd.Command" request:
// turns the numbered groups of a command document into statements, which
// the processor then runs in one transaction.
//
// The groups are built and run one after the other, so each group is
// computed from the database as the groups before it left it. Within a
// group, the nested-set bounds of tree tables are tracked in memory, so that
// several tree edits of one command each see the tree as the statements
// before them will have left it.
class TCommandBuilder
{
public:
    explicit TCommandBuilder(TMainClientParser &parser);

    // The statements of every group of the request (or of the request root
    // when it has no "TotalGroup"); answers are written into response.
    // With run, each group's statements are executed before the next group
    // is built (in chunks of perGroupNum in split mode) and the statements
    // run are answered; without, the statements are only computed, all
    // from the database as it stands.
    QStringList ComputeSQLList(TQMsgPack &request, TQMsgPack &response, bool isTransaction, int perGroupNum,
                               bool isSplit, QString &msg, bool run);
    QStringList ComputeGroupSQLList(const TQMsgPack &group, TQMsgPack &answer, QString &msg);

    void InsertGroupSQL(const TQMsgPack &group, TQMsgPack &answer, QStringList &list, QString &msg);
    void UpdateGroupSQL(const TQMsgPack &group, TQMsgPack &answer, QStringList &list, QString &msg);
    void DeleteGroupSQL(const TQMsgPack &group, TQMsgPack &answer, QStringList &list, QString &msg);
    void MakeGroupCheckSQL(const TQMsgPack &group, TQMsgPack &answer, QStringList &list, QString &msg);

    // Sub-records: every "SubGroup%d" of the node, recursively.
    void ComputeOne2ManyByUpdate(const TQMsgPack &node, QString &msg, QStringList &list, int parentId,
                                 int mainId);

    // True when rows of other models still refer to the rows of `model`
    // that match `condition` (the delete must be refused; msg holds the
    // refusal). A read failure leaves its text in msg without refusing.
    bool CheckReferences(const QString &model, const QString &condition, QString &msg);

    // Nested-set bounds of a tree node as this command has left them so far
    // (node 0: left 0, right = the largest right + 1).
    bool GetNestedBounds(const QString &table, int nodeId, int &left, int &right, QString &msg);
    // Statements of a category insert (node under parent), move and delete.
    void CategoryInsertSQL(const QString &table, int nodeId, int parentId, QStringList &list, QString &msg);
    bool CategoryMoveSQL(const QString &table, int nodeId, int newParentId, QStringList &list, QString &msg);
    bool CategoryDeleteSQL(const QString &table, int nodeId, QStringList &list, QString &msg);

private:
    struct TBounds {
        int left = 0;
        int right = 0;
    };
    using TTree = QHash<int, TBounds>;

    // Exists(where): 1 found (id set), 0 not found, -1 error (text in err).
    int Exists(const QString &table, const QString &where, int &id, QString &err);
    bool NewId(const QString &table, int &id);
    QString KeyColumn(const TQMsgPack &node) const;
    QString FourPart(const QString &model, const QString &relation, const QString &key) const;
    QString ThreePart(const QString &model, const QString &key) const;
    void InsertRelated(const TQMsgPack &group, const QString &table, const QString &target,
                       const QString &model, TQMsgPack &answer, QStringList &list, QString &msg);
    // One2many / category insert with a found "checkwhere" row; true when handled.
    bool CheckWhereFound(const TQMsgPack &group, const QString &target, TQMsgPack &answer, QStringList &list,
                         QString &msg, bool &failed);
    TTree *Tree(const QString &table, QString &msg);
    void SubRecord(const TQMsgPack &rec, const QString &model, const QString &idTable, const QString &target,
                   const QString &link, const QString &mainCol, int parentId, int mainId, QStringList &list,
                   QString &msg);

    TMainClientParser &m_parser;
    std::map<QString, TTree> m_trees;
};

// Renumbers a tree's nested set below node (depth first, no gaps): appends
// one update per node and answers the next free number.
int RebuildNestedSet(TMainClientParser &parser, const QString &table, const QString &parentColumn,
                     QString &msg, QStringList &list, int left, int nodeId);
// The renumbering requested by "TotalCategGroup"/"CategGroup%d" after a
// successful command; its statements run as their own step.
void CategoryPostStep(TMainClientParser &parser, const TQMsgPack &request, QString &msg, bool isTransaction);
