/*
 * Builds the PDF viewer window, loads documents into it and follows their links. The constructor
 * sets up the dialogs, the document and the controls, then opens the carried manual if there is
 * one. OpenFile and the constructor both go through OpenBytes, which unpacks the data, loads it
 * into FDoc, asks for a password if needed, and fills links and bookmarks before showing page 1.
 * FBytes, FDoc, FLinks and FPageNodes describe the same document and have to change together. Page
 * numbers count from 1 in this class and from 0 in FDoc, FLinks and PdfPageView.
 */
#include "frmhelpreader.h"

#include "HelpManual.h"
#include "PdfPageView.h"
#include "controls/LocatorEnter.h"
#include "core/util/Zstd.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace
{
// The hint serves as tooltip and accessible name, and also as the caption when no text is given,
// so buttons showing only a sign such as "|<" still have a readable name.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &hint, const QString &text = {})
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setText(text.isEmpty() ? hint : text);
    b->setAutoRaise(true);
    return b;
}

} // namespace

QString Tfrmhelpreader::FileFilter()
{
    return QStringLiteral("PDF 文件 (*.pdf)");
}

// The order matters: OpenBytes may call AskText and ShowMessage, buildControls hands FDoc to the
// page view, and clearDocument touches nearly every control.
Tfrmhelpreader::Tfrmhelpreader(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmhelpreader"));
    setWindowTitle(QStringLiteral("操作手册"));
    AskText = [this](const QString &title, const QString &label, const QString &text,
                     bool password) -> std::optional<QString> {
        bool ok = false;
        const QString v = QInputDialog::getText(
            this, title, label, password ? QLineEdit::Password : QLineEdit::Normal, text, &ok);
        // Cancel gives nullopt, while OK on an empty field gives an empty string. OpenBytes gives
        // up on the first and tries to load with the second.
        if (!ok)
            return std::nullopt;
        return v;
    };
    ShowMessage = [this](const QString &m) { QMessageBox::information(this, windowTitle(), m); };
    AskYes = [this](const QString &q) {
        // No is the default button, and any answer but Yes counts as a refusal.
        return QMessageBox::question(this, windowTitle(), q, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    FDoc = new QPdfDocument(this);
    buildControls();
    clearDocument();
    // Without a manual the window stays in the empty state that clearDocument has just set.
    const QByteArray manual = HelpManualZst();
    if (!manual.isEmpty())
        OpenBytes(manual);
}

Tfrmhelpreader::~Tfrmhelpreader() = default;

void Tfrmhelpreader::buildControls()
{
    PanelButtons = new QWidget(this);
    auto *bar = new QHBoxLayout(PanelButtons);
    bar->setContentsMargins(2, 2, 2, 2);
    SpeedButtonOpenPdf = toolButton(PanelButtons, "SpeedButtonOpenPdf", QStringLiteral("打开PDF文件"));
    SpeedButtonSaveAs = toolButton(PanelButtons, "SpeedButtonSaveAs", QStringLiteral("另存为"));
    SpeedButtonPrint = toolButton(PanelButtons, "SpeedButtonPrint", QStringLiteral("打印"));
    SpeedButtonFirstPage =
        toolButton(PanelButtons, "SpeedButtonFirstPage", QStringLiteral("第一页"), QStringLiteral("|<"));
    SpeedButtonPreviousPage =
        toolButton(PanelButtons, "SpeedButtonPreviousPage", QStringLiteral("上一页"), QStringLiteral("<"));
    SpeedButtonPageNumber = toolButton(PanelButtons, "SpeedButtonPageNumber", QStringLiteral("转到页"));
    SpeedButtonNextPage =
        toolButton(PanelButtons, "SpeedButtonNextPage", QStringLiteral("下一页"), QStringLiteral(">"));
    SpeedButtonLastPage =
        toolButton(PanelButtons, "SpeedButtonLastPage", QStringLiteral("最后一页"), QStringLiteral(">|"));
    SpeedButtonZoomOut =
        toolButton(PanelButtons, "SpeedButtonZoomOut", QStringLiteral("缩小"), QStringLiteral("−"));
    ComboBoxZoom = new QComboBox(PanelButtons);
    ComboBoxZoom->setObjectName(QStringLiteral("ComboBoxZoom"));
    ComboBoxZoom->setToolTip(QStringLiteral("缩放"));
    ComboBoxZoom->setAccessibleName(QStringLiteral("缩放"));
    // Entries 0 to 9 are fixed percentages; 10 to 12 are actual size, whole page and page width.
    ComboBoxZoom->addItems({"10%", "25%", "50%", "75%", "100%", "125%", "150%", "200%", "400%", "800%",
                            "实际大小", "适合页面", "适合宽度"});
    // Entry 4 is 100%. It is chosen before currentIndexChanged is connected below, so layoutPage
    // does not run while the window is still being built.
    ComboBoxZoom->setCurrentIndex(4);
    SpeedButtonZoomIn =
        toolButton(PanelButtons, "SpeedButtonZoomIn", QStringLiteral("放大"), QStringLiteral("+"));
    SpeedButtonRotateLeft =
        toolButton(PanelButtons, "SpeedButtonRotateLeft", QStringLiteral("向左旋转"), QStringLiteral("↺"));
    SpeedButtonRotateRight =
        toolButton(PanelButtons, "SpeedButtonRotateRight", QStringLiteral("向右旋转"), QStringLiteral("↻"));
    EditSearch = new QLineEdit(PanelButtons);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setPlaceholderText(QStringLiteral("要查找的文字"));
    EditSearch->setAccessibleName(QStringLiteral("要查找的文字"));
    SpeedButtonSearch = toolButton(PanelButtons, "SpeedButtonSearch", QStringLiteral("查找"));
    SpeedButtonSplit = toolButton(PanelButtons, "SpeedButtonSplit", QStringLiteral("拆分文件"));
    for (QWidget *w : std::initializer_list<QWidget *>{
             SpeedButtonOpenPdf, SpeedButtonSaveAs, SpeedButtonPrint, SpeedButtonFirstPage,
             SpeedButtonPreviousPage, SpeedButtonPageNumber, SpeedButtonNextPage, SpeedButtonLastPage,
             SpeedButtonZoomOut, ComboBoxZoom, SpeedButtonZoomIn, SpeedButtonRotateLeft,
             SpeedButtonRotateRight, EditSearch, SpeedButtonSearch, SpeedButtonSplit})
        bar->addWidget(w);
    bar->addStretch();

    PanelCancel = new QWidget(this);
    auto *cancelBar = new QHBoxLayout(PanelCancel);
    ProgressBar = new QProgressBar(PanelCancel);
    ProgressBar->setAccessibleName(QStringLiteral("进度"));
    ButtonCancel = new QPushButton(QStringLiteral("取消"), PanelCancel);
    cancelBar->addWidget(ProgressBar, 1);
    cancelBar->addWidget(ButtonCancel);
    PanelCancel->hide();

    TreeViewBookmarks = new QTreeWidget(this);
    TreeViewBookmarks->setObjectName(QStringLiteral("TreeViewBookmarks"));
    TreeViewBookmarks->setAccessibleName(QStringLiteral("书签"));
    TreeViewBookmarks->setHeaderHidden(true);
    // Created without a parent, since setWidget below makes the scroll area its owner.
    PdfView = new PdfPageView;
    PdfView->setDocument(FDoc);
    connect(PdfView, &PdfPageView::LinkActivated, this, &Tfrmhelpreader::FollowLink);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setBackgroundRole(QPalette::Dark);
    ScrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The scroll area is left non-resizable, so the page keeps the fixed size that setPage gives
    // it and is scrolled when larger than the view.
    ScrollBox->setWidget(PdfView);
    // Events may reach the page, the scroll box or its viewport, so this window filters all three.
    PdfView->installEventFilter(this);
    ScrollBox->installEventFilter(this);
    ScrollBox->viewport()->installEventFilter(this);
    Splitter = new QSplitter(this);
    Splitter->addWidget(TreeViewBookmarks);
    Splitter->addWidget(ScrollBox);
    // Extra width goes to the page, while the bookmarks keep theirs.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({200, 800});

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(PanelButtons);
    root->addWidget(PanelCancel);
    root->addWidget(Splitter, 1);
    resize(1000, 760);

    connect(SpeedButtonOpenPdf, &QToolButton::clicked, this, &Tfrmhelpreader::openDialog);
    connect(SpeedButtonSaveAs, &QToolButton::clicked, this, &Tfrmhelpreader::saveDialog);
    connect(SpeedButtonPrint, &QToolButton::clicked, this, &Tfrmhelpreader::printDialog);
    connect(SpeedButtonFirstPage, &QToolButton::clicked, this, [this] { ShowPage(1); });
    connect(SpeedButtonPreviousPage, &QToolButton::clicked, this, [this] { ShowPage(FPage - 1); });
    connect(SpeedButtonNextPage, &QToolButton::clicked, this, [this] { ShowPage(FPage + 1); });
    connect(SpeedButtonLastPage, &QToolButton::clicked, this, [this] { ShowPage(PageCount()); });
    connect(SpeedButtonPageNumber, &QToolButton::clicked, this, &Tfrmhelpreader::askPageNumber);
    connect(SpeedButtonZoomIn, &QToolButton::clicked, this, [this] { zoomStep(+1); });
    connect(SpeedButtonZoomOut, &QToolButton::clicked, this, [this] { zoomStep(-1); });
    connect(ComboBoxZoom, &QComboBox::currentIndexChanged, this, [this] { layoutPage(); });
    connect(SpeedButtonRotateLeft, &QToolButton::clicked, this, [this] { turn(-1); });
    connect(SpeedButtonRotateRight, &QToolButton::clicked, this, [this] { turn(+1); });
    connect(SpeedButtonSearch, &QToolButton::clicked, this, &Tfrmhelpreader::searchClicked);
    connect(EditSearch, &QLineEdit::returnPressed, this, &Tfrmhelpreader::searchClicked);
    KeepEnterInBox(EditSearch);
    // A new search text forgets the last match, so that the position of an old text is not carried
    // over. The button needs both an open document and some text.
    connect(EditSearch, &QLineEdit::textChanged, this, [this](const QString &t) {
        FMatchStart = -1;
        FMatchPage = -1;
        SpeedButtonSearch->setEnabled(PageCount() > 0 && !t.isEmpty());
    });
    connect(SpeedButtonSplit, &QToolButton::clicked, this, &Tfrmhelpreader::splitClicked);
    // Only sets a flag; the running job has to look at it, as PrintPages does before each page.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { FCancel = true; });
    connect(TreeViewBookmarks, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // fillBookmarks stores the page here, counted from 1. A bookmark with no page gets 0 from
        // the model's -1 and the click does nothing.
        const int page = item->data(0, Qt::UserRole).toInt();
        if (page >= 1 && page <= PageCount()) {
            // Set only around this call, so that code reached from ShowPage can tell a click in
            // the tree from other ways of changing the page.
            FFromTree = true;
            ShowPage(page);
            FFromTree = false;
        }
    });
}

// A document that is closed, still loading or failed counts as having 0 pages, which the callers
// take to mean that nothing is open.
int Tfrmhelpreader::PageCount() const
{
    return FDoc->status() == QPdfDocument::Status::Ready ? FDoc->pageCount() : 0;
}

// Reads back what the button shows; with no document that is the caption clearDocument sets for
// page 0 of 0.
QString Tfrmhelpreader::PageCaption() const
{
    return SpeedButtonPageNumber->text();
}

// Puts the window into its state without a document. FDoc and FBytes are left alone, so OpenBytes
// closes and replaces them itself. The open button stays enabled.
void Tfrmhelpreader::clearDocument()
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             SpeedButtonFirstPage, SpeedButtonPreviousPage, SpeedButtonNextPage, SpeedButtonLastPage,
             SpeedButtonPageNumber, SpeedButtonZoomOut, SpeedButtonZoomIn, ComboBoxZoom,
             SpeedButtonRotateLeft, SpeedButtonRotateRight, SpeedButtonSaveAs, SpeedButtonSearch,
             SpeedButtonPrint})
        w->setEnabled(false);
    SpeedButtonPageNumber->setText(PageCaptionText(0, 0));
    TreeViewBookmarks->clear();
    TreeViewBookmarks->hide();
    // The tree has just deleted its items, so these pointers to them must go too.
    FPageNodes.clear();
    FPage = 0;
    FMatchStart = FMatchPage = -1;
    FLinks.clear();
    PdfView->clearMarks();
    PdfView->setLinks({});
    // Page -1 shrinks the view to nothing and makes its mouse handling skip FDoc, which OpenBytes
    // closes next.
    PdfView->setPage(-1, 1, 0);
}

