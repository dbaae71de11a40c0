// Every dialog, every tab of the main window and the frame's status panel, at the size each opens with
// and in every look the Options offer (bold type on and off, both colour presets): no caption of a label,
// check box, option button or button is wider than its control, and no two visible controls lie over each
// other.
#include "mainwindowtest.h"
#include "shownwhole.h"

#include "batch/htmloptions.h"
#include "browse/findfle1.h"
#include "browse/propert1.h"
#include "browse/rename1.h"
#include "browse/scandialogs.h"
#include "browse/select1.h"
#include "browse/setfavnew1.h"
#include "editing/addshape1.h"
#include "editing/addtext1.h"
#include "editing/listform1.h"
#include "editing/newsize1.h"
#include "editing/newvalue1.h"
#include "editing/newwin1.h"
#include "editing/newwin2.h"
#include "editing/pictrize1.h"
#include "frame/geturl1.h"
#include "frame/mdiform1.h"
#include "frame/windowlist.h"
#include "mail/emailpanel.h"
#include "mail/mailaddr1.h"
#include "mail/maildialogs.h"
#include "media/effectdialogs.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/widgets/captionfit.h"
#include "platform/widgets/styledwidgets.h"
#include "platform/widgets/tabstrip.h"
#include "shell/about1.h"
#include "shell/computername1.h"
#include "shell/tipwindows.h"
#include "core/optionsrules.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace kv;

namespace kvtest {
namespace {

// Parts of a compound control (a list's scroll bars, a combo box's field, a tool bar's buttons) are the
// control's own business.
bool insideCompound(const QWidget* w, const QWidget* root) {
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QToolBar*>(p) ||
            qobject_cast<const QMenuBar*>(p) || qobject_cast<const QTabBar*>(p))
            return true;
    return false;
}

// How many pixels of a control's caption do not show, 0 when it shows whole: a label on one line, a check
// box, an option button, a button, painted as the window paints it.
int overflow(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().trimmed().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText ||
            Qt::mightBeRichText(label->text()))
            return 0;
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QPushButton*>(w)) {
        if (static_cast<QAbstractButton*>(w)->text().isEmpty()) return 0;
    } else {
        return 0;
    }
    return PaintedText(*w).cutOff();
}

std::string nameOf(const QWidget* w) {
    const QString kind = QString::fromLatin1(w->metaObject()->className());
    return (w->objectName().isEmpty() ? kind : w->objectName() + QStringLiteral(" (") + kind + QLatin1Char(')'))
        .toStdString();
}

// Every fault in a window as shown: captions that do not fit and sibling controls that overlap.
QStringList faults(QWidget* root) {
    QStringList out;
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (!w->isVisibleTo(root) || w->isWindow() || insideCompound(w, root)) continue;
        if (const int over = overflow(w))
            out << QStringLiteral("%1 is %2 px too narrow for its caption")
                       .arg(QString::fromStdString(nameOf(w)))
                       .arg(over);
    }
    QList<QWidget*> parents{root};
    for (QWidget* w : all)
        if (w->isVisibleTo(root) && !w->isWindow() && !insideCompound(w, root)) parents << w;
    for (QWidget* p : parents) {
        if (qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QComboBox*>(p) ||
            qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QToolBar*>(p) || qobject_cast<QMenuBar*>(p) ||
            qobject_cast<QTabBar*>(p))
            continue;
        QList<QWidget*> kids;
        for (QObject* o : p->children()) {
            auto* k = qobject_cast<QWidget*>(o);
            // A resizable dialog's grip is part of its frame, not a control.
            if (!k || k->isWindow() || !k->isVisibleTo(root) || qobject_cast<QSplitterHandle*>(k) ||
                qobject_cast<QSizeGrip*>(k))
                continue;
            if (k->width() <= 0 || k->height() <= 0) continue;
            kids << k;
        }
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j) {
                const QRect both = kids[i]->geometry().intersected(kids[j]->geometry());
                if (both.isEmpty()) continue;
                out << QStringLiteral("%1 and %2 overlap by %3 x %4 px")
                           .arg(QString::fromStdString(nameOf(kids[i])), QString::fromStdString(nameOf(kids[j])))
                           .arg(both.width())
                           .arg(both.height());
            }
    }
    return out;
}

