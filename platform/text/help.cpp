// The help window over a folder of HTML pages.
#include "platform/widgets/screenfit.h"
#include "platform/text/help.h"

#include "platform/dialogs/dialogs.h"
#include "platform/system/errors.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace kv::help {

namespace {

// The content of every <meta name=... content=...> of a page, by name (lower case).
QHash<QString, QString> metaValues(const QString& html) {
    // Captures everything between "<meta" and the next ">"; the inner loop then reads name and
    // content out of that text.
    static const QRegularExpression tag(QStringLiteral("<meta\\b([^>]*)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Only double-quoted values match, so a tag whose name is unquoted or single-quoted adds
    // nothing.
    static const QRegularExpression attr(QStringLiteral("\\b(name|content)\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> values;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QString inner = it.next().captured(1);
        QString name, content;
        // A later name or content in the same tag overwrites an earlier one: two content
        // attributes keep the second.
        for (auto a = attr.globalMatch(inner); a.hasNext();) {
            const auto m = a.next();
            if (m.captured(1).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
                name = m.captured(2).toLower();
            else
                content = m.captured(2);
        }
        // A tag without a name is dropped, and two tags with the same name keep the last, since
        // insert replaces.
        if (!name.isEmpty()) values.insert(name, content);
    }
    return values;
}

// Each word must appear in the title or the plain text, case ignored; with no words every page
// passes.
bool holdsEveryWord(const Page& p, const QStringList& words) {
    for (const QString& w : words)
        if (!p.title.contains(w, Qt::CaseInsensitive) && !p.text.contains(w, Qt::CaseInsensitive))
            return false;
    return true;
}

// The one help window the free functions below share; the QPointer turns null once the window,
// deleted on close, is gone.
QPointer<HelpWindow> g_window;

HelpWindow& windowFor(const QString& helpFile) {
    if (!QFileInfo(helpFile).isFile())
        throw KvError(ERR_FILE_NOT_FOUND, QStringLiteral("Cannot open the Help file ") + helpFile);
    // A window is built only when none exists or the last one was closed; later calls reuse it and
    // only switch its help file.
    if (!g_window) {
        // The help window outlives a dialog it was asked from: it belongs to the window under the dialog.
        QWidget* owner = dialogs::dialogParent();
        // Climbs from each dialog to the top-level window of its parent; a dialog without a parent
        // leaves the help window with no owner.
        while (qobject_cast<QDialog*>(owner))
            owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
        g_window = new HelpWindow(owner);
        g_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Rereads the whole folder on every call, so pages changed on disk reach the index.
    g_window->setHelpFile(helpFile);
    g_window->bringUp();
    return *g_window;
}

} // namespace

void setContextTopic(QWidget* control, int topic) {
    if (control) control->setProperty("HelpContextID", topic);
}

// Reads each .html and .htm file of the folder in name order, as UTF-8; a file that cannot be
// opened is skipped.
QList<Page> readHelpFolder(const QString& folder) {
    QList<Page> pages;
    const QDir dir(folder);
    const QStringList files =
        dir.entryList({QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString html = QString::fromUtf8(f.readAll());
        Page p;
        p.file = QFileInfo(f).absoluteFilePath();
        QTextDocument doc;
        doc.setHtml(html);
        p.title = doc.metaInformation(QTextDocument::DocumentTitle).trimmed();
        // A page without a <title> takes its file name without the last suffix: "intro.html" gives
        // "intro".
        if (p.title.isEmpty()) p.title = QFileInfo(name).completeBaseName();
        p.text = doc.toPlainText();
        const auto meta = metaValues(html);
        // The keywords meta value is split at commas and trimmed: " Print , ,Save" gives "Print"
        // and "Save".
        for (const QString& k :
             meta.value(QStringLiteral("keywords")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!k.trimmed().isEmpty()) p.keywords << k.trimmed();
        // A missing or non-numeric topic gives 0, which showTopic never looks up.
        p.topic = meta.value(QStringLiteral("topic")).trimmed().toInt();
        pages << p;
    }
    return pages;
}

// Keyword prefix matches come first; only when none match and something was typed are whole pages
// searched for every typed word.
QList<IndexEntry> searchIndex(const QList<Page>& pages, const QString& typed) {
    const QString start = typed.trimmed();
    struct Hit {
        QString keyword;
        const Page* page;
    };
    std::vector<Hit> hits;
    for (const Page& p : pages)
        for (const QString& k : p.keywords)
            if (k.startsWith(start, Qt::CaseInsensitive)) hits.push_back({k, &p});
    // Stable, so equal keywords keep the pages' order, which is the folder's name order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.keyword.compare(b.keyword, Qt::CaseInsensitive) < 0;
    });
    QList<IndexEntry> entries;
    for (const Hit& h : hits) {
        // A keyword of several pages names each page after it.
        const auto same = std::count_if(hits.begin(), hits.end(), [&](const Hit& o) {
            return o.keyword.compare(h.keyword, Qt::CaseInsensitive) == 0;
        });
        entries.push_back(
            {same > 1 ? h.keyword + QStringLiteral(" - ") + h.page->title : h.keyword, h.page->file});
    }
    // Typing "zz" when no keyword starts with it falls through to the word search; an empty box
    // stops here even with no entries.
    if (!entries.isEmpty() || start.isEmpty()) return entries;
    // "save  file" splits into "save" and "file", and a page is listed only if both appear in its
    // title or text.
    const QStringList words = start.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const Page& p : pages)
        if (holdsEveryWord(p, words)) entries.push_back({p.title, p.file});
    return entries;
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Help"));
    auto* contents = new QPushButton(QStringLiteral("Contents"));
    contents->setObjectName(QStringLiteral("HelpContentsBtn"));
    auto* label = new QLabel(QStringLiteral("Type a keyword or words to find:"));
    m_keyword = new QLineEdit;
    m_keyword->setObjectName(QStringLiteral("HelpKeyword"));
    m_keyword->setClearButtonEnabled(true);
    m_index = new QListWidget;
    m_index->setObjectName(QStringLiteral("HelpIndex"));
    auto* left = new QWidget;
    auto* leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    leftLay->addWidget(contents);
    leftLay->addWidget(label);
    leftLay->addWidget(m_keyword);
    leftLay->addWidget(m_index, 1);
    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Only the help folder's own pages open here; nothing is fetched from elsewhere.
    m_browser->setOpenExternalLinks(false);
    auto* split = new QSplitter;
    split->addWidget(left);
    split->addWidget(m_browser);
    // Index 1 is the browser; with the left pane at its default factor, extra width on resize goes
    // to the browser.
    split->setStretchFactor(1, 3);
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(split);
    resize(760, 520);

    connect(contents, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(m_keyword, &QLineEdit::textChanged, this, &HelpWindow::fillIndex);
    // Enter opens the selected entry, or the first when none is selected; an empty index does
    // nothing.
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] {
        if (m_index->count() > 0) openIndexEntry(m_index->currentRow() < 0 ? 0 : m_index->currentRow());
    });
    // Activation and a single click both open the entry's page.
    connect(m_index, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openIndexEntry(m_index->row(item)); });
    connect(m_index, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openIndexEntry(m_index->row(item)); });
}

void HelpWindow::bringUp() {
    // A minimised window would take the new page unseen.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    keepOnScreen(this);
    // Shown before the window manager framed it, the fit above knew nothing of the title bar.
    m_fitWhenFramed = frameGeometry().size() == size();
    raise();
    activateWindow();
}

bool HelpWindow::event(QEvent* e) {
    // The event is handled as usual and its result returned unchanged; the fit below only follows
    // it.
    const bool handled = QWidget::event(e);
    const QEvent::Type t = e->type();
    // The first move, resize or activation after bringUp that shows a frame around the window fits
    // it once more, then the flag stops further fits.
    if (m_fitWhenFramed && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::WindowActivate) &&
        frameGeometry().size() != size()) {
        m_fitWhenFramed = false;
        keepOnScreen(this);
    }
    return handled;
}

