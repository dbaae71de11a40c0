#include "browse/scandialogs.h"

#include "platform/widgets/styledwidgets.h"
#include "core/windowtheme.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv {

namespace {

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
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
    connect(List1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    installWindowTheme(this, dialogRow({"List1"}, {"OKBtn", "CancelBtn"}));
}

QString SelectSource1::chosen() const {
    const int row = List1->currentRow();
    return row >= 0 && row < m_devices.size() ? m_devices[row].name : QString();
}

// ------------------------------------------------------------------------------------------ scan dialog

ScanDlg1::ScanDlg1(scanner::ScanSource& source, const QList<scanner::Device>& devices, const QString& current,
                   QWidget* parent)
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
    CMBDEVICE->setCurrentIndex(row);
    deviceChanged();
    connect(CMBDEVICE, &QComboBox::currentIndexChanged, this, &ScanDlg1::deviceChanged);
    connect(ScanBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(440, sizeHint().height());
    installWindowTheme(this, dialogRow({"CMBDEVICE", "CMBSOURCE", "CMBMODE"}, {"ScanBtn", "CancelBtn"}));
}

void ScanDlg1::deviceChanged() {
    CMBSOURCE->clear();
    CMBMODE->clear();
    const QString name = device();
    if (name.isEmpty() || m_source.open(name) != scanner::SCAN_OK) return;
    CMBSOURCE->addItems(m_source.choices(QStringLiteral("source")));
    CMBMODE->addItems(m_source.choices(QStringLiteral("mode")));
    m_source.close();
    // Colour when the scanner has it.
    selectText(CMBMODE, QStringLiteral("Color"));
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
    installWindowTheme(this, dialogRow({}, {"CancelBtn"}));
}

void ScanProgress1::setPages(int pages) {
    Label1->setText(QStringLiteral("Scanning - %1 Page(s) received").arg(pages));
}

} // namespace kv
