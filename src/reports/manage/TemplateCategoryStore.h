#pragma once
// Reads and writes of the report manager: the category tree of the project
// (ir.report.category), the templates and print settings kept under each
// category's code in reportres.db. Every statement on reportres.db binds its
// values; a write that spans both databases keeps them in step.
#include <QString>
#include <QStringList>

class TQMemTable;

// Categories with ids up to this one come with the program and stay.
inline constexpr int kLastBuiltInCategoryId = 999;

// The category's print setting (reportsetting).
struct TCategorySetting {
    QString PrinterName;
    bool Direct = false;
    bool SetPrinter = false;
    bool SelTemplate = true;
};

struct TCategoryRecord {
    int Id = 0;       // 0: a new category
    int ParentId = 0; // new categories: the parent node (0: top level)
    int Level = 0;
    QString Name;
    QString Code;
    int OrderId = 0; // the report form
    int Sequence = 0;
    TCategorySetting Setting;
};

// The tree: a root row "全部" (id 0) first, then every category with
// img_state 0, ordered by parent and sequence.
bool LoadTemplateCategories(TQMemTable &out, QString &msg);
// The templates of a category code; an empty code lists every template.
bool LoadCategoryTemplates(TQMemTable &out, const QString &code, QString &msg);
// Templates stored under any of the codes; false with the reason when the
// store could not be read.
bool CountCategoryTemplates(const QStringList &codes, int &count, QString &msg);
// The codes of a category and of every category below it in the tree.
QStringList SubtreeCodes(const TQMemTable &tree, int id);

// The setting of a code; found answers whether a row exists, error gets
// the reason when the store could not be read.
TCategorySetting ReadCategorySetting(const QString &code, bool *found = nullptr, QString *error = nullptr);
// Inserts or updates the setting row of the code.
bool WriteCategorySetting(const QString &code, const TCategorySetting &setting, QString &msg);

// The refusals of a save, as bullet lines (empty: none): name and code
// required, the code unique among the categories.
QString CheckCategory(const TCategoryRecord &record);
// Stores the category (one command) and its setting; a changed code also
// moves its templates and setting to the new code. newId: the category's id.
bool SaveCategory(const TCategoryRecord &record, const QString &oldCode, int &newId, QString &msg);
// Why a category cannot be deleted (empty: it can): the root, a built-in
// one, one whose tree still holds templates or cannot be counted.
QString CheckCategoryDelete(const TQMemTable &tree, int id);
// Deletes the category with its sub-categories (one command) and their
// settings, all or nothing; false with the reason.
bool DeleteCategory(const TQMemTable &tree, int id, QString &msg);

// Empties the printer name of every template / of every category setting.
bool ClearTemplatePrinterNames(QString &msg);
bool ClearCategoryPrinterNames(QString &msg);

// "唯一编码[%s]已存在"
QString DuplicateCodeText(const QString &code);
// "该分类下还有%d个模板，请先删除"
QString CategoryHasTemplatesText(int count);
// "报表模板读取失败，操作被取消", then the reason on a line of its own.
QString CategoryTemplatesUnreadText(const QString &reason);