void HelpWindow::setHelpFile(const QString& helpFile) {
    const QFileInfo fi(helpFile);
    if (!fi.isFile())
        throw KvError(ERR_FILE_NOT_FOUND, QStringLiteral("Cannot open the Help file ") + helpFile);
    // Kept absolute so quit can compare it with the absolute form of the path it is given.
    m_helpFile = fi.absoluteFilePath();
    m_pages = readHelpFolder(fi.absolutePath());
    m_browser->setSearchPaths({fi.absolutePath()});
    // The title comes from the help file's own page; if that page is not among those read, the
    // title stays as it was.
    for (const Page& p : m_pages)
        if (p.file == m_helpFile) setWindowTitle(p.title);
    // Refills the index for whatever is already typed, so a search survives switching help files.
    fillIndex(m_keyword->text());
}

void HelpWindow::showContents() {
    if (!m_helpFile.isEmpty()) openPage(m_helpFile);
}

void HelpWindow::showSearch(const QString& keyword) {
    m_keyword->setText(keyword);
    fillIndex(keyword);
    // Contents open only when no page is shown yet, so a search keeps the page being read.
    if (m_browser->source().isEmpty()) showContents();
    m_keyword->setFocus();
    m_keyword->selectAll();
}

void HelpWindow::showTopic(int topic) {
    // The first page in name order with the topic wins; 0, the value of a page without a topic,
    // never matches, and no match throws.
    for (const Page& p : m_pages)
        if (p.topic == topic && topic != 0) {
            openPage(p.file);
            return;
        }
    throw KvError(ERR_FILE_NOT_FOUND, QStringLiteral("Help topic %1 does not exist").arg(topic));
}

