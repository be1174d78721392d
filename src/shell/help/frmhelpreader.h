#pragma once
#include "PdfLinks.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPdfDocument;
class QUrl;
class QPrinter;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class PdfPageView;

// "操作手册": reads a PDF (the carried manual, or any file the user opens),
// pages, zooms, turns, searches, prints and saves it, with its outline as a
// tree. One non-modal window for the program's life (ShowHelpReader).
class Tfrmhelpreader : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrmhelpreader(QWidget *parent = nullptr);
    ~Tfrmhelpreader() override;

    // Opens a document from bytes (a zstd frame is unpacked first). False,
    // with the window left empty, when it cannot be opened.
    bool OpenBytes(const QByteArray &bytes);
    bool OpenFile(const QString &path);

    int PageCount() const;
    int CurrentPage() const { return FPage; } // 1-based, 0 without a document
    void ShowPage(int page);
    int Rotation() const { return FTurns * 90; }
    double ZoomFactor() const { return FZoom; }
    QString PageCaption() const;
    // The one filter entry of the open and save dialogs.
    static QString FileFilter();

    // Runs one search step as the Search button does; true when found.
    bool SearchNext();
    int MatchStart() const { return FMatchStart; }
    // Prints pages from..to (1-based) onto the printer, as the Print button
    // does after its dialog; false when cancelled.
    bool PrintPages(QPrinter &printer, int from, int to, int copies, bool collate);
    void ApplyPrinterOrientation(QPrinter &printer) const;
    bool SaveTo(const QString &path);
    QTreeWidget *Bookmarks() const { return TreeViewBookmarks; }
    QByteArray DocumentBytes() const { return FBytes; }

    // Dialog hooks, replaceable so that the window can be driven headless.
    std::function<std::optional<QString>(const QString &title, const QString &label, const QString &text,
                                         bool password)>
        AskText;
    std::function<void(const QString &)> ShowMessage;
    // Asks before an address outside the document is opened; then opens it.
    std::function<bool(const QString &question)> AskYes;
    std::function<bool(const QUrl &)> OpenUrl;

    // Follows a link as a click on it does: a page of the document is shown,
    // an address is opened by the desktop after a question.
    void FollowLink(const TPdfLink &link);
    const QList<TPdfLink> &PageLinks(int page) const;

private:
    // "第n页/共m页"
    static QString PageCaptionText(int page, int count);
    void buildControls();
    void clearDocument();
    void pageChanged();
    void layoutPage();
    void fillBookmarks();
    void selectTreeNodeForPage();
    void setBusy(bool busy, int maximum);
    void zoomStep(int delta);
    void turn(int delta);
    void askPageNumber();
    void openDialog();
    void saveDialog();
    void printDialog();
    void searchClicked();
    void splitClicked();
    bool pageKey(QKeyEvent *e);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QPdfDocument *FDoc = nullptr;
    QByteArray FBytes;
    int FPage = 0;
    int FTurns = 0;
    double FZoom = 1;
    int FMatchStart = -1;
    int FMatchPage = -1;
    bool FCancel = false;
    bool FFromTree = false;
    QList<QTreeWidgetItem *> FPageNodes;
    QList<QList<TPdfLink>> FLinks; // per page, read when the document opens

public:
    QTreeWidget *TreeViewBookmarks = nullptr;
    QSplitter *Splitter = nullptr;
    QScrollArea *ScrollBox = nullptr;
    PdfPageView *PdfView = nullptr;
    QToolButton *SpeedButtonFirstPage = nullptr;
    QToolButton *SpeedButtonPreviousPage = nullptr;
    QToolButton *SpeedButtonNextPage = nullptr;
    QToolButton *SpeedButtonLastPage = nullptr;
    QToolButton *SpeedButtonPageNumber = nullptr;
    QToolButton *SpeedButtonZoomOut = nullptr;
    QToolButton *SpeedButtonZoomIn = nullptr;
    QComboBox *ComboBoxZoom = nullptr;
    QToolButton *SpeedButtonRotateLeft = nullptr;
    QToolButton *SpeedButtonRotateRight = nullptr;
    QToolButton *SpeedButtonOpenPdf = nullptr;
    QToolButton *SpeedButtonSaveAs = nullptr;
    QLineEdit *EditSearch = nullptr;
    QToolButton *SpeedButtonSearch = nullptr;
    QToolButton *SpeedButtonPrint = nullptr;
    QToolButton *SpeedButtonSplit = nullptr;
    QWidget *PanelButtons = nullptr;
    QWidget *PanelCancel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *ButtonCancel = nullptr;
};

// Shows the one help window, creating it (with the carried manual) on first use.
Tfrmhelpreader *ShowHelpReader();