// Takes a plain PDF or a zstd frame around one. The previous document is given up before the new
// one is known to load, so after a failure the window is empty and FBytes holds nothing.
bool Tfrmhelpreader::OpenBytes(const QByteArray &bytes)
{
    QByteArray data = bytes;
    try {
        QByteArray unpacked;
        // Data without a zstd frame is used as it came; a frame that cannot be unpacked ends in
        // the catch below.
        if (ZSTDDecompressIfFramed(bytes, unpacked))
            data = unpacked;
    } catch (const std::exception &e) {
        clearDocument();
        FDoc->close();
        FBytes.clear();
        ShowMessage(QString::fromUtf8(e.what()));
        return false;
    }
    clearDocument();
    FDoc->close();
    // Drops the password of the document before, so that the first attempt shows whether this one
    // needs its own.
    FDoc->setPassword(QString());
    FBytes = data;
    auto load = [this] {
        // QPdfDocument reads from the device after load() returns, so the buffer belongs to FDoc
        // rather than to this function.
        auto *buffer = new QBuffer(FDoc);
        buffer->setData(FBytes);
        buffer->open(QIODevice::ReadOnly);
        FDoc->load(buffer);
        return FDoc->status() == QPdfDocument::Status::Ready;
    };
    bool ok = load();
    // The password is asked for once. Cancelling leaves ok false and so ends with the same message
    // as a wrong password.
    if (!ok && FDoc->error() == QPdfDocument::Error::IncorrectPassword) {
        const auto pw = AskText(QStringLiteral("输入密码"), QStringLiteral("密码："), QString(), true);
        if (pw) {
            FDoc->close();
            FDoc->setPassword(*pw);
            // Makes a fresh buffer, which starts again at the first byte.
            ok = load();
        }
        if (!ok) {
            FDoc->close();
            FBytes.clear();
            ShowMessage(QStringLiteral("需要密码，或密码不正确"));
            return false;
        }
    }
    if (!ok) {
        FDoc->close();
        FBytes.clear();
        ShowMessage(QStringLiteral("不是可以打开的 PDF 文件。"));
        return false;
    }
    // Must have one slot per page before fillBookmarks runs, since that checks page numbers
    // against this size.
    FPageNodes = QList<QTreeWidgetItem *>(PageCount(), nullptr);
    // Poppler opens the document separately from FDoc, so it needs the unpacked bytes and the
    // accepted password as well.
    FLinks = ReadPdfLinks(FBytes, FDoc->password());
    fillBookmarks();
    TreeViewBookmarks->setVisible(TreeViewBookmarks->topLevelItemCount() > 0);
    ShowPage(1);
    return true;
}

