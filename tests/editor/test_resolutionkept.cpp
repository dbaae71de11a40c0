// What a picture's file said of its resolution is what the files written of it say, on every road that
// writes a new file: Save As, Convert File Type, an edit then Save As, the layer's writers. A file that
// stated none gives files that state none (where the format can say so); a stated resolution stays as it was.
#include "editingtest.h"
#include "resolutionfiles.h"

#include "frame/frametoolbar.h"
#include "platform/dialogs/imagingdialogs.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/imaging/imaging_resolution.h"
#include "platform/widgets/toolbars.h"

#include <QClipboard>
#include <QDir>

using namespace kv;

namespace kvtest {
namespace {

const QStringList kKinds = {"tif", "png", "jpg", "bmp"};

std::string said(const std::optional<std::pair<int, int>>& r) {
    return r ? std::to_string(r->first) + "x" + std::to_string(r->second) : std::string("none");
}

class ResolutionKeptTest : public EditingTest {
  protected:
    // Answers Convert File Type's two dialogs: the first page of `source`, written to `target` as `format`.
    void answerConvert(const QString& source, const QString& target, int format) {
        dialogs->answerModal([source](QDialog& d) {
            auto& open = dynamic_cast<ImagingOpenDialog&>(d);
            open.setFileName(source);
            open.setPage(1);
            return int(QDialog::Accepted);
        });
        dialogs->answerModal([target, format](QDialog& d) {
            auto& save = dynamic_cast<ImagingSaveDialog&>(d);
            save.setFormat(format);
            save.setFileName(target);
            return int(QDialog::Accepted);
        });
    }
    // The file of each kind stating none (dpi 0) or 300 dpi, made once per test.
    QString source(const QString& ext, int dpi, bool palette = false) {
        const QString file =
            path(QStringLiteral("src-%1-%2%3.%4").arg(dpi).arg(ext, palette ? "-pal" : "", ext));
        if (!QFileInfo::exists(file)) {
            EXPECT_TRUE(writeResolutionFile(file, ext, dpi, palette)) << file.toStdString();
        }
        return file;
    }
    static int formatOf(const QString& ext) {
        return ext == "tif" ? 3 : ext == "png" ? 75 : ext == "jpg" ? 10 : 6;
    }
    static std::optional<std::pair<int, int>> want(int dpi) {
        if (dpi == 0) return std::nullopt;
        return std::pair{dpi, dpi};
    }
};

} // namespace

// Save As from a file of each kind, stating none or 300 dpi (and 72 dpi for a TIFF), to each kind: the file
// written says what the file opened said; the file opened is left as it was.
TEST_F(ResolutionKeptTest, SaveAsWritesTheResolutionTheFileOpenedStated) {
    QDir().mkpath(path("out"));
    int n = 0;
    for (const QString& from : kKinds)
        for (const int dpi : {0, 300, 72}) {
            if (dpi == 72 && from != "tif") continue;
            const QString src = source(from, dpi);
            ASSERT_EQ(said(statedResolution(src)), said(want(dpi))) << src.toStdString();
            const QByteArray before = readFile(src);
            for (const QString& to : kKinds) {
                SCOPED_TRACE(QStringLiteral("%1 at %2 dpi to %3").arg(from).arg(dpi).arg(to).toStdString());
                ChildFm1* w = openPicture(src);
                ASSERT_NE(w, nullptr);
                frame().focusChild(w);
                const QString target = path(QStringLiteral("out/saved%1.%2").arg(n++).arg(to));
                dialogs->answerFile(target);
                tools().click(QStringLiteral("ID_mnuSave"));
                EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("; ").toStdString();
                QString how;
                EXPECT_EQ(said(statedResolution(target, &how)), said(want(dpi)));
                EXPECT_EQ(how, to == "tif" ? "tiff" : to == "jpg" ? "jpeg" : to);
                w->close();
                dialogs->clear();
            }
            EXPECT_EQ(readFile(src), before) << "the file opened is untouched";
        }
}

// The writers of Qt's own (8-bit pictures over a colour table: PNG, TIFF, BMP) say none as well, and put no
// mark of the program into the file.
TEST_F(ResolutionKeptTest, APalettePictureIsWrittenByQtsWritersWithTheResolutionItHad) {
    QDir().mkpath(path("out"));
    int n = 0;
    for (const QString& from : {QStringLiteral("png"), QStringLiteral("bmp")})
        for (const int dpi : {0, 300})
            for (const QString& to : {QStringLiteral("png"), QStringLiteral("tif"), QStringLiteral("bmp")}) {
                SCOPED_TRACE(QStringLiteral("%1 at %2 dpi to %3").arg(from).arg(dpi).arg(to).toStdString());
                ChildFm1* w = openPicture(source(from, dpi, true));
                ASSERT_NE(w, nullptr);
                ASSERT_EQ(w->Image1->bitmap().BitmapBits(), 8);
                frame().focusChild(w);
                const QString target = path(QStringLiteral("out/pal%1.%2").arg(n++).arg(to));
                dialogs->answerFile(target);
                tools().click(QStringLiteral("ID_mnuSave"));
                EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("; ").toStdString();
                EXPECT_EQ(said(statedResolution(target)), said(want(dpi)));
                EXPECT_FALSE(readFile(target).contains("kolvane")) << "no text of the program's in the file";
                w->close();
                dialogs->clear();
            }
}

// Convert File Type from a file of each kind to each kind.
TEST_F(ResolutionKeptTest, ConvertFileTypeWritesTheResolutionTheSourceStated) {
    QDir().mkpath(path("out"));
    ChildFm1* w = openPicture(picture("shown.png"));
    ASSERT_NE(w, nullptr);
    int n = 0;
    for (const QString& from : kKinds)
        for (const int dpi : {0, 300}) {
            const QString src = source(from, dpi);
            const QByteArray before = readFile(src);
            for (const QString& to : kKinds) {
                SCOPED_TRACE(QStringLiteral("%1 at %2 dpi to %3").arg(from).arg(dpi).arg(to).toStdString());
                const QString target = path(QStringLiteral("out/converted%1.%2").arg(n++).arg(to));
                frame().focusChild(w);
                answerConvert(src, target, formatOf(to));
                tools().click(QStringLiteral("ID_mnuConvert"));
                EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("; ").toStdString();
                ASSERT_TRUE(QFileInfo::exists(target));
                EXPECT_EQ(said(statedResolution(target)), said(want(dpi)));
                dialogs->clear();
            }
            EXPECT_EQ(readFile(src), before);
        }
}

// An edit makes a new picture of the one opened (a turn, a mirror, colours inverted), and an undo takes an
// older one back from its file: each keeps what the file said of its resolution into the file saved.
TEST_F(ResolutionKeptTest, AnEditedPictureSavedAsKeepsTheResolutionItsFileStated) {
    QDir().mkpath(path("out"));
    const QStringList edits = {"ID_mnuRotate90", "ID_mnuFlip", "ID_mnuInvert", "undo"};
    int n = 0;
    for (const QString& from : {QStringLiteral("tif"), QStringLiteral("png"), QStringLiteral("jpg")})
        for (const int dpi : {0, 300})
            for (const QString& edit : edits)
                for (const QString& to : {QStringLiteral("tif"), QStringLiteral("png"), QStringLiteral("jpg")}) {
                    SCOPED_TRACE(
                        QStringLiteral("%1 at %2 dpi, %3, to %4").arg(from).arg(dpi).arg(edit).arg(to).toStdString());
                    ChildFm1* w = openPicture(source(from, dpi));
                    ASSERT_NE(w, nullptr);
                    frame().focusChild(w);
                    w->Image1->setFocus();
                    const QImage opened = w->Image1->bitmap().image().convertToFormat(QImage::Format_RGB32);
                    if (edit == "undo") {
                        tools().click(QStringLiteral("ID_mnuRotate90"));
                        tools().click(QStringLiteral("ID_mnuInvert"));
                        tools().click(QStringLiteral("ID_mnuUndo"));
                    } else {
                        tools().click(edit);
                        ASSERT_NE(w->Image1->bitmap().image().convertToFormat(QImage::Format_RGB32), opened);
                    }
                    ASSERT_TRUE(w->MODIFIED_FLG);
                    const QString target = path(QStringLiteral("out/edited%1.%2").arg(n++).arg(to));
                    dialogs->answerFile(target);
                    tools().click(QStringLiteral("ID_mnuSave"));
                    EXPECT_TRUE(dialogs->messageTexts().isEmpty())
                        << dialogs->messageTexts().join("; ").toStdString();
                    EXPECT_EQ(said(statedResolution(target)), said(want(dpi)));
                    w->MODIFIED_FLG = false;
                    w->close();
                    dialogs->clear();
                }
}

// The clipboard gets the picture without the program's mark (Qt would write it into the PNG it offers), and a
// picture pasted over a window's is a new one: saved, it states what a new picture states today.
TEST_F(ResolutionKeptTest, ThePictureOnTheClipboardCarriesNoMarkAndAPastedOneIsNew) {
    QDir().mkpath(path("out"));
    ChildFm1* from = openPicture(source("tif", 0));
    ASSERT_NE(from, nullptr);
    ASSERT_TRUE(imaging::statesNoResolution(from->Image1->bitmap().image()));
    frame().focusChild(from);
    tools().click(QStringLiteral("ID_mnuCopyPicture"));
    const QImage onClipboard = QApplication::clipboard()->image();
    ASSERT_FALSE(onClipboard.isNull());
    EXPECT_FALSE(imaging::statesNoResolution(onClipboard));
    EXPECT_FALSE(onClipboard.textKeys().contains(QStringLiteral("kolvane-no-resolution")));
    EXPECT_TRUE(imaging::statesNoResolution(from->Image1->bitmap().image())) << "the window's picture keeps it";

    ChildFm1* into = openPicture(source("png", 300));
    ASSERT_NE(into, nullptr);
    frame().focusChild(into);
    dialogs->answerMessage(dialogs::AnswerYes);
    tools().click(QStringLiteral("ID_mnuPaste"));
    ASSERT_TRUE(into->MODIFIED_FLG);
    const QString target = path("out/pasted.tif");
    dialogs->answerFile(target);
    tools().click(QStringLiteral("ID_mnuSave"));
    const QImage fresh(1, 1, QImage::Format_RGB32);
    const int newDpi = qRound(fresh.dotsPerMeterX() * 0.0254);
    EXPECT_EQ(said(statedResolution(target)), said(std::pair{newDpi, newDpi}));
}

// The layer's writers of several pages (ImageMagick's TIFF writer) and of a TIFF compression: each page says
// what its picture's file said, none or its own resolution.
TEST_F(ResolutionKeptTest, TheWritersOfPagesAndCompressionsSayEachPagesResolution) {
    ImagingBitmap none, dpi300;
    none.Load(source("tif", 0));
    dpi300.Load(source("png", 300));
    ASSERT_TRUE(imaging::statesNoResolution(none.image()));
    ASSERT_FALSE(imaging::statesNoResolution(dpi300.image()));
    const std::vector<ImagingPage> pages = {none.currentPage(), dpi300.currentPage(), none.currentPage()};
    const QString several = path("several.tif");
    ASSERT_EQ(imaging::encodeToFile(pages, 3, 0, 0, true, several, 0), 0);
    const std::optional<std::pair<int, int>> wantPage[] = {std::nullopt, std::pair{300, 300}, std::nullopt};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TiffPageSays s = tiffPageSays(several, i);
        ASSERT_TRUE(s.read);
        EXPECT_EQ(s.hasXRes, wantPage[i].has_value());
        EXPECT_EQ(s.hasYRes, wantPage[i].has_value());
        EXPECT_EQ(s.hasUnit, wantPage[i].has_value());
        if (wantPage[i]) {
            EXPECT_EQ(qRound(s.xres * (s.unit == RESUNIT_CENTIMETER ? 2.54 : 1.0)), 300);
        }
    }
    for (const int compression : {COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS})
        for (const bool stated : {false, true}) {
            SCOPED_TRACE(compression);
            const QString one = path(QStringLiteral("one%1-%2.tif").arg(compression).arg(stated));
            ASSERT_EQ(imaging::encodeToFile({stated ? dpi300.currentPage() : none.currentPage()}, 3, 0, 0, false, one,
                                            compression),
                      0);
            EXPECT_EQ(tiffPageSays(one, 0).compression, compression);
            EXPECT_EQ(said(statedResolution(one)), said(stated ? want(300) : want(0)));
        }
    // Read back, the files that state none give pictures marked so, and those that state one give it.
    ImagingBitmap back;
    back.Load(several, 0, 2);
    EXPECT_FALSE(imaging::statesNoResolution(back.image()));
    EXPECT_EQ(back.InfoXRes, 300);
    back.Load(several, 0, 3);
    EXPECT_TRUE(imaging::statesNoResolution(back.image()));
    EXPECT_EQ(back.InfoXRes, 96);
}

} // namespace kvtest
