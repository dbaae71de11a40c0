/*
 * The scanner's own windows and the wait around each scanner call. SelectSource1 lists the devices
 * to pick from. ScanDlg1 shows device, source, mode and resolution, and when another device is
 * chosen it reloads that device's choices through waitForScanner. waitForScanner runs a scanner
 * call on a worker thread while a ScanProgress1 box runs on the window's thread. The call's answer
 * and the user's Cancel each try to end the wait, and the shared flag `ended` lets only the first
 * of them settle the result. The text functions turn a scanner result into the message shown under
 * one title.
 */
#include "browse/scandialogs.h"

#include "platform/widgets/styledwidgets.h"
#include "core/windowtheme.h"
#include "platform/dialogs/dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

#include <thread>

namespace kv {

namespace {

// A QPointer, so it goes null by itself once the registered box is destroyed.
QPointer<ScanProgress1> g_current; // the Scanning box that is up

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right edge.
    row->addStretch();
    for (QWidget* b : buttons)
        row->addWidget(b);
    return row;
}

TextButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new TextButton(text, parent);
    b->setObjectName(name);
    b->setMinimumWidth(90);
    return b;
}

// The names given must match the controls' object names for the theme to find them; lists take the
// List kind, buttons the TextButton kind.
ThemeMembers dialogRow(std::initializer_list<const char*> lists, std::initializer_list<const char*> buttons) {
    std::vector<ThemeMember> members;
    for (const char* l : lists)
        members.push_back(themeMember(QString::fromLatin1(l), ThemeKind::List));
    for (const char* b : buttons)
        members.push_back(themeMember(QString::fromLatin1(b), ThemeKind::TextButton));
    return ThemeMembers(std::move(members));
}

} // namespace

// ------------------------------------------------------------------------------------------ source list