void HelpWindow::openPage(const QString& file) {
    m_browser->setSource(QUrl::fromLocalFile(file));
}

QString HelpWindow::currentPage() const {
    return m_browser->source().toLocalFile();
}

QStringList HelpWindow::indexTexts() const {
    QStringList texts;
    for (int i = 0; i < m_index->count(); ++i)
        texts << m_index->item(i)->text();
    return texts;
}

void HelpWindow::fillIndex(const QString& typed) {
    m_index->clear();
    for (const IndexEntry& e : searchIndex(m_pages, typed)) {
        auto* item = new QListWidgetItem(e.text, m_index);
        // openIndexEntry reads the page path back from this role.
        item->setData(Qt::UserRole, e.file);
    }
    // Preselects the first row so Enter has a target.
    if (m_index->count() > 0) m_index->setCurrentRow(0);
}

void HelpWindow::openIndexEntry(int row) {
    // A row out of range gives no item and opens nothing.
    if (QListWidgetItem* item = m_index->item(row)) openPage(item->data(Qt::UserRole).toString());
}

// Each show function finds or builds the window, switches it to helpFile (throwing when that is no
// file), brings it up, then acts on it.
HelpWindow& showContents(const QString& helpFile) {
    HelpWindow& w = windowFor(helpFile);
    w.showContents();
    return w;
}

HelpWindow& showSearch(const QString& helpFile, const QString& keyword) {
    HelpWindow& w = windowFor(helpFile);
    w.showSearch(keyword);
    return w;
}

HelpWindow& showTopic(const QString& helpFile, int topic) {
    HelpWindow& w = windowFor(helpFile);
    w.showTopic(topic);
    return w;
}

void quit(const QString& helpFile) {
    // Closes the window only when it shows this help file, a relative path being resolved against
    // the current folder; closing deletes it and clears g_window.
    if (g_window && g_window->helpFile() == QFileInfo(helpFile).absoluteFilePath()) g_window->close();
}

HelpWindow* openWindow() {
    // Null when no help window is open.
    return g_window.data();
}

} // namespace kv::help