// A look the Options tab offers: bold type on or off, and one of the two colour presets.
struct Look {
    const char* name;
    bool bold;
    int preset; // 0 "Window's Colors", 1 "Default Colors"
};

const Look LOOKS[] = {
    {"PlainWindowsColors", false, 0},
    {"BoldWindowsColors", true, 0},
    {"PlainDefaultColors", false, 1},
    {"BoldDefaultColors", true, 1},
};

class DesignFitTest : public MainWindowTest, public ::testing::WithParamInterface<Look> {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        options.BOLDFONT_FLG = GetParam().bold;
        const auto preset = kv::options::presetColors(GetParam().preset);
        for (int i = 0; i < static_cast<int>(preset.size()); ++i)
            colors.*kv::options::colorOfBox(i) = preset[static_cast<size_t>(i)];
    }

    void expectFits(QWidget* root, const std::string& what) {
        root->show();
        QApplication::processEvents();
        const QStringList found = faults(root);
        EXPECT_TRUE(found.isEmpty()) << what << ":\n  " << found.join(QStringLiteral("\n  ")).toStdString();
        root->hide();
    }
};

// A drawing dialog's window: fields held in a map, commands that do nothing.
DrawingWindow drawingWindow() {
    auto fields = std::make_shared<QVariantMap>();
    DrawingWindow w;
    w.field = [fields](const char* name) { return fields->value(QLatin1String(name)); };
    w.setField = [fields](const char* name, const QVariant& v) {
        fields->insert(QLatin1String(name), v);
        return true;
    };
    w.call = [](const char*) { return true; };
    w.setPicturePointer = [](int) {};
    return w;
}

// The measure sees what the painting cuts off (a caption clipped, or wrapped onto more lines than its
// control holds) in every kind the windows check, and nothing once the control is wide enough.
TEST(DesignFitMeasure, ACaptionTooWideForItsControlIsSeen) {
    QWidget panel;
    panel.resize(600, 100);
    const QString caption = QStringLiteral("Maintain Ratio of Height to Width");
    std::vector<QWidget*> controls{new StyledLabel(caption, &panel), new QLabel(caption, &panel),
                                   new StyledCheckBox(caption, &panel), new QCheckBox(caption, &panel),
                                   new StyledOptionButton(caption, &panel), new TextButton(caption, &panel),
                                   new QPushButton(caption, &panel)};
    panel.show();
    for (QWidget* w : controls) {
        SCOPED_TRACE(nameOf(w));
        const int needed = QFontMetrics(w->font()).horizontalAdvance(caption);
        w->setGeometry(0, 0, needed / 2, 25);
        EXPECT_GT(overflow(w), 0);
        w->setGeometry(0, 0, needed + 60, 25);
        EXPECT_EQ(overflow(w), 0);
    }
}

// Controls designed too narrow for their captions: each takes the free room beside it, or narrower type
// where a neighbour leaves none, until the painting shows its caption whole.
TEST(DesignFitMeasure, FittedCaptionsShowWhole) {
    QWidget panel;
    panel.resize(700, 300);
    const QString caption = QStringLiteral("Maintain Ratio of Height to Width");
    std::vector<QWidget*> controls{new StyledLabel(caption, &panel), new StyledCheckBox(caption, &panel),
                                   new StyledOptionButton(caption, &panel), new TextButton(caption, &panel)};
    auto* boxed = new TextButton(QStringLiteral("Cancel All"), &panel);
    controls.push_back(boxed);
    int top = 0;
    for (QWidget* w : controls) {
        QFont bold = w->font();
        bold.setBold(true);
        w->setFont(bold);
        const int needed = QFontMetrics(bold).horizontalAdvance(w == boxed ? boxed->text() : caption);
        // The boxed-in one a little short: narrower type can make that up.
        w->setGeometry(w == boxed ? 100 : 0, top, needed - (w == boxed ? 4 : 12), 25);
        top += 30;
    }
    // Neighbours on both sides of the last button leave it no room.
    auto* left = new QLabel(&panel);
    left->setGeometry(0, boxed->y(), 100, 25);
    auto* right = new QLabel(&panel);
    right->setGeometry(boxed->geometry().right() + 1, boxed->y(), 100, 25);
    panel.show();
    for (QWidget* w : controls)
        ASSERT_GT(overflow(w), 0) << nameOf(w);
    design::fitCaptions(&panel);
    for (QWidget* w : controls)
        EXPECT_EQ(overflow(w), 0) << nameOf(w) << " " << w->width();
    EXPECT_LT(boxed->font().stretch(), 100) << "the boxed-in button narrows its type";
    EXPECT_EQ(boxed->x(), 100);
}

