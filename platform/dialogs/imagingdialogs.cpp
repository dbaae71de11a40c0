// The imaging file dialogs: a file browser with the picture options below it.
#include "platform/dialogs/imagingdialogs.h"
#include "platform/dialogs/replacequestion.h"

#include "platform/dialogs/dialogs.h"
#include "platform/files/pathinside.h"
#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/system/offthread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <mutex>

namespace kv {

// Turns the "name|patterns|name|patterns" filter into Qt filters, one per pair: "Pictures|*.bmp;
// *.pcx|All|*.*" gives "Pictures (*.bmp *.pcx)" and "All (*.*)". Patterns are kept as written
// apart from trimming. A trailing name with no patterns after it is dropped, and a filter with no
// full pair gives "All Files (*)".
QStringList imagingNameFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
    }
    if (out.isEmpty()) out << QStringLiteral("All Files (*)");
    return out;
}

namespace {

// A file browser that lives inside another dialog as a plain child widget, which is why it is set
// to Qt::Widget and Qt's own non-native dialog. Its overwrite question is switched off because the
// save dialog asks itself in chosen(). The open mode takes only existing files.
QFileDialog* embeddedBrowser(QWidget* parent, QFileDialog::AcceptMode mode) {
    auto* browser = new QFileDialog(parent, Qt::Widget);
    browser->setWindowFlags(Qt::Widget);
    browser->setOption(QFileDialog::DontUseNativeDialog);
    browser->setOption(QFileDialog::DontConfirmOverwrite);
    browser->setAcceptMode(mode);
    browser->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    browser->setSizeGripEnabled(false);
    return browser;
}

// The index is 1-based; an index outside 1..count leaves the browser on whichever filter Qt
// selected.
void selectFilter(QFileDialog* browser, const QStringList& filters, int index) {
    browser->setNameFilters(filters);
    if (index >= 1 && index <= filters.size()) browser->selectNameFilter(filters[index - 1]);
}

// Maps the browser's filter back to its 1-based place in the same list; a filter not in the list
// answers 1.
int selectedFilterIndex(const QFileDialog* browser, const QStringList& filters) {
    const qsizetype i = filters.indexOf(browser->selectedNameFilter());
    return i < 0 ? 1 : static_cast<int>(i) + 1;
}

void presetName(QFileDialog* browser, const QString& path) {
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    // Only a path with a '/' whose folder exists moves the browser to that folder; a bare name
    // like "scan.bmp" is selected in the folder already shown.
    if (path.contains(QLatin1Char('/')) && info.dir().exists()) browser->setDirectory(info.absolutePath());
    browser->selectFile(info.fileName());
}

// The first format the extensions of a file type name, as that type chooses it.
int formatOfType(const QString& nameFilter) {
    // Reads the patterns after the last '(': "PCX (*.pcx *.dcx)" gives "*.pcx" and "*.dcx)", whose
    // suffix becomes "dcx" once the ')' is removed. The first suffix the imaging code knows
    // decides; "*" has no suffix and a type with none known answers 0.
    const qsizetype open = nameFilter.lastIndexOf(QLatin1Char('('));
    const QString patterns = open < 0 ? nameFilter : nameFilter.mid(open + 1);
    for (const QString& p : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString ext = QFileInfo(p).suffix().remove(QLatin1Char(')'));
        if (const int f = imaging::formatForExtension(ext)) return f;
    }
    return 0;
}

// Any depth not listed, 32 among them, gets the 32-bit label.
QString bitsLabel(int bits) {
    switch (bits) {
    case 1:
        return QStringLiteral("1 bit (2 colours)");
    case 4:
        return QStringLiteral("4 bits (16 colours)");
    case 8:
        return QStringLiteral("8 bits (256 colours)");
    case 16:
        return QStringLiteral("16 bits (32K colours)");
    case 24:
        return QStringLiteral("24 bits (16M colours)");
    case 48:
        return QStringLiteral("48 bits (16 bits a sample)");
    case 64:
        return QStringLiteral("64 bits (16 bits a sample, alpha)");
    default:
        return QStringLiteral("32 bits (16M colours and transparency)");
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------

ImagingOpenDialog::ImagingOpenDialog(QWidget* parent)
    : QDialog(parent), m_browser(embeddedBrowser(this, QFileDialog::AcceptOpen)), m_page(new QSpinBox(this)),
      m_info(new QLabel(this)) {
    setObjectName(QStringLiteral("ImagingOpenDialog"));
    setWindowTitle(QStringLiteral("Open"));
    m_page->setObjectName(QStringLiteral("Page"));
    // The page box starts at 1..1; setPage and each finished examination raise its maximum.
    m_page->setRange(1, 1);
    m_info->setObjectName(QStringLiteral("FileInfo"));
    // A field of its own, a line high even while empty, that wraps a long description.
    m_info->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_info->setWordWrap(true);
    // Takes the spin box's height so the empty label still keeps one line.
    m_info->setMinimumHeight(m_page->sizeHint().height());
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Page:"), m_page);
    form->addRow(QStringLiteral("Picture:"), m_info);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addLayout(form);
    // Every file the browser highlights is examined and described below it.
    connect(m_browser, &QFileDialog::currentChanged, this, &ImagingOpenDialog::showInfo);
    // A name typed into the browser's name box is the file as much as one clicked in its list (a click
    // writes the name there too, but is no edit).
    if (auto* typed = m_browser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(typed, &QLineEdit::textEdited, this, [this](const QString& text) {
            const QString name = text.trimmed();
            if (name.isEmpty()) return;
            // A relative name is taken in the folder the browser shows; only an existing file is
            // examined.
            const QString path = QFileInfo(name).isAbsolute() ? name : m_browser->directory().filePath(name);
            if (QFileInfo(path).isFile()) showInfo(QFileInfo(path).absoluteFilePath());
        });
    connect(m_browser, &QFileDialog::accepted, this, [this] {
        // The browser closes itself on accept, so its first selected file is kept here before the
        // outer dialog is accepted too.
        m_fileName = m_browser->selectedFiles().value(0);
        accept();
    });
    connect(m_browser, &QFileDialog::rejected, this, &QDialog::reject);
}

void ImagingOpenDialog::setFilter(const QString& filter, int index) {
    // The list is kept because filterIndex() maps the selection back through the same strings.
    m_filters = imagingNameFilters(filter);
    selectFilter(m_browser, m_filters, index);
}

int ImagingOpenDialog::filterIndex() const {
    return selectedFilterIndex(m_browser, m_filters);
}

void ImagingOpenDialog::setDirectory(const QString& dir) {
    // A blank folder leaves the browser where it is.
    if (!dir.trimmed().isEmpty()) m_browser->setDirectory(dir);
}

void ImagingOpenDialog::setFileName(const QString& path) {
    m_fileName = path;
    presetName(m_browser, path);
    // A preset name is examined too, so its description shows when the dialog opens.
    showInfo(path);
}

void ImagingOpenDialog::setPage(int page) {
    // The maximum is raised first, since the spin box would otherwise clamp a later page to its
    // range.
    if (page > m_page->maximum()) m_page->setMaximum(page);
    m_page->setValue(page);
}

int ImagingOpenDialog::page() const {
    return m_page->value();
}

QString ImagingOpenDialog::infoText() const {
    return m_info->text();
}

namespace {

// picture stays false when the decoders could not read the file.
struct PictureInfo {
    bool picture = false;
    int width = 0;
    int height = 0;
    int bits = 0;
    int pages = 0;
};

// Guards the shared hook between setExamineHook and the copy each examination takes; the worker
// uses only that copy.
std::mutex g_examineHookLock;
std::function<void(const QString&)>& examineHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// Any exception from the decoders leaves the result as "not a picture" with all counts 0.
PictureInfo examine(const QString& path) {
    PictureInfo info;
    try {
        ImagingBitmap probe;
        probe.GetFileInfo(path, 1);
        info = {true, probe.InfoWidth, probe.InfoHeight, probe.InfoBits, probe.InfoTotalPages};
    } catch (...) {
        // Whatever the decoders make of it, it is no picture to open.
    }
    return info;
}

} // namespace

// The hook runs on the worker thread before each file is examined; an empty function removes it.
void ImagingOpenDialog::setExamineHook(std::function<void(const QString&)> hook) {
    const std::lock_guard lock(g_examineHookLock);
    examineHook() = std::move(hook);
}

void ImagingOpenDialog::showInfo(const QString& path) {
    // Each call takes a new ticket, and a result whose ticket is no longer the latest is dropped:
    // highlight A (ticket 1) then B (ticket 2), and A finishing last changes nothing.
    const quint64 ticket = ++m_examined;
    m_info->clear();
    m_examining = false;
    // An empty path or one that is no file leaves the field empty and nothing running.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    m_examining = true;
    std::function<void(const QString&)> hook;
    {
        const std::lock_guard lock(g_examineHookLock);
        hook = examineHook();
    }
    // The dialog answers while the decoders look at the file; the watcher goes with the dialog.
    auto* watcher = new QFutureWatcher<PictureInfo>(this);
    // The watcher is a child of the dialog and is deleted once finished, whether or not its result
    // is still wanted.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        if (ticket != m_examined) return;
        m_examining = false;
        const PictureInfo info = watcher->result();
        if (!info.picture) {
            m_info->setText(QStringLiteral("Not a picture"));
            // The current page is kept (at least 1), even on a file the decoders refused.
            m_page->setMaximum(std::max(1, m_page->value()));
        } else {
            // The maximum is the largest of 1, the file's page count and the page shown: 3 pages
            // with page 5 shown gives a maximum of 5, so a preset page is never cut.
            m_page->setMaximum(std::max({1, info.pages, m_page->value()}));
            m_info->setText(QStringLiteral("%1 x %2 pixels, %3 bits per pixel, %4 page(s)")
                                .arg(info.width)
                                .arg(info.height)
                                .arg(info.bits)
                                .arg(info.pages));
        }
        // Sent only for the latest examination, after the text is set.
        emit infoShown();
    });
    // Path and hook are captured by value, so the worker shares nothing with the dialog while it
    // runs.
    watcher->setFuture(QtConcurrent::run(windowWorkPool(), [path, hook] {
        if (hook) hook(path);
        return examine(path);
    }));
}

// ---------------------------------------------------------------------------------------------------

ImagingSaveDialog::ImagingSaveDialog(QWidget* parent)
    : QDialog(parent), m_browser(embeddedBrowser(this, QFileDialog::AcceptSave)),
      m_format(new QComboBox(this)), m_bits(new QComboBox(this)), m_qfactor(new QSpinBox(this)),
      m_multi(new QCheckBox(this)) {
    setObjectName(QStringLiteral("ImagingSaveDialog"));
    setWindowTitle(QStringLiteral("Save"));
    m_format->setObjectName(QStringLiteral("Format"));
    m_bits->setObjectName(QStringLiteral("Bits"));
    m_qfactor->setObjectName(QStringLiteral("QFactor"));
    m_multi->setObjectName(QStringLiteral("MultiPage"));
    m_qfactor->setRange(0, 99);
    m_qfactor->setToolTip(QStringLiteral("Compression: 0 keeps the most detail"));
    m_multi->setText(QStringLiteral("Every page in one file"));
    // Each writable format is an entry "name (ext,ext)" carrying its number, which format() and
    // setFormat read.
    for (int number : imaging::writableFormats()) {
        const imaging::FormatSpec* spec = imaging::formatSpec(number);
        m_format->addItem(
            QStringLiteral("%1 (%2)").arg(QLatin1String(spec->name), spec->extensions.join(QLatin1Char(','))),
            number);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Format:"), m_format);
    form->addRow(QStringLiteral("Colours:"), m_bits);
    form->addRow(QStringLiteral("Quality factor:"), m_qfactor);
    form->addRow(QString(), m_multi);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addLayout(form);
    // Any change of the format rebuilds the depth choices; only a pick by the user (activated)
    // also moves the type and the typed name to match.
    connect(m_format, &QComboBox::currentIndexChanged, this, &ImagingSaveDialog::formatChanged);
    connect(m_format, &QComboBox::activated, this, &ImagingSaveDialog::formatChosen);
    connect(m_browser, &QFileDialog::filterSelected, this, &ImagingSaveDialog::filterChanged);
    // A typed extension that names a format chooses it, as the name decides the format in the end.
    if (auto* typed = m_browser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(typed, &QLineEdit::textEdited, this, [this](const QString& text) {
            const int f = imaging::formatForExtension(QFileInfo(text.trimmed()).suffix());
            // This goes through setFormat, which rebuilds the depths but does not touch the name
            // the user is typing.
            if (f != 0 && f != format()) setFormat(f);
        });
    connect(m_browser, &QFileDialog::accepted, this, &ImagingSaveDialog::chosen);
    connect(m_browser, &QFileDialog::rejected, this, &QDialog::reject);
    // Fills the depth list for the format first shown.
    formatChanged();
}

void ImagingSaveDialog::setFilter(const QString& filter, int index) {
    m_filters = imagingNameFilters(filter);
    selectFilter(m_browser, m_filters, index);
    // The type selected at the start chooses its format, as a later pick would.
    filterChanged(m_browser->selectedNameFilter());
}

int ImagingSaveDialog::filterIndex() const {
    return selectedFilterIndex(m_browser, m_filters);
}

void ImagingSaveDialog::setDirectory(const QString& dir) {
    if (!dir.trimmed().isEmpty()) m_browser->setDirectory(dir);
}

void ImagingSaveDialog::setFileName(const QString& path) {
    m_fileName = path;
    presetName(m_browser, path);
}

void ImagingSaveDialog::setFormat(int format) {
    const int i = m_format->findData(format);
    // A format not in the list shows the first one.
    m_format->setCurrentIndex(i < 0 ? 0 : i);
}

int ImagingSaveDialog::format() const {
    return m_format->currentData().toInt();
}

void ImagingSaveDialog::setBits(int bits) {
    // The nearest depth the format holds, upwards first.
    int best = -1;
    // Depths are listed smallest first, so the first one at or above the wish is the nearest
    // upward: with 1, 4, 8 and 24 offered, 16 gives 24 and 32 gives 24, the largest.
    for (int i = 0; i < m_bits->count(); ++i)
        if (m_bits->itemData(i).toInt() >= bits) {
            best = i;
            break;
        }
    m_bits->setCurrentIndex(best < 0 ? m_bits->count() - 1 : best);
}

int ImagingSaveDialog::bits() const {
    return m_bits->currentData().toInt();
}

QList<int> ImagingSaveDialog::offeredBits() const {
    QList<int> out;
    for (int i = 0; i < m_bits->count(); ++i)
        out << m_bits->itemData(i).toInt();
    return out;
}

void ImagingSaveDialog::setQFactor(int qfactor) {
    m_qfactor->setValue(qfactor);
}
int ImagingSaveDialog::qfactor() const {
    return m_qfactor->value();
}
void ImagingSaveDialog::setMultiPage(bool on) {
    m_multi->setChecked(on);
}
bool ImagingSaveDialog::multiPage() const {
    // A ticked box counts only while the format can hold several pages.
    return m_multi->isEnabled() && m_multi->isChecked();
}

void ImagingSaveDialog::formatChanged() {
    // The depth chosen so far is carried to the new format; with the list still empty, 24 is the
    // wish.
    const int keep = m_bits->count() > 0 ? bits() : 24;
    const imaging::FormatSpec* spec = imaging::formatSpec(format());
    m_bits->clear();
    // A format with no spec leaves the depth list empty.
    if (!spec) return;
    // An 8-bit choice is offered for either of the two 8-bit kinds.
    const std::pair<unsigned, int> depths[] = {
        {imaging::D1, 1},   {imaging::D4, 4},   {imaging::D8 | imaging::G8, 8},
        {imaging::D16, 16}, {imaging::D24, 24}, {imaging::D32, 32}, {imaging::D48, 48}, {imaging::D64, 64}};
    for (const auto& [mask, b] : depths)
        if (spec->depths & mask) m_bits->addItem(bitsLabel(b), b);
    setBits(keep);
    // The quality factor can be set only for format number 10.
    m_qfactor->setEnabled(spec->number == 10);
    m_multi->setEnabled(spec->multiPage);
}

void ImagingSaveDialog::filterChanged(const QString& nameFilter) {
    // "*.PCX" in the chosen filter picks the format that extension is written in.
    if (const int f = formatOfType(nameFilter)) setFormat(f);
}

int ImagingSaveDialog::formatForName(const QString& name) const {
    const int f = imaging::formatForExtension(QFileInfo(name).suffix());
    // A name whose extension names a writable format decides; any other name keeps the format
    // shown, so "scan.pcx" gives the PCX format only when PCX can be written.
    return f != 0 && imaging::canWrite(f) ? f : format();
}

void ImagingSaveDialog::showTypeOfFormat() {
    // Nothing moves when the type shown already gives this format; otherwise the first type that
    // gives it is selected, and with none the type stays.
    if (formatOfType(m_browser->selectedNameFilter()) == format()) return;
    for (const QString& type : m_filters)
        if (formatOfType(type) == format()) {
            // In a save dialog the browser gives a typed name the type's extension.
            m_browser->selectNameFilter(type);
            return;
        }
}

void ImagingSaveDialog::formatChosen() {
    showTypeOfFormat();
    // A format no type shows: a typed extension naming another format would decide otherwise, so the
    // name takes the chosen format's extension.
    auto* typed = m_browser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const imaging::FormatSpec* spec = imaging::formatSpec(format());
    if (!typed || !spec) return;
    const QString name = typed->text();
    const QString suffix = QFileInfo(name).suffix();
    const int named = imaging::formatForExtension(suffix);
    if (named == 0 || named == format()) return;
    // Swaps only an extension that names some other format: "scan.bmp" with a format whose first
    // extension is "pcx" becomes "scan.pcx". Names with no extension or an unknown one stay.
    typed->setText(name.left(name.size() - suffix.size()) + spec->extensions.first());
}

QString ImagingSaveDialog::completedName(const QString& name) const {
    // A name with an extension comes back unchanged; "scan" gets the format's first extension,
    // "scan.pcx".
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    const imaging::FormatSpec* spec = imaging::formatSpec(format());
    return spec ? name + QLatin1Char('.') + spec->extensions.first() : name;
}

void ImagingSaveDialog::chosen() {
    const QString name = completedName(m_browser->selectedFiles().value(0));
    const QFileInfo there(name);
    // The file the picture is read from is never written over by it: a conversion of some of its pages, or
    // at other bits, would take the place of the rest. Refused before anything is written; the dialog stays
    // for another name.
    if (!m_ownFile.isEmpty() && there.exists() && pathinside::sameFile(name, m_ownFile)) {
        dialogs::messageBox(dialogs::runInputText(m_ownFile, QStringLiteral("a Converted File")),
                            dialogs::Exclamation, windowTitle());
        // The browser hid itself on accept; showing it again keeps the dialog up for another name.
        m_browser->show();
        return;
    }
    // A symbolic link whose target is gone does not exist for QFileInfo, yet would still be
    // replaced.
    if (there.exists() || there.isSymLink()) {
        // The whole path: a name alone does not say which folder's file goes.
        if (!dialogs::askToReplace(dialogs::replacePromptText(name, m_ownFile), dialogs::Exclamation,
                                   windowTitle())) {
            m_browser->show();
            return;
        }
    }
    m_fileName = name;
    // The format shown is the one the name is written in.
    setFormat(formatForName(name));
    accept();
}

// ---------------------------------------------------------------------------------------------------

void ImagingDialogs::applyScheme(QDialog& dialog) const {
    // Only the window background, window text and boldness change; the browser's other colours
    // stay Qt's.
    QPalette pal = dialog.palette();
    pal.setColor(QPalette::Window, toQColor(BackColor, pal));
    pal.setColor(QPalette::WindowText, toQColor(TextColor, pal));
    dialog.setPalette(pal);
    QFont f = dialog.font();
    f.setBold(FontBold);
    dialog.setFont(f);
}

void ImagingDialogs::ShowOpenDlg(QWidget* owner) {
    // Without an owner the dialog stands over the dialog parent, which may be null.
    ImagingOpenDialog dlg(owner ? owner : dialogs::dialogParent());
    if (!DialogTitle.isEmpty()) dlg.setWindowTitle(DialogTitle);
    dlg.setFilter(Filter, FilterIndex);
    dlg.setDirectory(InitialDir);
    dlg.setFileName(FileName);
    // A page below 1 starts at page 1.
    dlg.setPage(std::max(1, PageNumber));
    applyScheme(dlg);
    // A cancel throws, so the properties change only on an accepted dialog.
    if (dialogs::execModal(dlg) != QDialog::Accepted) throwImagingError(IMG_ERR_DIALOG_CANCEL);
    FileName = dlg.fileName();
    FilterIndex = dlg.filterIndex();
    PageNumber = dlg.page();
}

void ImagingDialogs::ShowSaveDlg(QWidget* owner) {
    ImagingSaveDialog dlg(owner ? owner : dialogs::dialogParent());
    if (!DialogTitle.isEmpty()) dlg.setWindowTitle(DialogTitle);
    dlg.setFilter(Filter, FilterIndex);
    dlg.setDirectory(InitialDir);
    // The format kept from the last save, and the type shown with it, before the name goes in (the type
    // would give the name its extension).
    if (imaging::canWrite(SaveFormat)) {
        dlg.setFormat(SaveFormat);
        dlg.showTypeOfFormat();
    }
    // The own file is set after the name, and both come before the depth, which the format set
    // above decides.
    dlg.setFileName(FileName);
    dlg.setOwnFile(OwnFile);
    dlg.setBits(SaveBits);
    dlg.setQFactor(SaveQFactor);
    dlg.setMultiPage(SaveMulti);
    applyScheme(dlg);
    if (dialogs::execModal(dlg) != QDialog::Accepted) throwImagingError(IMG_ERR_DIALOG_CANCEL);
    // Run again so a preset name accepted without an extension also gets one; a name that has one
    // comes back unchanged.
    FileName = dlg.completedName(dlg.fileName());
    FilterIndex = dlg.filterIndex();
    // The name and the format never disagree: a typed extension decides as in Save As.
    SaveFormat = dlg.formatForName(FileName);
    // The depths and choices offered are that format's.
    dlg.setFormat(SaveFormat);
    // Read after the format is set again, so the depth kept is the nearest one the final format
    // holds.
    SaveBits = dlg.bits();
    SaveQFactor = dlg.qfactor();
    // False whenever the final format cannot hold several pages, whatever the box showed.
    SaveMulti = dlg.multiPage();
}

} // namespace kv
