// Captions a user can read: the text colour against the colour actually painted behind the caption, in
// the window as it is shown.
#include "browsetest.h"

#include "browse/setfoldr1.h"
#include "support/contrast.h"

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <cmath>

using namespace kv;

namespace kvtest {
namespace {

// The colour that covers most of an image: the background a caption stands on.
QColor dominant(const QImage& img) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

// The colour that stands furthest from the background: the text, or an arrow.
QColor strongest(const QImage& img, QColor back) {
    QColor best = back;
    double most = 1.0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = QColor::fromRgb(img.pixel(x, y));
            const double r = contrast(c, back);
            if (r > most) {
                most = r;
                best = c;
            }
        }
    return best;
}

// What the user sees of a widget: the window's picture over the widget's rectangle.
QImage seen(QWidget* w) {
    QWidget* window = w->window();
    const QImage all = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    return all.copy(r);
}

class ReadabilityTest : public ExplorerTest {};

// The quick-folder editor: the option captions on the dialog's colour, the arrows on their buttons.
TEST_F(ReadabilityTest, QuickFolderEditorCaptionsAndArrowsStandOut) {
    start();
    window->ShowWorkingFolders();
    SetFoldr1* editor = SetFoldr1::openEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor)) << "its colours come with its activation";
    for (QRadioButton* r : editor->RDEXT) {
        SCOPED_TRACE(r->text().toStdString());
        // The caption beside the round indicator.
        QStyleOptionButton opt;
        opt.initFrom(r);
        opt.text = r->text();
        const QRect caption = r->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, r);
        const QImage img = seen(r).copy(caption);
        const QColor back = dominant(img);
        const QColor text = strongest(img, back);
        EXPECT_GE(contrast(text, back), 3.0)
            << "text " << text.name().toStdString() << " on " << back.name().toStdString();
    }
    for (QToolButton* b : {editor->RightBtn, editor->LefttBtn, editor->UpBtn, editor->DownBtn}) {
        SCOPED_TRACE(b->objectName().toStdString());
        // The arrow inside the button's frame.
        const QImage whole = seen(b);
        const QImage img = whole.copy(whole.rect().adjusted(whole.width() / 4, whole.height() / 4,
                                                            -whole.width() / 4, -whole.height() / 4));
        const QColor back = dominant(img);
        const QColor arrow = strongest(img, back);
        EXPECT_GE(contrast(arrow, back), 3.0)
            << "arrow " << arrow.name().toStdString() << " on " << back.name().toStdString();
    }
    editor->close();
}

} // namespace
} // namespace kvtest