TEST_P(DesignFitTest, EveryDialogAtItsDesignSize) {
    start();
    window->show();
    struct Dialog {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const Dialog dialogs[] = {
        {"About", [] { return std::make_unique<About1>(); }},
        {"Computer name", [] { return std::make_unique<ComputerName1>(QStringLiteral("HOST")); }},
        {"Quick tips", [] { return std::make_unique<QuikTip1>(); }},
        {"Start tips", [] { return std::make_unique<StartTip1>(); }},
        {"Selection", [this] { return std::make_unique<Select1>(window.get()); }},
        {"Scanner source", [] { return std::make_unique<SelectSource1>(QList<scanner::Device>{}, QString()); }},
        {"Scan progress", [] { return std::make_unique<ScanProgress1>(); }},
        {"Rename", [] { return std::make_unique<Rename1>(); }},
        {"Find", [] { return std::make_unique<FindFle1>(); }},
        {"Properties", [] { return std::make_unique<ProPert1>(); }},
        {"New favourite", [] { return std::make_unique<SetFavNew1>(); }},
        {"Background", [] { return std::make_unique<NewWin2>(); }},
        {"List",
         [] {
             auto d = std::make_unique<ListForm1>();
             d->InitTheForm(QStringLiteral("Underlay Effect"), QStringLiteral("Tile;Stretch"));
             return d;
         }},
        {"Value",
         [] {
             auto d = std::make_unique<NewValue1>();
             d->InitTheForm(QStringLiteral("Zoom In/Out"), QStringLiteral("Whole Percent:"), 800, 1, 100, 100, 10,
                            false);
             return d;
         }},
        {"Picturize", [] { return std::make_unique<Pictrize1>(); }},
        {"New size", [] { return std::make_unique<NewSize1>(); }},
        {"Paint effect", [] { return std::make_unique<PaintEffectDialog>(nullptr, QImage(), false); }},
        {"Transition", [] { return std::make_unique<TransitionDialog>(nullptr, QImage()); }},
        {"Mail logon", [] { return std::make_unique<MailLogon1>(); }},
        {"Mail send", [] { return std::make_unique<MailSend1>(); }},
        {"HTML options", [this] { return std::make_unique<HTMLFeat1>(*window->distribute); }},
        {"Imaging open", [] { return std::make_unique<ImagingOpenDialog>(); }},
        {"Imaging save", [] { return std::make_unique<ImagingSaveDialog>(); }},
        {"Rotate", [] { return std::make_unique<ImagingAngleDialog>(ImagingAngleDialog::Rotate); }},
        {"Shear", [] { return std::make_unique<ImagingAngleDialog>(ImagingAngleDialog::Shear); }},
        {"Change value",
         [] {
             auto d = std::make_unique<ImagingProcessDialog>();
             d->addValue(QStringLiteral("value"), QStringLiteral("Brightness:"), -1000, 1000, 0, 100, 10);
             d->addChoice(QStringLiteral("channel"), QStringLiteral("Color Channel:"),
                          {QStringLiteral("Master"), QStringLiteral("Red")}, 0);
             return d;
         }},
        {"Add text", [] { return std::make_unique<AddText1>(drawingWindow()); }},
        {"Add shape", [] { return std::make_unique<AddShape1>(drawingWindow()); }},
        {"Mail wait", [] { return std::make_unique<MailWait1>(QStringLiteral("Sending E-Mail")); }},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<QDialog> dialog = d.make();
        // The imaging control's dialogs take bold type on the whole dialog, as the control gives it.
        if (qobject_cast<ImagingOpenDialog*>(dialog.get()) || qobject_cast<ImagingSaveDialog*>(dialog.get()) ||
            qobject_cast<ImagingAngleDialog*>(dialog.get()) || qobject_cast<ImagingProcessDialog*>(dialog.get())) {
            QFont f = dialog->font();
            f.setBold(G().BOLDFONT_FLG);
            dialog->setFont(f);
        }
        expectFits(dialog.get(), d.name);
    }
    // The properties of a picture with the longest format name and counts.
    {
        auto d = std::make_unique<ProPert1>();
        const char* const values[9] = {"32", "16,777,216", "Tagged Image File LZW Compressed Format",
                                       "88888", "88888", "8,888,888,888", "8,888,888,888", "88888", "88888"};
        for (int row = 0; row < 9; ++row) {
            d->Label2[static_cast<size_t>(row)]->setText(QLatin1String(values[row]));
            d->Label2[static_cast<size_t>(row)]->show();
        }
        expectFits(d.get(), "Properties with the widest values");
    }
    // The two the program keeps loaded.
    expectFits(&GetURL1::load(), "Internet file");
    expectFits(&MailAddr1::load(), "Address book");
    MailAddr1::instance()->ListChanged = false;
    MailAddr1::instance()->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NewWin1::showDialog();
    ASSERT_NE(NewWin1::instance(), nullptr);
    expectFits(NewWin1::instance(), "New picture");
    NewWin1::unloadDialog();
}

TEST_P(DesignFitTest, EveryTabOfTheMainWindowAtItsFirstSize) {
    start();
    window->show();
    QApplication::processEvents();
    for (int i = 0; i < window->TabStrip1->count(); ++i) {
        SCOPED_TRACE(i);
        window->TabStrip1->selectTab(i);
        QApplication::processEvents();
        const QStringList found = faults(window.get());
        EXPECT_TRUE(found.isEmpty()) << "tab " << i << ":\n  " << found.join(QStringLiteral("\n  ")).toStdString();
    }
    // A received message with attachments: the short caption before the zip box leaves the notice on
    // its left in sight.
    window->TabStrip1->selectTab(QStringLiteral("EMail"));
    window->email->Label1[8]->show();
    window->email->setZipLabel(QStringLiteral("Path:"));
    QApplication::processEvents();
    const QStringList found = faults(window.get());
    EXPECT_TRUE(found.isEmpty()) << "attachments shown:\n  " << found.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_GT(window->email->Label1[7]->x(), window->email->Label1[8]->geometry().right());
    window->email->setZipLabel(QStringLiteral("Attachment Path:"));
    EXPECT_EQ(window->email->Label1[7]->geometry().right(), window->email->Text3_4->x() - 4);
}

// The frame's status panel with the widest values a picture can give, at the frame's design width.
TEST_P(DesignFitTest, TheStatusPanelHoldsTheWidestValues) {
    start();
    MDIForm1& frame = MDIForm1::get();
    frame.show();
    QApplication::processEvents();
    const std::array<QString, 4> widest = widestStatusTexts();
    frame.setStatusText(0, QStringLiteral("/home/someone/Pictures/holiday/a.jpg"));
    for (int i = 1; i < 4; ++i)
        frame.setStatusText(i, widest[static_cast<size_t>(i)]);
    QApplication::processEvents();
    auto* panel = frame.findChild<QWidget*>(QStringLiteral("Frame1"));
    ASSERT_NE(panel, nullptr);
    const QStringList found = faults(panel);
    EXPECT_TRUE(found.isEmpty()) << "status panel:\n  " << found.join(QStringLiteral("\n  ")).toStdString();
    for (int i = 1; i < 4; ++i) {
        auto* label = panel->findChild<QLabel*>(QStringLiteral("Label1(%1)").arg(i));
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->geometry().right(), panel->width()) << "label " << i << " inside the frame";
    }
    delete MDIForm1::instance();
}

INSTANTIATE_TEST_SUITE_P(EveryLook, DesignFitTest, ::testing::ValuesIn(LOOKS),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kvtest
