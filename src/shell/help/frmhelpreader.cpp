#include "frmhelpreader.h"

#include "HelpManual.h"
#include "PdfPageView.h"
#include "core/util/Zstd.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace
{
const double kZoomFactors[] = {0.1, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 4, 8};
constexpr int kActualSize = 10, kZoomToPage = 11, kFitWidth = 12;
constexpr int kLastListedZoom = 9;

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

QString PageCaptionText(int page, int count)
{
    return QStringLiteral("第%1页/共%2页").arg(page).arg(count);
}
} // namespace

QString Tfrmhelpreader::FileFilter()
{
    return QStringLiteral("PDF 文件 (*.pdf)");
}

Tfrmhelpreader::Tfrmhelpreader(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmhelpreader"));
    setWindowTitle(QStringLiteral("操作手册"));
    AskText = [this](const QString &title, const QString &label, const QString &text,
                     bool password) -> std::optional<QString> {
        bool ok = false;
        const QString v = QInputDialog::getText(
            this, title, label, password ? QLineEdit::Password : QLineEdit::Normal, text, &ok);
        if (!ok)
            return std::nullopt;
        return v;
    };
    ShowMessage = [this](const QString &m) { QMessageBox::information(this, windowTitle(), m); };
    FDoc = new QPdfDocument(this);
    buildControls();
    clearDocument();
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
    ComboBoxZoom->addItems({"10%", "25%", "50%", "75%", "100%", "125%", "150%", "200%", "400%", "800%",
                            "实际大小", "适合页面", "适合宽度"});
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
    PdfView = new PdfPageView;
    PdfView->setDocument(FDoc);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setBackgroundRole(QPalette::Dark);
    ScrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBox->setWidget(PdfView);
    PdfView->installEventFilter(this);
    ScrollBox->installEventFilter(this);
    ScrollBox->viewport()->installEventFilter(this);
    Splitter = new QSplitter(this);
    Splitter->addWidget(TreeViewBookmarks);
    Splitter->addWidget(ScrollBox);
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
    connect(EditSearch, &QLineEdit::textChanged, this, [this](const QString &t) {
        FMatchStart = -1;
        FMatchPage = -1;
        SpeedButtonSearch->setEnabled(PageCount() > 0 && !t.isEmpty());
    });
    connect(SpeedButtonSplit, &QToolButton::clicked, this, &Tfrmhelpreader::splitClicked);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { FCancel = true; });
    connect(TreeViewBookmarks, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const int page = item->data(0, Qt::UserRole).toInt();
        if (page >= 1 && page <= PageCount()) {
            FFromTree = true;
            ShowPage(page);
            FFromTree = false;
        }
    });
}

int Tfrmhelpreader::PageCount() const
{
    return FDoc->status() == QPdfDocument::Status::Ready ? FDoc->pageCount() : 0;
}

QString Tfrmhelpreader::PageCaption() const
{
    return SpeedButtonPageNumber->text();
}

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
    FPageNodes.clear();
    FPage = 0;
    FMatchStart = FMatchPage = -1;
    PdfView->clearMarks();
    PdfView->setPage(-1, 1, 0);
}

