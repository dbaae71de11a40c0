// The processing dialogs: their start values and limits, refused texts, the preview following the
// values, the values read back after OK and the cancel as 20150.
#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_ops.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/widgets/sliderbox.h"
#include "testenv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using kv::ImagingDialogs;
using kv::ImagingProcessDialog;
using kv::SliderBox;

namespace {

class ProcessDialogsTest : public kvtest::ProgramFolderTest {
  protected:
    void SetUp() override {
        kvtest::ProgramFolderTest::SetUp();
        QImage img(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb(x * 255 / 400, y * 255 / 300, 90));
        picture.setImage(img);
        dlg.Bitmap = picture.Bitmap();
    }

    // Answers the next dialog with a handler that sees it as a processing dialog.
    void answer(std::function<int(ImagingProcessDialog&)> handler) {
        dialogs->answerModal([handler](QDialog& d) { return handler(dynamic_cast<ImagingProcessDialog&>(d)); });
    }

    static int cancelNumber(const std::function<void()>& f) {
        try {
            f();
        } catch (const kv::KvError& e) {
            return e.number();
        }
        return 0;
    }

    kv::ImagingBitmap picture;
    ImagingDialogs dlg;
};

} // namespace

// Each case sets a kind and a start value, checks that the dialog opens with that kind's title and
// limits, then moves the value and checks what is read back after OK.
TEST_F(ProcessDialogsTest, ChangeDialogStartsLimitsAndReadsBack) {
    struct Case {
        int kind;
        int start;
        int minimum;
        int maximum;
        int opensOn;
        const char* title;
    };
    // The start value is clamped into the kind's limits when the dialog opens. Hue starts at 500
    // and opens on 360, its maximum. Sharpen starts at -3000 and opens on -1000. Average and
    // Mosaic start at 0 and open on their minimum of 2.
    const Case cases[] = {
        {kv::CHG_BRIGHTNESS, 0, -1000, 1000, 0, "Brightness"},
        {kv::CHG_HUE, 500, -360, 360, 360, "Hue"},
        {kv::CHG_AVERAGE, 0, 2, 64, 2, "Average"},
        {kv::CHG_MOSAIC, 0, 2, 64, 2, "Mosaic"},
        {kv::CHG_POSTERIZE, 99, 2, 64, 64, "Posterize"},
        {kv::CHG_SHARPEN, -3000, -1000, 1000, -1000, "Sharpen"},
    };
    for (const Case& c : cases) {
        answer([&](ImagingProcessDialog& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromLatin1(c.title));
            SliderBox* v = d.value(QStringLiteral("Value"));
            EXPECT_EQ(v->minimum(), c.minimum) << c.title;
            EXPECT_EQ(v->maximum(), c.maximum) << c.title;
            EXPECT_EQ(v->value(), c.opensOn) << c.title;
            // minimum + 1 differs from every opening value in the table, so the read-back check
            // below can only pass if the new value was taken. For Hue it is -359 against an
            // opening 360; for Sharpen it is -999 against -1000.
            v->setValue(c.minimum + 1);
            d.OKBtn->click();
            return d.result();
        });
        // ChangeKind alone picks the title and the limits of the single "Value" slider box.
        dlg.ChangeKind = c.kind;
        dlg.ChangeValue = c.start;
        ASSERT_NO_THROW(dlg.ShowChangeDlg());
        EXPECT_EQ(dlg.ChangeValue, c.minimum + 1) << c.title;
    }
}

// Texts that are not whole numbers, or that lie outside the limits, leave the dialog unaccepted. A
// typed valid number followed by Enter is still accepted.
TEST_F(ProcessDialogsTest, RefusedTextKeepsTheDialogOpen) {
    answer([](ImagingProcessDialog& d) {
        SliderBox* v = d.value(QStringLiteral("Value"));
        // The texts are an empty box, letters, a fraction, and values above 1000 and below -1000.
        for (const char* text : {"", "abc", "12.5", "5000", "-1001"}) {
            v->box()->setText(QString::fromLatin1(text));
            d.OKBtn->click();
            // A result of 0 is QDialog::Rejected, so the OK click was turned down and the dialog
            // stays open for the next text.
            EXPECT_EQ(d.result(), 0) << text;
        }
        // Typed through the keyboard into the box, then Enter (the default button of a shown dialog).
        d.show();
        v->box()->clear();
        QTest::keyClicks(v->box(), QStringLiteral("250"));
        QTest::keyClick(v->box(), Qt::Key_Return);
        return d.result();
    });
    dlg.ChangeKind = kv::CHG_CONTRAST;
    ASSERT_NO_THROW(dlg.ShowChangeDlg());
    // The 250 typed key by key is what ShowChangeDlg stores, so keyboard entry takes the same path
    // as setValue.
    EXPECT_EQ(dlg.ChangeValue, 250);
}

