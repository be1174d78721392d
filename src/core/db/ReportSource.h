#pragma once
#include <QString>

class QIODevice;
class TQMsgPack;
class TUniConnection;

// The report-template store: rows of `reportsource` in reportres.db
// ("asReport"). Bodies are kept as stored; the designer saves them as one
// zstd frame, ".rdb" exchange files hold a body exactly as stored.

// Writes one row from a request document ("optype" 1 insert, 2 update of the
// first row matching "wheresql"; only the column keys the request holds are
// written; "bdefault" 1 first clears the category's default). Answers
// "__result.result" and "__result.msg".
void ReportSourceExecute(TUniConnection *connection, TQMsgPack &request, TQMsgPack &response);

bool ReportSourceInsert(const QString &category, int bDefault, int isDirect, int isSetPrinter,
                        double downOffset, double rightOffset, const QString &style, const QString &remark,
                        const QString &printerName, const QString &fileName, bool copy, int sourceId,
                        QString &msg);
bool ReportSourceUpdate(const QString &category, int bDefault, int isDirect, int isSetPrinter,
                        double downOffset, double rightOffset, const QString &style, const QString &remark,
                        const QString &printerName, const QString &fileName, const QString &condition,
                        QString &msg);
// The whole stream, from its start, as the body of the row matching the condition.
bool ReportSourceSaveDesign(QIODevice *stream, const QString &condition, QString &msg);
// The first row matching the condition: its body (unpacked when asked; a
// body that is not a zstd frame then gives nothing) into the stream from its
// start, and its print settings. No stream: false with "流未创建".
bool ReportSourceLoad(const QString &condition, bool unpack, QString &msg, QString &printerName,
                      QIODevice *stream, double &downOffset, double &rightOffset, int &isDirect,
                      int &isSetPrinter);
// Clears the category's default, marks the template with the id and keeps
// its printer name, in one transaction.
bool ReportSourceSetDefault(int id, bool isDefault, const QString &category, QString &msg,
                            const QString &printerName);