bool Tfrmhelpreader::OpenBytes(const QByteArray &bytes)
{
    QByteArray data = bytes;
    try {
        QByteArray unpacked;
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
    FDoc->setPassword(QString());
    FBytes = data;
    auto load = [this] {
        auto *buffer = new QBuffer(FDoc);
        buffer->setData(FBytes);
        buffer->open(QIODevice::ReadOnly);
        FDoc->load(buffer);
        return FDoc->status() == QPdfDocument::Status::Ready;
    };
    bool ok = load();
    if (!ok && FDoc->error() == QPdfDocument::Error::IncorrectPassword) {
        const auto pw = AskText(QStringLiteral("输入密码"), QStringLiteral("密码："), QString(), true);
        if (pw) {
            FDoc->close();
            FDoc->setPassword(*pw);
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
    FPageNodes = QList<QTreeWidgetItem *>(PageCount(), nullptr);
    fillBookmarks();
    TreeViewBookmarks->setVisible(TreeViewBookmarks->topLevelItemCount() > 0);
    ShowPage(1);
    return true;
}

void Tfrmhelpreader::fillBookmarks()
{
    QPdfBookmarkModel model;
    model.setDocument(FDoc);
    std::function<void(const QModelIndex &, QTreeWidgetItem *)> walk = [&](const QModelIndex &parent,
                                                                           QTreeWidgetItem *parentItem) {
        for (int r = 0; r < model.rowCount(parent); ++r) {
            const QModelIndex i = model.index(r, 0, parent);
            auto *item =
                parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(TreeViewBookmarks);
            item->setText(0, i.data(int(QPdfBookmarkModel::Role::Title)).toString());
            const int page = i.data(int(QPdfBookmarkModel::Role::Page)).toInt() + 1;
            item->setData(0, Qt::UserRole, page);
            if (page >= 1 && page <= FPageNodes.size() && !FPageNodes[page - 1])
                FPageNodes[page - 1] = item;
            walk(i, item);
        }
    };
    walk(QModelIndex(), nullptr);
}

bool Tfrmhelpreader::OpenFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("无法读取文件 %1：%2").arg(path, f.errorString()));
        return false;
    }
    return OpenBytes(f.readAll());
}

void Tfrmhelpreader::ShowPage(int page)
{
    if (page < 1 || page > PageCount())
        return;
    FPage = page;
    pageChanged();
}

void Tfrmhelpreader::pageChanged()
{
    const int count = PageCount();
    for (QWidget *w : std::initializer_list<QWidget *>{SpeedButtonSaveAs, SpeedButtonPrint, ComboBoxZoom,
                                                       SpeedButtonRotateLeft, SpeedButtonRotateRight})
        w->setEnabled(count > 0);
    SpeedButtonFirstPage->setEnabled(FPage > 1);
    SpeedButtonPreviousPage->setEnabled(FPage > 1);
    SpeedButtonNextPage->setEnabled(FPage < count);
    SpeedButtonLastPage->setEnabled(FPage < count);
    SpeedButtonPageNumber->setText(PageCaptionText(FPage, count));
    SpeedButtonPageNumber->setEnabled(count > 1);
    SpeedButtonSearch->setEnabled(count > 0 && !EditSearch->text().isEmpty());
    PdfView->clearMarks();
    if (FMatchPage != FPage - 1)
        FMatchStart = -1;
    layoutPage();
    if (!FFromTree)
        selectTreeNodeForPage();
}

void Tfrmhelpreader::selectTreeNodeForPage()
{
    TreeViewBookmarks->clearSelection();
    for (int p = FPage; p >= 1; --p) {
        if (p <= FPageNodes.size() && FPageNodes[p - 1]) {
            TreeViewBookmarks->setCurrentItem(FPageNodes[p - 1]);
            return;
        }
    }
}

void Tfrmhelpreader::layoutPage()
{
    const int index = ComboBoxZoom->currentIndex();
    SpeedButtonZoomIn->setEnabled(PageCount() > 0 && index < kLastListedZoom);
    SpeedButtonZoomOut->setEnabled(PageCount() > 0 && index >= 1 && index <= kLastListedZoom);
    if (PageCount() == 0)
        return;
    PdfView->setPage(FPage - 1, 1, FTurns);
    const QSizeF points = PdfView->turnedPointSize();
    const QSize area = ScrollBox->viewport()->size() - QSize(8, 8);
    const QSizeF atOne = points * (96.0 / 72.0);
    if (index >= 0 && index <= kLastListedZoom)
        FZoom = kZoomFactors[index];
    else if (index == kActualSize)
        FZoom = 1;
    else if (index == kZoomToPage)
        FZoom = qMin(area.width() / atOne.width(), area.height() / atOne.height());
    else if (index == kFitWidth)
        FZoom = area.width() / atOne.width();
    FZoom = qMax(FZoom, 0.01);
    ScrollBox->setAlignment(index == kZoomToPage ? Qt::AlignCenter : (Qt::AlignHCenter | Qt::AlignTop));
    PdfView->setPage(FPage - 1, FZoom, FTurns);
}