// The dialog is answered with Rejected and no button click, which still makes ShowChangeDlg throw
// the cancel number.
TEST_F(ProcessDialogsTest, PreviewFollowsTheValue) {
    answer([](ImagingProcessDialog& d) {
        EXPECT_FALSE(d.beforeImage().isNull());
        EXPECT_LE(d.beforeImage().width(), ImagingProcessDialog::PREVIEW_WIDTH);
        EXPECT_LE(d.beforeImage().height(), ImagingProcessDialog::PREVIEW_HEIGHT);
        // At 0 the after view is the before view.
        EXPECT_EQ(d.afterImage(), d.beforeImage());
        d.value(QStringLiteral("Value"))->setValue(1000);
        // The fixture's pixel (5,5) is dark: red 5*255/400 = 3, green 5*255/300 = 4, blue 90.
        // Brightness 1000 turns it fully white, and the slider's minimum of -1000 turns it fully
        // black.
        EXPECT_EQ(d.afterImage().pixel(5, 5), qRgb(255, 255, 255));
        // Keys on the slider move the preview too.
        d.value(QStringLiteral("Value"))->slider()->setFocus();
        // Home moves the slider to its minimum, -1000, and the preview must update from that key
        // alone.
        QTest::keyClick(d.value(QStringLiteral("Value"))->slider(), Qt::Key_Home);
        EXPECT_EQ(d.afterImage().pixel(5, 5), qRgb(0, 0, 0));
        return int(QDialog::Rejected);
    });
    dlg.ChangeKind = kv::CHG_BRIGHTNESS;
    EXPECT_EQ(cancelNumber([&] { dlg.ShowChangeDlg(); }), kv::IMG_ERR_DIALOG_CANCEL);
}

// Runs of one colour along a row: the tiles a mosaic leaves across it.
int tilesAcross(const QImage& img, int y) {
    int tiles = 1;
    for (int x = 1; x < img.width(); ++x)
        tiles += img.pixel(x, y) != img.pixel(x - 1, y);
    return tiles;
}

// A tile size is the picture's pixels: the reduced copy in the after view is cut into as many tiles as the
// picture will be.
TEST_F(ProcessDialogsTest, AMosaicPreviewHasTheResultsTiles) {
    const kv::ImagingPage whole = picture.currentPage();
    // The picture is wider than the preview, so the preview works on a reduced copy. The tile size
    // has to be scaled down to match, or the preview would show fewer, larger tiles than the
    // result.
    ASSERT_GT(whole.image.width(), ImagingProcessDialog::PREVIEW_WIDTH) << "the preview is a reduced copy";
    const int tile = 20;
    const int expected = tilesAcross(kv::ops::mosaic(whole, tile).image, 5);
    // 400 pixels cut into tiles of 20 gives 20 tiles across.
    ASSERT_EQ(expected, 20);
    int shown = 0;
    answer([&](ImagingProcessDialog& d) {
        SliderBox* v = d.value(QStringLiteral("Value"));
        v->box()->clear();
        QTest::keyClicks(v->box(), QString::number(tile));
        // Tab moves focus out of the box, and the after view is read only after that step.
        QTest::keyClick(v->box(), Qt::Key_Tab);
        shown = tilesAcross(d.afterImage(), 5);
        return int(QDialog::Rejected);
    });
    dlg.ChangeKind = kv::CHG_MOSAIC;
    // The start of 8 differs from the typed 20, so a preview left at the start value would show 50
    // tiles and fail the check.
    dlg.ChangeValue = 8;
    EXPECT_EQ(cancelNumber([&] { dlg.ShowChangeDlg(); }), kv::IMG_ERR_DIALOG_CANCEL);
    // shown was captured by reference inside the handler, so it is compared only after the dialog
    // has closed.
    EXPECT_EQ(shown, expected);
}

