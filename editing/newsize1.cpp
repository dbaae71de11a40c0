/*
 * Implements the Resize dialog: the constructor lays out controls on twip coordinates and pairs
 * each size box with its scroll bar in a Side, whose two echo flags stop a box and its bar from
 * re-handling each other's updates. Edits flow from barChanged or textChanged into the other side
 * through the aspect rule, which scales by the reference size read afresh on each use. InitTheForm
 * must run before showModal, because it sets the bar ranges, start values and flags. OK accepts
 * only when both boxes hold numbers within their bars' ranges, and GetResults then reports the
 * bars' values.
 */
#include "editing/newsize1.h"

#include "editing/newvalue1.h"
#include "frame/framechild.h"
#include "frame/mdiform1.h"
#include "platform/widgets/designform.h"
#include "platform/dialogs/dialogs.h"
#include "platform/view/imageview.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/system/units.h"
#include "core/msgbox.h"
#include "core/windowtheme.h"
#include "platform/widgets/enterkey.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The dialog's client area in twips.
constexpr int CLIENT_W = 4680;
constexpr int CLIENT_H = 2715;
// Page step of both bars, also used by the F5 and keypad +/- keys; SMALL_STEP is the arrow step.
constexpr int LARGE_STEP = 100;
constexpr int SMALL_STEP = 10;

// One source shared by every NewSize1; while it holds no function, referenceSize falls back to
// activeWindowReference.
NewSize1::ReferenceSource& referenceSource() {
    static NewSize1::ReferenceSource source;
    return source;
}

// Turns a scaled size into a bar value: infinities and NaN give MAX_SIDE, the cap at 1e12 keeps
// the rounded number within 64 bits, and anything negative becomes -1, below every bar's minimum
// of 1, so callers' range checks drop it. Example: 1e20 gives 32767.
int clampSide(double v) {
    if (!std::isfinite(v)) return NewSize1::MAX_SIDE;
    return static_cast<int>(std::clamp<std::int64_t>(roundHalfEven(std::min(v, 1e12)), -1, NewSize1::MAX_SIDE));
}

} // namespace

NewSize1::NewSize1(QWidget* parent) : QDialog(parent) {
    using design::captioned;
    using design::make;
    setObjectName(QStringLiteral("NewSize1"));
    setWindowTitle(QStringLiteral("New Size"));
    setModal(true);
    // A fixed border with only the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // Coordinates are in twips, like CLIENT_W and CLIENT_H; the dialog is then fixed to Frame1's
    // size.
    Frame1 = make<GradientPanel>(this, QStringLiteral("Frame1"), 0, 0, CLIENT_W, CLIENT_H);
    Frame2[0] = make<StyledFrame>(Frame1, QStringLiteral("Frame2(0)"), 300, 225, 4020, 645);
    Frame2[0]->setTitle(QStringLiteral(" Height "));
    TxtHeight1 = make<QLineEdit>(Frame2[0], QStringLiteral("TxtHeight1"), 225, 225, 915, 285);
    SCHeight1 = make<QScrollBar>(Frame2[0], QStringLiteral("SCHeight1"), 1400, 225, 2400, 240, Qt::Horizontal);
    Frame2[1] = make<StyledFrame>(Frame1, QStringLiteral("Frame2(1)"), 300, 945, 4020, 645);
    Frame2[1]->setTitle(QStringLiteral(" Width "));
    TxtWidth1 = make<QLineEdit>(Frame2[1], QStringLiteral("TxtWidth1"), 225, 225, 915, 285);
    SCWeight1 = make<QScrollBar>(Frame2[1], QStringLiteral("SCWeight1"), 1400, 225, 2400, 240, Qt::Horizontal);
    CHKASPECT = captioned<StyledCheckBox>(Frame1, QStringLiteral("CHKASPECT"), 225, 1665, 2445, 285,
                                          QStringLiteral("Maintain Aspect Ratio"),
                                          QStringLiteral("Maintain Ratio of Height to Width for any Size"));
    CHKRESAMPLE = captioned<StyledCheckBox>(Frame1, QStringLiteral("CHKRESAMPLE"), 2880, 1665, 1455, 285,
                                            QStringLiteral("Resample"),
                                            QStringLiteral("Redraw smoothing color differences"));
    OKBtn = captioned<TextButton>(Frame1, QStringLiteral("OKBtn"), 270, 2070, 1095, 405, QStringLiteral("OK"),
                                  QStringLiteral("Select the New Size Height and Width"));
    CancelBtn = captioned<TextButton>(Frame1, QStringLiteral("CancelBtn"), 1710, 2070, 1200, 405,
                                      QStringLiteral("Cancel"),
                                      QStringLiteral("Close the New Size Height and Width Selection Window"));
    HelpBtn = captioned<TextButton>(Frame1, QStringLiteral("HelpBtn"), 3285, 2070, 1095, 405,
                                    QStringLiteral("Help"),
                                    QStringLiteral("Help with the New Size Height and Width Selection Window"));
    // Enter is handled for the whole dialog below, never by a button of its own.
    for (TextButton* b : {OKBtn, CancelBtn, HelpBtn})
        b->setAutoDefault(false);
    setFixedSize(Frame1->size());
    setTabOrder(TxtHeight1, SCHeight1);
    setTabOrder(SCHeight1, TxtWidth1);
    setTabOrder(TxtWidth1, SCWeight1);

    // The Side pairs must be filled before any valueChanged or textChanged signal can reach
    // barChanged or textChanged, which read them.
    m_width = {TxtWidth1, SCWeight1};
    m_height = {TxtHeight1, SCHeight1};
    connect(SCWeight1, &QScrollBar::valueChanged, this, [this] { barChanged(true); });
    connect(SCHeight1, &QScrollBar::valueChanged, this, [this] { barChanged(false); });
    connect(TxtWidth1, &QLineEdit::textChanged, this, [this] { textChanged(true); });
    connect(TxtHeight1, &QLineEdit::textChanged, this, [this] { textChanged(false); });
    connect(CHKASPECT, &QCheckBox::clicked, this, &NewSize1::CHKASPECT_Click);
    connect(OKBtn, &QPushButton::clicked, this, &NewSize1::OKBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, &NewSize1::CancelBtn_Click);
    connect(HelpBtn, &QPushButton::clicked, this, &NewSize1::HelpBtn_Click);
    // The dialog sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    onEveryActivation(this, [this] { Form_Activate(); });
}