// Takes a page counted from 0. Outside the list it returns a shared empty one, which also covers a
// document that poppler could not read, where FLinks has no entries at all.
const QList<TPdfLink> &Tfrmhelpreader::PageLinks(int page) const
{
    static const QList<TPdfLink> none;
    return page >= 0 && page < FLinks.size() ? FLinks[page] : none;
}

void Tfrmhelpreader::FollowLink(const TPdfLink &link)
{
    // A target page takes precedence over the address; the +1 turns the link's page index into the
    // number ShowPage expects.
    if (link.TargetPage >= 0) {
        ShowPage(link.TargetPage + 1);
        return;
    }
    const QUrl url(link.Url);
    // An address without a scheme, such as "manual.pdf", is ignored without a message.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    // Only web and mail addresses leave the viewer, and only when the user agrees.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
        scheme != QLatin1String("mailto")) {
        ShowMessage(QStringLiteral("不能打开此类链接：%1").arg(link.Url.left(200)));
        return;
    }
    // OpenUrl runs only after a Yes, and the message appears only if it then fails. Cutting the
    // address to 200 characters keeps the dialogs at a usable size.
    if (AskYes(QStringLiteral("是否用浏览器打开链接？\n%1").arg(link.Url.left(200))) && !OpenUrl(url))
        ShowMessage(QStringLiteral("没有可以打开链接的程序：%1").arg(link.Url.left(200)));
}