SelectSource1::SelectSource1(const QList<scanner::Device>& devices, const QString& current, QWidget* parent)
    : QDialog(parent), m_devices(devices) {
    setObjectName(QStringLiteral("SelectSource1"));
    setWindowTitle(QStringLiteral("Select Source"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Sources:"), this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    label->setBuddy(List1);
    int row = 0;
    for (int i = 0; i < devices.size(); ++i) {
        List1->addItem(devices[i].label());
        // Row stays 0 when `current` is not listed, so the first device is preselected; with
        // duplicate names the last match wins.
        if (devices[i].name == current) row = i;
    }
    List1->setCurrentRow(row);
    OKBtn = button(this, QStringLiteral("OKBtn"), QStringLiteral("Select"));
    CancelBtn = button(this, QStringLiteral("CancelBtn"), QStringLiteral("Cancel"));
    OKBtn->setDefault(true);
    layout->addWidget(label);
    layout->addWidget(List1);
    layout->addLayout(buttonRow({OKBtn, CancelBtn}));
    resize(420, 260);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click accepts, as Select does.
    connect(List1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    installWindowTheme(this, dialogRow({"List1"}, {"OKBtn", "CancelBtn"}));
}

QString SelectSource1::chosen() const {
    const int row = List1->currentRow();
    // Guards against row -1 (no current row, for example with no devices) and returns "" then.
    return row >= 0 && row < m_devices.size() ? m_devices[row].name : QString();
}

// ------------------------------------------------------------------------------------------ scan dialog

ScanDlg1::ScanDlg1(scanner::ScanSource& source, const QList<scanner::Device>& devices, const QString& current,
                   const DeviceChoices& choices, QWidget* parent)
    : QDialog(parent), m_source(source), m_devices(devices) {
    setObjectName(QStringLiteral("ScanDlg1"));
    setWindowTitle(QStringLiteral("Scan Pictures"));
    setModal(true);
    auto* form = new QFormLayout;
    CMBDEVICE = new QComboBox(this);
    CMBDEVICE->setObjectName(QStringLiteral("CMBDEVICE"));
    CMBSOURCE = new QComboBox(this);
    CMBSOURCE->setObjectName(QStringLiteral("CMBSOURCE"));
    CMBMODE = new QComboBox(this);
    CMBMODE->setObjectName(QStringLiteral("CMBMODE"));
    SPINRES = new QSpinBox(this);
    SPINRES->setObjectName(QStringLiteral("SPINRES"));
    // 0 shows the special text and reaches options() as resolution 0; other values go in steps of
    // 50 up to 9600 dpi.
    SPINRES->setRange(0, 9600);
    SPINRES->setSingleStep(50);
    SPINRES->setSpecialValueText(QStringLiteral("Scanner default"));
    SPINRES->setSuffix(QStringLiteral(" dpi"));
    SPINRES->setValue(0);
    form->addRow(QStringLiteral("Scanner:"), CMBDEVICE);
    form->addRow(QStringLiteral("Source:"), CMBSOURCE);
    form->addRow(QStringLiteral("Mode:"), CMBMODE);
    form->addRow(QStringLiteral("Resolution:"), SPINRES);
    ScanBtn = button(this, QStringLiteral("ScanBtn"), QStringLiteral("Scan"));
    CancelBtn = button(this, QStringLiteral("CancelBtn"), QStringLiteral("Cancel"));
    ScanBtn->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({ScanBtn, CancelBtn}));

    int row = 0;
    for (int i = 0; i < devices.size(); ++i) {
        CMBDEVICE->addItem(devices[i].label());
        if (devices[i].name == current) row = i;
    }
    // Set before the signal is connected, so it does not run deviceChanged; the constructor's
    // `choices` are shown instead of being read again.
    CMBDEVICE->setCurrentIndex(row);
    showChoices(choices);
    connect(CMBDEVICE, &QComboBox::currentIndexChanged, this, &ScanDlg1::deviceChanged);
    connect(ScanBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(440, sizeHint().height());
    installWindowTheme(this, dialogRow({"CMBDEVICE", "CMBSOURCE", "CMBMODE"}, {"ScanBtn", "CancelBtn"}));
}

void ScanDlg1::deviceChanged() {
    // Cleared first, so a device that fails shows empty boxes and not the previous device's
    // choices.
    CMBSOURCE->clear();
    CMBMODE->clear();
    const QString name = device();
    if (name.isEmpty()) return;
    DeviceChoices choices;
    // readChoices runs on the worker thread while the Scanning box waits; r is SCAN_CANCELLED when
    // the user ended the box first.
    const int r = waitForScanner(m_source, this, [&] { return readChoices(m_source, name, choices); });
    if (r == scanner::SCAN_NO_ANSWER) reportNoAnswer(name, m_devices);
    // A cancel or any other failure leaves the boxes empty without a message; only no-answer is
    // reported.
    if (r != scanner::SCAN_OK) return;
    showChoices(choices);
}

void ScanDlg1::showChoices(const DeviceChoices& choices) {
    CMBSOURCE->clear();
    CMBMODE->clear();
    CMBSOURCE->addItems(choices.sources);
    CMBMODE->addItems(choices.modes);
    // Colour when the scanner has it.
    selectText(CMBMODE, QStringLiteral("Color"));
}

QString ScanDlg1::firstDevice(const QList<scanner::Device>& devices, const QString& current) {
    for (const scanner::Device& d : devices)
        if (d.name == current) return d.name;
    // The same device the constructor preselects when `current` is listed once, else the first
    // device; "" for an empty list.
    return devices.isEmpty() ? QString() : devices.first().name;
}

int ScanDlg1::readChoices(scanner::ScanSource& source, const QString& device, DeviceChoices& out) {
    const int r = source.open(device);
    // A device that fails to open returns its code before any choices are read.
    if (r != scanner::SCAN_OK) return r;
    out.sources = source.choices(QStringLiteral("source"));
    out.modes = source.choices(QStringLiteral("mode"));
    // A device that stopped answering has no choices to show.
    if (!source.unansweredDevice().isEmpty()) return scanner::SCAN_NO_ANSWER;
    source.close();
    return scanner::SCAN_OK;
}

QString ScanDlg1::device() const {
    const int row = CMBDEVICE->currentIndex();
    return row >= 0 && row < m_devices.size() ? m_devices[row].name : QString();
}

scanner::ScanOptions ScanDlg1::options() const {
    scanner::ScanOptions o;
    o.source = CMBSOURCE->currentText();
    o.mode = CMBMODE->currentText();
    o.resolution = SPINRES->value();
    return o;
}

bool ScanDlg1::selectText(QComboBox* box, const QString& text) {
    // MatchFixedString compares without case, so "COLOR" also finds "Color".
    const int i = box->findText(text, Qt::MatchFixedString);
    if (i < 0) return false;
    box->setCurrentIndex(i);
    return true;
}

// --------------------------------------------------------------------------------------------- progress

ScanProgress1::ScanProgress1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ScanProgress1"));
    setWindowTitle(QStringLiteral("Scanning"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Scanning - please wait"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(260);
    CancelBtn = button(this, QStringLiteral("CancelBtn"), QStringLiteral("Cancel"));
    layout->addWidget(Label1);
    layout->addLayout(buttonRow({CancelBtn}));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    installWindowTheme(this, dialogRow({}, {"CancelBtn"}));
    // The newest box registers itself; an older box's destructor then leaves it registered.
    g_current = this;
}

ScanProgress1::~ScanProgress1() {
    // Cleared only while this box is the registered one.
    if (g_current == this) g_current = nullptr;
}

ScanProgress1* ScanProgress1::current() {
    return g_current;
}

void ScanProgress1::setPages(int pages) {
    // For 3 pages: "Scanning - 3 Page(s) received".
    Label1->setText(QStringLiteral("Scanning - %1 Page(s) received").arg(pages));
}

int waitForScanner(scanner::ScanSource& source, QWidget* parent, const std::function<int()>& call) {
    // The box lives on the stack until after the join, so the worker's posted lambda always has a
    // box to run on.
    ScanProgress1 box(parent);
    // A dialog that waits takes no input until the answer came: another pick there would start a second
    // call on the same source.
    if (parent && parent->window()->isModal()) box.setWindowModality(Qt::WindowModal);
    bool ended = false; // by the call or by the user, whichever came first
    // `ended` and `result` are written only on the window's thread: in the rejected slot, in the
    // queued lambda, and after the wait.
    int result = scanner::SCAN_CANCELLED;
    QObject::connect(&box, &QDialog::rejected, &box, [&] {
        if (ended) return;
        ended = true;
        // Cancelling the source is what makes the running call return early.
        source.cancel();
    });
    std::thread worker([&] {
        const int r = call();
        // Queued, so the result is taken on the box's thread while execWaiting runs its loop,
        // never on the worker.
        QMetaObject::invokeMethod(
            &box,
            [&, r] {
                if (ended) return;
                ended = true;
                result = r;
                // accept ends execWaiting with the call's own result.
                box.accept();
            },
            Qt::QueuedConnection);
    });
    // Returns once the box is accepted or rejected, or the program quits under it.
    dialogs::execWaiting(box);
    // The wait also ends when the program quits under it: the call is cancelled then too.
    if (!ended) {
        ended = true;
        source.cancel();
    }
    // The worker captures these locals by reference, so it must finish before they go out of
    // scope.
    worker.join();
    // The call's own end, posted before it was joined, is not taken for an answer now.
    QCoreApplication::removePostedEvents(&box, QEvent::MetaCall);
    return result;
}

QString noAnswerText(const QString& device, const QList<scanner::Device>& devices) {
    const QString within = QStringLiteral(" did not answer within ") +
                           QString::number(double(scanner::answerBound().count()) / 1000.0) + QStringLiteral(" seconds.");
    if (!device.isEmpty()) {
        QString name = device;
        for (const scanner::Device& d : devices)
            if (d.name == device) name = d.label();
        return QStringLiteral("The scanner ") + name + within;
    }
    const QStringList hosts = scanner::networkScannerHosts();
    // With no device named: no hosts gives "The scanners", one host gives "The scanner at h", and
    // several are joined with ", ".
    if (hosts.isEmpty()) return QStringLiteral("The scanners") + within;
    return (hosts.size() == 1 ? QStringLiteral("The scanner at ") : QStringLiteral("The scanners at ")) +
           hosts.join(QStringLiteral(", ")) + within;
}

void reportNoAnswer(const QString& device, const QList<scanner::Device>& devices) {
    // The same title that reportScanFailure uses.
    dialogs::messageBox(noAnswerText(device, devices), dialogs::OKOnly, QStringLiteral("File Information Error"));
}

QString scanFailureText(const QString& device, const QList<scanner::Device>& devices, int result) {
    // "" here is what makes reportScanFailure show nothing.
    if (result == scanner::SCAN_OK || result == scanner::SCAN_CANCELLED) return {};
    if (result == scanner::SCAN_NO_ANSWER) return noAnswerText(device, devices);
    // Taken only when neither a device nor a device list is known.
    if (device.isEmpty() && devices.isEmpty() && (result == scanner::SCAN_NO_DEVICE || result == scanner::SCAN_FAILURE))
        return QStringLiteral("No Scanner was found - connect one and switch it on, then try again.");
    QString name = device;
    for (const scanner::Device& d : devices)
        if (d.name == device) name = d.label();
    const QString cause = scanner::resultText(result);
    // No name to give: the device was empty, so only the cause is said.
    if (name.isEmpty()) return QStringLiteral("The Scan ended - ") + cause + QLatin1Char('.');
    return QStringLiteral("The scanner ") + name + QStringLiteral(" ended the Scan - ") + cause + QLatin1Char('.');
}

void reportScanFailure(const QString& device, const QList<scanner::Device>& devices, int result) {
    const QString text = scanFailureText(device, devices, result);
    // OK and cancel give "", and nothing is shown.
    if (!text.isEmpty()) dialogs::messageBox(text, dialogs::OKOnly, QStringLiteral("File Information Error"));
}

} // namespace kv