NewSize1::~NewSize1() = default;

void NewSize1::setReferenceSource(ReferenceSource source) {
    referenceSource() = std::move(source);
}

// Follows the frame, its active child and that child's Image1; a missing link returns a default
// QSize, whose sides are not positive, so heightBound and the aspect rules treat it as having no
// proportion.
QSize NewSize1::activeWindowReference(int formType) {
    MDIForm1* frame = MDIForm1::instance();
    FrameChild* child = frame ? frame->ActiveForm() : nullptr;
    const ImageView* image = child ? child->findChild<ImageView*>(QStringLiteral("Image1")) : nullptr;
    if (!image) return {};
    if (formType == FORM_REGION) return {image->RgnWidth(), image->RgnHeight()};
    return {image->BitmapWidth(), image->BitmapHeight()};
}

QSize NewSize1::referenceSize() const {
    const ReferenceSource& source = referenceSource();
    // Read on every call, so a change of the active window between calls changes the answer.
    return source ? source(m_formType) : activeWindowReference(m_formType);
}

int NewSize1::heightBound() const {
    const QSize ref = referenceSize();
    if (ref.width() <= 0) return MAX_SIDE;
    // Example: a reference of 800 x 600 gives 16384 x 600 / 800 = 12288; 100 x 400 gives 65536,
    // held to 32767; a height of 0 gives 0, raised to 1.
    return std::max(1, clampSide(double(MAX_WIDTH) * ref.height() / ref.width()));
}