TEST_F(ProcessDialogsTest, EveryDialogCancelsWith20150) {
    const std::pair<const char*, std::function<void()>> shows[] = {
        {"change", [&] { dlg.ShowChangeDlg(); }},   {"range", [&] { dlg.ShowRangeDlg(); }},
        {"gamma", [&] { dlg.ShowGammaDlg(); }},     {"resolution", [&] { dlg.ShowColorResDlg(); }},
        {"emboss", [&] { dlg.ShowEmbossDlg(); }},   {"noise", [&] { dlg.ShowNoiseDlg(); }},
        {"filter", [&] { dlg.ShowFilterDlg(); }},
    };
    for (const auto& [name, show] : shows) {
        // Each dialog is answered through its own Cancel button, and every Show call except the
        // halftone one must throw IMG_ERR_DIALOG_CANCEL.
        answer([](ImagingProcessDialog& d) {
            d.CancelBtn->click();
            return d.result();
        });
        EXPECT_EQ(cancelNumber(show), kv::IMG_ERR_DIALOG_CANCEL) << name;
    }
    // The halftone dialog returns it.
    answer([](ImagingProcessDialog&) { return int(QDialog::Rejected); });
    // ShowHalftoneDlg gives the number back as its return value instead of throwing it, and
    // returns 0 on accept.
    EXPECT_EQ(dlg.ShowHalftoneDlg(), kv::IMG_ERR_DIALOG_CANCEL);
}

TEST_F(ProcessDialogsTest, ValueDialogsReadBackTheirSettings) {
    answer([](ImagingProcessDialog& d) {
        // The range dialog opens at 0 and 255. The values set are read back into RangeLow and
        // RangeHigh.
        EXPECT_EQ(d.value(QStringLiteral("Low"))->value(), 0);
        EXPECT_EQ(d.value(QStringLiteral("High"))->value(), 255);
        d.value(QStringLiteral("Low"))->setValue(100);
        d.value(QStringLiteral("High"))->setValue(200);
        return int(QDialog::Accepted);
    });
    ASSERT_NO_THROW(dlg.ShowRangeDlg());
    EXPECT_EQ(dlg.RangeLow, 100);
    EXPECT_EQ(dlg.RangeHigh, 200);

    answer([](ImagingProcessDialog& d) {
        // 0 shows as 100.
        EXPECT_EQ(d.value(QStringLiteral("Red"))->value(), 100);
        EXPECT_EQ(d.value(QStringLiteral("Green"))->minimum(), 1);
        EXPECT_EQ(d.value(QStringLiteral("Blue"))->maximum(), 500);
        d.value(QStringLiteral("Red"))->setValue(150);
        return int(QDialog::Accepted);
    });
    ASSERT_NO_THROW(dlg.ShowGammaDlg());
    EXPECT_EQ(dlg.GammaRed, 150);
    // Green was never touched and reads back as 100, the value it was shown with, not the 0 it
    // started from.
    EXPECT_EQ(dlg.GammaGreen, 100);

    answer([](ImagingProcessDialog& d) {
        // The kind is changed before the angle, so the after view checked below reflects kind 1 at
        // 4500.
        d.choice(QStringLiteral("Kind"))->setCurrentIndex(1);
        EXPECT_EQ(d.value(QStringLiteral("Angle"))->minimum(), -9000);
        d.value(QStringLiteral("Angle"))->setValue(4500);
        // The after view is black and white.
        const QImage after = d.afterImage();
        // Every 7th pixel in both directions is sampled, and each sample must be pure black or
        // pure white.
        for (int y = 0; y < after.height(); y += 7)
            for (int x = 0; x < after.width(); x += 7) {
                const QRgb c = after.pixel(x, y);
                EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255));
            }
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(dlg.ShowHalftoneDlg(), 0);
    EXPECT_EQ(dlg.HalftoneKind, 1);
    EXPECT_EQ(dlg.HalftoneAngle, 4500);

    answer([](ImagingProcessDialog& d) {
        EXPECT_EQ(d.choice(QStringLiteral("Bits"))->count(), 5);
        d.choice(QStringLiteral("Bits"))->setCurrentIndex(1);
        d.choice(QStringLiteral("Palette"))->setCurrentIndex(1);
        d.choice(QStringLiteral("Dither"))->setCurrentIndex(2);
        return int(QDialog::Accepted);
    });
    ASSERT_NO_THROW(dlg.ShowColorResDlg());
    // The Bits list maps index 1 to 4 bits, so what is stored is not the index. Palette and Dither
    // store their indexes as they are.
    EXPECT_EQ(dlg.ResolutionBits, 4);
    EXPECT_EQ(dlg.ResolutionPalette, 1);
    EXPECT_EQ(dlg.ResolutionDither, 2);

    answer([](ImagingProcessDialog& d) {
        EXPECT_EQ(d.value(QStringLiteral("Direction"))->maximum(), 359);
        EXPECT_EQ(d.value(QStringLiteral("Depth"))->maximum(), 1000);
        d.value(QStringLiteral("Direction"))->setValue(90);
        d.value(QStringLiteral("Depth"))->setValue(500);
        return int(QDialog::Accepted);
    });
    ASSERT_NO_THROW(dlg.ShowEmbossDlg());
    EXPECT_EQ(dlg.EmbossDirection, 90);
    EXPECT_EQ(dlg.EmbossDepth, 500);

    answer([](ImagingProcessDialog& d) {
        // The Channel list has 4 entries, and NoiseChannel stores the chosen index.
        EXPECT_EQ(d.choice(QStringLiteral("Channel"))->count(), 4);
        d.value(QStringLiteral("Range"))->setValue(300);
        d.choice(QStringLiteral("Channel"))->setCurrentIndex(2);
        return int(QDialog::Accepted);
    });
    ASSERT_NO_THROW(dlg.ShowNoiseDlg());
    EXPECT_EQ(dlg.NoiseRange, 300);
    EXPECT_EQ(dlg.NoiseChannel, 2);
}

