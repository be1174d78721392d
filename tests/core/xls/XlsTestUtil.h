/*
 * Builds xlsx packages in memory for tests that read workbooks. The part builders return a list of
 * names and contents, which a test can alter, shorten or extend before Zip turns it into bytes.
 * The parts must agree with each other: the r:id of a sheet in the workbook part names a
 * Relationship, and its Target names the sheet part. Cell, string and style data are inserted as
 * raw XML without escaping, so malformed markup reaches the package as given.
 */
#pragma once
// Helpers of the workbook tests: fixture paths and hand-made xlsx packages.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <minizip/zip.h>

namespace XlsTest
{

inline QString Fixture(const QString &name)
{
    // The path is joined by literal concatenation, so the build must define CS_TESTS_DIR as a
    // string literal.
    return QStringLiteral(CS_TESTS_DIR "/core/xls/fixtures/") + name;
}

using TParts = QList<QPair<QString, QByteArray>>;

// A zip of the given parts (deflated), as bytes.
inline QByteArray Zip(const TParts &parts)
{
    // minizip writes to a path here, hence the temporary directory. It is declared before the
    // QFile, so the file is closed before the directory is removed.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("p.zip")));
    zipFile z = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    for (const auto &[name, data] : parts) {
        // Zeroed, so the entry's time stamp does not depend on the clock.
        zip_fileinfo info{};
        zipOpenNewFileInZip64(z, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1);
        zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(z);
    }
    // zipClose writes the central directory; the file is not a complete zip until then and must
    // not be read earlier.
    zipClose(z, nullptr);
    QFile f(QString::fromUtf8(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// `extra` lands after the closing sheetData tag, which is where elements such as mergeCells
// belong.
inline QByteArray SheetXml(const QByteArray &sheetData, const QByteArray &extra = QByteArray())
{
    return "<?xml version=\"1.0\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           sheetData + "</sheetData>" + extra + "</worksheet>";
}

// A minimal package of one sheet; the parts can be replaced to break it.
inline TParts MinimalParts(const QByteArray &sheetData, const QByteArray &sharedStrings = QByteArray(),
                           const QByteArray &styles = QByteArray())
{
    // Tests address parts by position, so the order is fixed: 0 is the workbook, 1 its
    // relationships, 2 the sheet.
    TParts parts;
    parts << qMakePair(
        QStringLiteral("xl/workbook.xml"),
        QByteArray("<?xml version=\"1.0\"?><workbook "
                   "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                   "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>"));
    // The id is rId7 although the sheetId is 1, so a reader that guesses the id from the sheet
    // number finds nothing.
    parts << qMakePair(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        QByteArray(
            "<?xml version=\"1.0\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId7\" Type=\"x\" Target=\"worksheets/sheet1.xml\"/></Relationships>"));
    parts << qMakePair(QStringLiteral("xl/worksheets/sheet1.xml"), SheetXml(sheetData));
    // Empty data leaves the part out altogether instead of adding an empty table; the styles below
    // follow the same rule.
    if (!sharedStrings.isEmpty())
        parts << qMakePair(QStringLiteral("xl/sharedStrings.xml"),
                           "<?xml version=\"1.0\"?><sst "
                           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                               sharedStrings + "</sst>");
    if (!styles.isEmpty())
        parts << qMakePair(QStringLiteral("xl/styles.xml"),
                           "<?xml version=\"1.0\"?><styleSheet "
                           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                               styles + "</styleSheet>");
    return parts;
}

// A package of `sheets` sheets named S1, S2, …: the first holds `firstData`,
// every other one `otherData`, each in a part of its own or, with
// `sharedPart`, all showing one part.
inline TParts ManySheetParts(const QByteArray &firstData, int sheets, const QByteArray &otherData,
                             bool sharedPart)
{
    QByteArray list, rels;
    TParts parts;
    for (int s = 1; s <= sheets; ++s) {
        const QByteArray n = QByteArray::number(s);
        // With three sheets the targets are sheet1, sheet2 and sheet3, or, when shared, sheet1,
        // other and other.
        const QByteArray target = s == 1       ? QByteArray("worksheets/sheet1.xml")
                                  : sharedPart ? QByteArray("worksheets/other.xml")
                                               : "worksheets/sheet" + n + ".xml";
        list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"x\" Target=\"" + target + "\"/>";
        // A shared part is added only at sheet 2, since adding it for each later sheet would put
        // duplicate names in the zip. Five sheets thus give two sheet parts when shared and five
        // otherwise.
        if (s == 1 || !sharedPart || s == 2)
            parts << qMakePair(QStringLiteral("xl/") + QString::fromLatin1(target),
                               SheetXml(s == 1 ? firstData : otherData));
    }
    // These two parts need the finished `list` and `rels`, so they come after the loop. Prepending
    // the relationships first and the workbook second gives the same leading order as
    // MinimalParts.
    parts.prepend(qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"),
                            "<?xml version=\"1.0\"?><Relationships "
                            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                                rels + "</Relationships>"));
    parts.prepend(qMakePair(QStringLiteral("xl/workbook.xml"),
                            "<?xml version=\"1.0\"?><workbook "
                            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                            "<sheets>" +
                                list + "</sheets></workbook>"));
    return parts;
}

} // namespace XlsTest