void Tfrmhelpreader::zoomStep(int delta)
{
    const int index = ComboBoxZoom->currentIndex();
    if (index < 0 || index > kLastListedZoom)
        return;
    ComboBoxZoom->setCurrentIndex(qBound(0, index + delta, kLastListedZoom));
}

void Tfrmhelpreader::turn(int delta)
{
    FTurns = (FTurns + delta + 4) % 4;
    layoutPage();
}

void Tfrmhelpreader::askPageNumber()
{
    const auto text =
        AskText(QStringLiteral("转到页"), QStringLiteral("页码："), QString::number(FPage), false);
    if (!text)
        return;
    bool ok = false;
    const int page = text->trimmed().toInt(&ok);
    if (ok)
        ShowPage(page);
}

void Tfrmhelpreader::setBusy(bool busy, int maximum)
{
    PanelButtons->setVisible(!busy);
    PanelCancel->setVisible(busy);
    ProgressBar->setRange(0, qMax(0, maximum));
    ProgressBar->setValue(0);
    FCancel = false;
}

bool Tfrmhelpreader::SearchNext()
{
    const QString needle = EditSearch->text();
    if (needle.isEmpty() || PageCount() == 0)
        return false;
    setBusy(true, PageCount() - FPage);
    int page = FPage - 1;
    int from = (FMatchPage == page && FMatchStart >= 0) ? FMatchStart + 1 : 0;
    bool found = false;
    while (page < PageCount() && !FCancel) {
        const QString text = FDoc->getAllText(page).text();
        const int at = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (at >= 0) {
            FMatchPage = page;
            ShowPage(page + 1);
            FMatchStart = at;
            PdfView->setMatch(FDoc->getSelectionAtIndex(page, at, int(needle.size())).bounds());
            found = true;
            break;
        }
        ++page;
        from = 0;
        ProgressBar->setValue(ProgressBar->value() + 1);
        QApplication::processEvents();
    }
    const bool cancelled = FCancel;
    setBusy(false, 0);
    if (!found && !cancelled)
        ShowMessage(QStringLiteral("没有找到要查找的文字"));
    return found;
}

void Tfrmhelpreader::searchClicked()
{
    SearchNext();
}