TEST_F(ProcessDialogsTest, FilterDialogOffersItsFamilyByName) {
    answer([](ImagingProcessDialog& d) {
        QComboBox* f = d.choice(QStringLiteral("Filter"));
        // The title and the two items come from FilterFamily, which is set before the dialog is
        // shown.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Sobel Filter"));
        EXPECT_EQ(f->count(), 2);
        EXPECT_EQ(f->itemText(0), QStringLiteral("Horizontal"));
        EXPECT_EQ(f->itemText(1), QStringLiteral("Vertical"));
        // This is the preview for item 0, Horizontal. Choosing Vertical must change it.
        const QImage before = d.afterImage();
        f->setCurrentIndex(1);
        EXPECT_NE(d.afterImage(), before);
        return int(QDialog::Accepted);
    });
    dlg.FilterFamily = kv::ops::FAM_SOBEL;
    ASSERT_NO_THROW(dlg.ShowFilterDlg());
    // FilterCode holds the filter's own code for the chosen item, not the item's index.
    EXPECT_EQ(dlg.FilterCode, kv::ops::FLT_SOBEL_VERT);
}

TEST_F(ProcessDialogsTest, SchemeGivesBoldAndColours) {
    dlg.FontBold = true;
    dlg.BackColor = 0x00FFFF; // yellow as 0x00BBGGRR
    answer([](ImagingProcessDialog& d) {
        EXPECT_TRUE(d.font().bold());
        // The lowest byte of BackColor is red, then green, so 0x00FFFF gives red 255, green 255,
        // blue 0.
        EXPECT_EQ(d.palette().color(QPalette::Window), QColor(255, 255, 0));
        return int(QDialog::Accepted);
    });
    ASSERT_NO_THROW(dlg.ShowEmbossDlg());
    // Without a bitmap there is no preview, and the dialog still works.
    dlg.Bitmap = 0;
    answer([](ImagingProcessDialog& d) {
        EXPECT_TRUE(d.beforeImage().isNull());
        return int(QDialog::Accepted);
    });
    ASSERT_NO_THROW(dlg.ShowNoiseDlg());
}