bool NewSize1::readNumber(const QString& text, qint64& value) {
    // Accepts "12", "12." and " 12.5 ", but not ".5", "-3" or "1,5".
    static const QRegularExpression number(QStringLiteral("^\\s*([0-9]+(\\.[0-9]*)?)\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return false;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    // Beyond every bound anyway: kept from overflowing the whole number.
    if (!ok || !std::isfinite(v)) return false;
    // The cap at 1e15 keeps the rounding within qint64. Example: "12.5" gives 12 and "13.5" gives
    // 14.
    value = roundHalfEven(std::min(v, 1e15));
    return true;
}

// FormType is only read.
void NewSize1::InitTheForm(int& FormType) {
    m_result = false;
    m_formType = FormType;
    setWindowTitle(QStringLiteral("Resize"));
    Frame2[1]->setTitle(QStringLiteral(" Width "));
    Frame2[0]->setTitle(QStringLiteral(" Height "));
    // Echo flags raised while the bars are set up, so the rules stay out of the set-up.
    m_width.txtFlag = m_height.txtFlag = true;
    SCWeight1->setRange(1, MAX_WIDTH);
    SCHeight1->setRange(1, heightBound());
    for (QScrollBar* bar : {SCWeight1, SCHeight1}) {
        bar->setPageStep(LARGE_STEP);
        bar->setSingleStep(SMALL_STEP);
    }
    m_width.txtFlag = m_height.txtFlag = false;
    const QSize ref = referenceSize();
    // A reference beyond a bar's maximum starts on that maximum (the bar keeps its range).
    auto start = [](Side& side, int value) {
        const int before = side.bar->value();
        side.bar->setValue(value);
        // The box shows the bar's value through the scroll rule; a bar that did not move writes it here.
        if (side.bar->value() == before) {
            side.scFlag = true;
            side.box->setText(QString::number(side.bar->value()));
            side.scFlag = false;
        }
    };
    // The aspect box is unticked while the start values go in, so they stay as they are.
    CHKASPECT->setChecked(false);
    start(m_width, ref.width());
    start(m_height, ref.height());
    CHKRESAMPLE->setChecked(false);
    CHKASPECT->setChecked(true);
    // No flag may stay raised, since a raised flag would swallow the user's first edit of that
    // side.
    m_width.txtFlag = m_width.scFlag = m_height.txtFlag = m_height.scFlag = false;
    centreOnScreen(this);
}

void NewSize1::showModal() {
    dialogs::execModal(*this);
}

// nValue1 is the width bar and nValue2 the height bar; both lie within their ranges, from 1 up.
void NewSize1::GetResults(bool& fOK, int& nValue1, int& nValue2, bool& fResample) const {
    fOK = m_result;
    nValue1 = SCWeight1->value();
    nValue2 = SCHeight1->value();
    fResample = CHKRESAMPLE->isChecked();
}

double NewSize1::keptOther(bool width, int value) const {
    const QSize ref = referenceSize();
    const double from = width ? ref.width() : ref.height();
    const double to = width ? ref.height() : ref.width();
    if (from <= 0) return -1; // no proportion to keep
    // Example: a width of 400 against a reference of 800 x 600 gives 300.
    return value * to / from;
}

void NewSize1::barChanged(bool width) {
    Side& self = width ? m_width : m_height;
    Side& other = width ? m_height : m_width;
    if (self.txtFlag) {
        // The box set this bar.
        self.txtFlag = false;
        return;
    }
    self.scFlag = true;
    // Echoed under scFlag, so textChanged does not parse it back into the bar.
    self.box->setText(QString::number(self.bar->value()));
    self.scFlag = false;
    if (!CHKASPECT->isChecked()) return;
    const double kept = keptOther(width, self.bar->value());
    if (kept < 0) return;
    // The side being typed in keeps what is typed: the rule never turns back onto it.
    if (other.box->hasFocus()) return;
    const int h = clampSide(kept);
    // Skipping an equal value avoids a needless signal; a kept size past the other bar's limits
    // leaves that bar where it is.
    if (h != other.bar->value() && h >= other.bar->minimum() && h <= other.bar->maximum())
        other.bar->setValue(h);
}

void NewSize1::textChanged(bool width) {
    Side& self = width ? m_width : m_height;
    Side& other = width ? m_height : m_width;
    if (self.scFlag) {
        // The bar set this box.
        self.scFlag = false;
        return;
    }
    qint64 value = 0;
    // Text that is no number, such as a half-typed one, changes nothing.
    if (!readNumber(self.box->text(), value)) return;
    const bool within = value >= self.bar->minimum() && value <= self.bar->maximum();
    if (within && value != self.bar->value()) {
        // Under txtFlag, barChanged neither rewrites the box, which would turn a typed "12.5" into
        // "12", nor applies the rule; the rule runs below from the typed number instead.
        self.txtFlag = true;
        self.bar->setValue(static_cast<int>(value));
    }
    self.txtFlag = false;
    if (!CHKASPECT->isChecked()) return;
    const QSize ref = referenceSize();
    const double from = width ? ref.width() : ref.height();
    if (from <= 0) return;
    // Uses the typed number, not the bar's value, so a number past the bar's range still drives
    // the other box. Example: with a reference of 800 x 600, typing width 20000 writes "15000"
    // into the height box and leaves both bars alone.
    const double kept = double(value) * (width ? ref.height() : ref.width()) / from;
    const std::int64_t h = roundHalfEven(std::min(kept, 1e15));
    if (within && h != other.bar->value() && h >= other.bar->minimum() && h <= other.bar->maximum()) {
        // The other bar's barChanged echoes the value into its box; its rule back onto this side
        // stops because this box has the focus.
        other.bar->setValue(static_cast<int>(h));
        return;
    }
    // The other box follows the whole number typed, also where a bar cannot take it: it never shows the
    // size of a number typed before (OK then says which side is past its limit).
    if (other.box->text() == QString::number(h)) return;
    other.scFlag = true;
    other.box->setText(QString::number(h));
    other.scFlag = false;
}

void NewSize1::CHKASPECT_Click() {
    // Runs on both ticking and unticking: the height maximum is renewed, and the height is set
    // from the width when the reference has a width.
    SCHeight1->setMaximum(heightBound());
    const double kept = keptOther(true, SCWeight1->value());
    if (kept < 0) return;
    const int h = clampSide(kept);
    if (h >= SCHeight1->minimum() && h <= SCHeight1->maximum()) SCHeight1->setValue(h);
}

bool NewSize1::boxAccepted(const Side& side) const {
    qint64 value = 0;
    // The box text decides, not the bar, so a number past the bar's range fails even though the
    // bar holds a valid value.
    return readNumber(side.box->text(), value) && value >= side.bar->minimum() && value <= side.bar->maximum();
}

void NewSize1::OKBtn_Click() {
    // The box typed in is said first.
    const bool heightFirst = m_height.box->hasFocus();
    // Each box is checked in turn, and only the first failing one is reported.
    for (const Side* side : {heightFirst ? &m_height : &m_width, heightFirst ? &m_width : &m_height}) {
        if (boxAccepted(*side)) continue;
        // The dialog stays open on the box at fault, its limits said.
        MsgBox(limitText(side == &m_width, side->bar->maximum()), dialogs::Exclamation);
        side->box->setFocus();
        side->box->selectAll();
        return;
    }
    // m_result is set before the dialog closes, so it is readable once showModal returns.
    m_result = true;
    hide();
    QDialog::done(Accepted);
}

void NewSize1::CancelBtn_Click() {
    // m_result stays as it was; only OK sets it true.
    QDialog::done(Rejected);
}

void NewSize1::reject() {
    // Escape is Cancel.
    CancelBtn_Click();
}

QString NewSize1::limitText(bool width, int maximum) {
    // Example: limitText(true, 16384) gives "The Width must be a whole number of pixels from 1 to
    // 16384".
    return QStringLiteral("The %1 must be a whole number of pixels from 1 to %2")
        .arg(width ? QStringLiteral("Width") : QStringLiteral("Height"))
        .arg(maximum);
}

void NewSize1::closeEvent(QCloseEvent* event) {
    // The close box is Cancel.
    m_result = false;
    QDialog::done(Rejected);
    event->accept();
}

void NewSize1::HelpBtn_Click() {
    m_help.show(HELP_TOPIC);
}

void NewSize1::Form_Activate() {
    // Applied on every activation; the callback handed over puts the focus on the width box.
    applyWindowTheme(this, NewSize1ThemeRow([this] { TxtWidth1->setFocus(Qt::ActiveWindowFocusReason); }));
}

bool NewSize1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // dialogKey is given OK and Help as its actions; a key it takes goes no further.
        if (dialogKey(event, [this] { OKBtn_Click(); }, [this] { HelpBtn_Click(); })) return true;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            CancelBtn_Click();
            return true;
        }
        auto* bar = qobject_cast<QScrollBar*>(watched);
        if (bar && (bar == SCWeight1 || bar == SCHeight1)) {
            const bool keypad = key->modifiers() & Qt::KeypadModifier;
            int step = 0;
            // Only these keys are taken over for the two size bars; the bars' other keys pass on.
            if (key->key() == Qt::Key_F5 || (keypad && key->key() == Qt::Key_Plus)) step = bar->pageStep();
            if (keypad && key->key() == Qt::Key_Minus) step = -bar->pageStep();
            if (step != 0) {
                const int next = bar->value() + step;
                // A step past either end changes nothing.
                if (next >= bar->minimum() && next <= bar->maximum()) bar->setValue(next);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NewSize1::keyPressEvent(QKeyEvent* event) {
    // Keys reaching the dialog itself get OK through dialogKey but no help action.
    if (dialogKey(event, [this] { OKBtn_Click(); }, {})) return;
    if (event->key() == Qt::Key_Escape) {
        CancelBtn_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kv