void Tfrmhelpreader::ApplyPrinterOrientation(QPrinter &printer) const
{
    printer.setPageOrientation(FTurns % 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool Tfrmhelpreader::PrintPages(QPrinter &printer, int from, int to, int copies, bool collate)
{
    if (PageCount() == 0)
        return false;
    from = qBound(1, from, PageCount());
    to = qBound(from, to, PageCount());
    copies = qMax(1, copies);
    const QString title = FDoc->metaData(QPdfDocument::MetaDataField::Title).toString();
    printer.setDocName(title.isEmpty() ? windowTitle() : title);
    QList<int> order;
    for (int c = 0; c < copies && collate; ++c)
        for (int p = from; p <= to; ++p)
            order << p;
    for (int p = from; p <= to && !collate; ++p)
        for (int c = 0; c < copies; ++c)
            order << p;
    setBusy(true, int(order.size()));
    QPainter painter;
    bool ok = painter.begin(&printer);
    QPdfDocumentRenderOptions opts;
    opts.setRotation(static_cast<QPdfDocumentRenderOptions::Rotation>(FTurns));
    opts.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    for (int i = 0; ok && i < order.size(); ++i) {
        if (FCancel) {
            ok = false;
            break;
        }
        if (i > 0 && !printer.newPage()) {
            ok = false;
            break;
        }
        const QRect target = painter.viewport();
        QSizeF points = FDoc->pagePointSize(order[i] - 1);
        if (FTurns % 2)
            points.transpose();
        const QSize size = points.scaled(target.size(), Qt::KeepAspectRatio).toSize();
        // 300 dpi is sharp on paper; a 1200 dpi bitmap of a page costs seconds.
        const double scale = qMin(1.0, 300.0 / qMax(1, printer.resolution()));
        const QImage img = FDoc->render(order[i] - 1, size * scale, opts);
        painter.drawImage(QRect(target.topLeft(), size), img);
        ProgressBar->setValue(i + 1);
        QApplication::processEvents();
    }
    if (painter.isActive())
        painter.end();
    setBusy(false, 0);
    return ok;
}

void Tfrmhelpreader::printDialog()
{
    if (PageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterOrientation(printer);
    printer.setFromTo(FPage, FPage);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = 1, to = PageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = FPage;
    }
    PrintPages(printer, from, to, printer.copyCount(), printer.collateCopies());
}

bool Tfrmhelpreader::SaveTo(const QString &path)
{
    QFile f(path);
    if (FBytes.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(FBytes) != FBytes.size()) {
        ShowMessage(QStringLiteral("无法保存文件 %1：%2").arg(path, f.errorString()));
        return false;
    }
    return f.flush();
}

void Tfrmhelpreader::saveDialog()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"),
                                                      QStringLiteral("document.pdf"), FileFilter());
    if (!path.isEmpty())
        SaveTo(path);
}

void Tfrmhelpreader::openDialog()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("打开PDF文件"), QString(), FileFilter());
    if (!path.isEmpty())
        OpenFile(path);
}

void Tfrmhelpreader::splitClicked()
{
    int nodes = 0;
    for (QTreeWidgetItemIterator it(TreeViewBookmarks); *it; ++it)
        ++nodes;
    if (nodes == 1)
        ShowMessage(QStringLiteral("你还没对该进行处理！"));
}

bool Tfrmhelpreader::pageKey(QKeyEvent *e)
{
    const bool inSearch = EditSearch->hasFocus();
    auto press = [](QToolButton *b) {
        if (b->isEnabled())
            b->click();
        return true;
    };
    switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        return press(SpeedButtonPreviousPage);
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        return press(SpeedButtonNextPage);
    case Qt::Key_Left:
        return !inSearch && press(SpeedButtonPreviousPage);
    case Qt::Key_Right:
        return !inSearch && press(SpeedButtonNextPage);
    case Qt::Key_Home:
        return !inSearch && press(SpeedButtonFirstPage);
    case Qt::Key_End:
        return !inSearch && press(SpeedButtonLastPage);
    default:
        return false;
    }
}

void Tfrmhelpreader::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    if (!pageKey(e))
        QWidget::keyPressEvent(e);
}

bool Tfrmhelpreader::eventFilter(QObject *watched, QEvent *e)
{
    // The scroll area would take the paging keys for scrolling.
    if ((watched == PdfView || watched == ScrollBox) && e->type() == QEvent::KeyPress)
        return pageKey(static_cast<QKeyEvent *>(e));
    // A click beside the page gives the page the keys.
    if (watched == ScrollBox->viewport() && e->type() == QEvent::MouseButtonPress)
        PdfView->setFocus();
    return QWidget::eventFilter(watched, e);
}

void Tfrmhelpreader::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (PageCount() > 0)
        layoutPage();
}

Tfrmhelpreader *ShowHelpReader()
{
    static QPointer<Tfrmhelpreader> reader;
    if (!reader) {
        reader = new Tfrmhelpreader(nullptr);
        // Lives until the program ends; closing the window only hides it.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, reader, &QObject::deleteLater);
    }
    reader->show();
    reader->raise();
    reader->activateWindow();
    return reader;
}