// Copies the bookmark model into the tree, level by level, and notes in FPageNodes which item
// stands for a page.
void Tfrmhelpreader::fillBookmarks()
{
    QPdfBookmarkModel model;
    model.setDocument(FDoc);
    // A std::function because the lambda calls itself by name. Capturing by reference works since
    // it runs only within this method.
    std::function<void(const QModelIndex &, QTreeWidgetItem *)> walk = [&](const QModelIndex &parent,
                                                                           QTreeWidgetItem *parentItem) {
        for (int r = 0; r < model.rowCount(parent); ++r) {
            const QModelIndex i = model.index(r, 0, parent);
            auto *item =
                parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(TreeViewBookmarks);
            item->setText(0, i.data(int(QPdfBookmarkModel::Role::Title)).toString());
            const int page = i.data(int(QPdfBookmarkModel::Role::Page)).toInt() + 1;
            item->setData(0, Qt::UserRole, page);
            // The first bookmark of a page keeps the slot, and parents come before their children:
            // if a chapter and its first section both start on page 5, slot 4 holds the chapter.
            if (page >= 1 && page <= FPageNodes.size() && !FPageNodes[page - 1])
                FPageNodes[page - 1] = item;
            walk(i, item);
        }
    };
    // An invalid index stands for the root of the model, and the null item makes the first level
    // top items of the tree.
    walk(QModelIndex(), nullptr);
}

// If the file cannot be read, the current document stays open, because OpenBytes is not reached.
bool Tfrmhelpreader::OpenFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("无法读取文件 %1：%2").arg(path, f.errorString()));
        return false;
    }
    return OpenBytes(f.readAll());
}

// Returns the one shared window, creating it on the first call. The QPointer turns null when the
// window is deleted, so the check does not rely on a stale address.
Tfrmhelpreader *ShowHelpReader()
{
    static QPointer<Tfrmhelpreader> reader;
    if (!reader) {
        reader = new Tfrmhelpreader(nullptr);
        // Lives until the program ends; closing the window only hides it.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, reader, &QObject::deleteLater);
    }
    reader->show();
    // show() alone may leave a window that is already visible behind others, so it is also raised
    // and activated.
    reader->raise();
    reader->activateWindow();
    return reader;
}
