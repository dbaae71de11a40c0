#include "shell/optionspanel.h"

#include "platform/designform.h"

#include <QComboBox>
#include <QLineEdit>

namespace kv {

using design::captioned;
using design::make;

OptionsPanel::OptionsPanel(QWidget* parent) : GradientPanel(parent) {
    setObjectName(QStringLiteral("Frame1(5)"));
    setFont(design::designFont());
    const char* titles[] = {" Set Program Colors ", " Set Program General Window Options ",
                            " Set Program Search and ThumbNail Options ", " Set Program E-Mail Options "};
    for (int i = 0; i < 4; ++i) {
        SSFrame7[static_cast<size_t>(i)] =
            make<StyledFrame>(this, QStringLiteral("SSFrame7(%1)").arg(i), 450, 250, 7710, 5005);
        SSFrame7[static_cast<size_t>(i)]->setTitle(QLatin1String(titles[i]));
        if (i > 0) SSFrame7[static_cast<size_t>(i)]->hide();
    }
    auto label = [this](int page, int i, int l, int t, int w, const char* text) {
        Label5[static_cast<size_t>(i)] = make<StyledLabel>(SSFrame7[static_cast<size_t>(page)],
                                                           QStringLiteral("Label5(%1)").arg(i), l, t, w, 285);
        Label5[static_cast<size_t>(i)]->setText(QLatin1String(text));
        Label5[static_cast<size_t>(i)]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    auto box = [this](int page, int i, int l, int t, int w) {
        Text6[static_cast<size_t>(i)] = make<QLineEdit>(SSFrame7[static_cast<size_t>(page)],
                                                        QStringLiteral("Text6(%1)").arg(i), l, t, w, 315);
    };

    // Page 0: a row of colour boxes per part of the program.
    const char* rows[] = {"Select Color for Main Window:",
                          "Select Color for Toolbar:",
                          "Select Color for Tabs:",
                          "Select Color for List Boxes:",
                          "Select Color for Entry Fields:",
                          "Select Color for Display Fields:",
                          "Select Color for Selection Windows:",
                          "Select Color for ThumbNails:",
                          "Color for Thumbnail Window/Selection: ",
                          "Select Color for Help Quick Tips:",
                          "Select Color for Picture Windows:",
                          "Select Color for Selection Buttons:"};
    const int gradientBox[12] = {24, -1, -1, -1, -1, -1, 25, -1, -1, 26, -1, 27};
    auto colorBox = [this](int i, int l, int t) {
        Text5[static_cast<size_t>(i)] =
            make<QLineEdit>(SSFrame7[0], QStringLiteral("Text5(%1)").arg(i), l, t, 600, 285);
        Text5[static_cast<size_t>(i)]->setReadOnly(true);
    };
    label(0, 12, 3300, 300, 1200, "Background");
    label(0, 13, 4500, 300, 800, "Text");
    label(0, 33, 5350, 300, 1100, "Gradient End");
    for (int i : {12, 13, 33})
        Label5[static_cast<size_t>(i)]->setAlignment(Qt::AlignCenter);
    for (int r = 0; r < 12; ++r) {
        const int top = 600 + r * 360;
        label(0, r, 150, top, 3400, rows[r]);
        colorBox(r, 3600, top);
        colorBox(12 + r, 4600, top);
        if (gradientBox[r] >= 0) colorBox(gradientBox[r], 5600, top);
    }
    const char* presets[] = {"Window's Colors", "Default Colors"};
    for (int i = 0; i < 2; ++i) {
        auto* b = make<TextButton>(SSFrame7[0], QStringLiteral("OptWinColorBtn(%1)").arg(i), 6150,
                                   1200 + i * 600, 1500, 405);
        b->setText(QLatin1String(presets[i]));
        b->setToolTip(QStringLiteral("Set Colors to Window Color Selections"));
        OptWinColorBtn[static_cast<size_t>(i)] = b;
    }

    // Page 1: general options.
    const char* options[] = {"Use Bold Type on all Windows",
                             "Save Window Resize on Exit",
                             "Display Lines on Main Window System File/Folder Explorer",
                             "Include Picture Window in Screen Capture",
                             "Display Text Source for Documents and HTML Text",
                             "View Last Folder used on Startup instead of First Folder in Folder List"};
    for (int i = 0; i < 6; ++i) {
        auto* c = make<StyledCheckBox>(SSFrame7[1], QStringLiteral("CHKOPTION(%1)").arg(i), 300,
                                       450 + i * 390, 7200, 300);
        c->setText(QLatin1String(options[i]));
        CHKOPTION[static_cast<size_t>(i)] = c;
    }
    CHKSHUTOFFUNDO =
        make<StyledCheckBox>(SSFrame7[1], QStringLiteral("CHKSHUTOFFUNDO"), 300, 2790, 7200, 300);
    CHKSHUTOFFUNDO->setText(QStringLiteral("Shut Off Picture Edit Undo Capability"));
    auto combo = [this](int page, const char* name, int l, int t, int w, const QStringList& entries) {
        auto* c = make<QComboBox>(SSFrame7[static_cast<size_t>(page)], QLatin1String(name), l, t, w, 315);
        c->addItems(entries);
        return c;
    };
    label(1, 14, 300, 3450, 2200, "Menu Style");
    CMBMENU = combo(
        1, "CMBMENU", 300, 3750, 2200,
        {QStringLiteral("Windows 95/98"), QStringLiteral("Windows 2000"), QStringLiteral("Windows XP")});
    label(1, 15, 2700, 3450, 2200, "Menu Type Style");
    CMBMENUTYPE =
        combo(1, "CMBMENUTYPE", 2700, 3750, 2200,
              {QStringLiteral("None"), QStringLiteral("Light Raised"), QStringLiteral("Heavy Raised"),
               QStringLiteral("Light Inset"), QStringLiteral("Heavy Inset")});
    label(1, 16, 5100, 3450, 2200, "Text Type Style");
    CMBFONTTYPE =
        combo(1, "CMBFONTTYPE", 5100, 3750, 2200,
              {QStringLiteral("None"), QStringLiteral("Raised Light"), QStringLiteral("Raised Heavy"),
               QStringLiteral("Lowered Light"), QStringLiteral("Lowered Heavy")});

    // Page 2: search and thumbnails.
    label(2, 17, 300, 480, 3900, "Initial Number of Folders/Files to Search:");
    box(2, 0, 4300, 465, 1100);
    label(2, 19, 5550, 480, 1800, "(2500 - 10000)");
    label(2, 18, 300, 930, 3900, "Increment Number of Folders/Files to Search:");
    box(2, 1, 4300, 915, 1100);
    label(2, 20, 5550, 930, 1800, "(500 - 2500)");
    label(2, 21, 300, 1500, 4200, "ThumbNail Settings (Centimeters):");
    label(2, 22, 300, 1900, 2400, "Height of ThumbNail:");
    box(2, 2, 2800, 1885, 900);
    label(2, 25, 3900, 1900, 2800, "1 cm = about  [___]");
    label(2, 23, 300, 2300, 2400, "Width of ThumbNail:");
    box(2, 3, 2800, 2285, 900);
    label(2, 24, 300, 2750, 2400, "ThumbNail Resolution:");
    CMBTHUMBRES = combo(2, "CMBTHUMBRES", 2800, 2735, 1500,
                        {QStringLiteral("32 Bits"), QStringLiteral("24 Bits"), QStringLiteral("16 Bits"),
                         QStringLiteral("8 Bits"), QStringLiteral("7 Bits"), QStringLiteral("6 Bits"),
                         QStringLiteral("5 Bits"), QStringLiteral("4 Bits"), QStringLiteral("3 Bits"),
                         QStringLiteral("2 Bits"), QStringLiteral("1 Bit")});
    label(2, 29, 300, 3400, 2400, "JPeg Quality on Save ");
    label(2, 28, 2800, 3400, 900, "");
    label(2, 26, 300, 4100, 3000, "Highest Quality and Size 0");
    label(2, 27, 4300, 4100, 3000, "Lowest Quality and Size 99");

    // Page 3: e-mail.
    label(3, 30, 300, 480, 3000, "Enter Default Address Book:");
    box(3, 4, 3400, 465, 3600);
    label(3, 31, 300, 930, 3000, "Enter your from E-Mail Address:");
    box(3, 5, 3400, 915, 3600);
    label(3, 32, 300, 1500, 6000, "Preset Send Mail to These E-Mail Addresses");
    for (int i = 0; i < 10; ++i)
        box(3, 6 + i, i < 5 ? 300 : 3900, 1900 + (i % 5) * 420, 3400);

    OptnApplyBtn = captioned<TextButton>(this, QStringLiteral("OptnApplyBtn"), 450, 5355, 1500, 405,
                                         QStringLiteral("Apply"), QStringLiteral("Run Procedure"));
    OptnHelpBtn =
        captioned<TextButton>(this, QStringLiteral("OptnHelpBtn"), 6610, 5355, 1500, 405,
                              QStringLiteral("Help"), QStringLiteral("Help with Options Tab Frame"));
}

// The option pages are filled by the Options tab's own work; until then the boxes stay as built.
void OptionsPanel::LoadColorBoxes() {}
void OptionsPanel::LoadOptionControls() {}

} // namespace kv
