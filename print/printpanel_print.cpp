// The print tab's Print button: the page printed on the chosen printer.
#include "print/printpanel.h"
#include "print/printpanel_parts.h"

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/dialogs/workwait.h"
#include "platform/system/cancel.h"
#include "platform/system/errors.h"
#include "platform/system/printer.h"
#include "core/globals.h"
#include "core/typedplace.h"
#include "platform/files/pathinside.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include "browse/thumbnails.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>

#include <vector>

namespace kv {

using printlayout::near;
using namespace printpanelparts;

// ---------------------------------------------------------------------------------------------------
// Printing the page

void PrintPanel::restoreAfterPrint() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    unsetCursor();
    PrintPictsBtn->setEnabled(true);
    G().SUPPRESSEVENTS_FLG = false;
}

QString PrintPanel::replacePrintFileText(const QString& file) {
    return dialogs::replaceFileText(file) + QStringLiteral(" Answer No to choose another File or Printer.");
}

void PrintPanel::PrintPictsBtn_Click() {
    if (List3->count() == 0) {
        MsgBox(QStringLiteral("No Pictures Selected to Print"));
        return;
    }
    QPrinter& printer = dialogs::setupPrinter();
    // A file name typed without its folder starts in the current folder, never in the working folder (the
    // program's own). True when the name changed.
    const auto wholeOutput = [&printer] {
        const QString file = PagePrinter::outputFile(printer);
        const QString whole = typedplace::resolved(file);
        if (whole == file) return false;
        printer.setOutputFileName(whole);
        return true;
    };
    wholeOutput();
    bool choose = !PagePrinter::hasTarget(printer); // no printer at all: the user picks one or a PDF file
    if (const QString file = PagePrinter::outputFile(printer); !choose && !file.isEmpty() && QFileInfo::exists(file) && !QFileInfo(file).isDir()) {
        // A print to a file never replaces an earlier one unasked; No lets the user pick another name.
        const int answer = dialogs::askToReplaceOrCancel(replacePrintFileText(file));
        if (answer == dialogs::AnswerCancel) return;
        choose = answer != dialogs::AnswerYes;
    }
    if (choose) {
        const bool chosen = dialogs::responder().printer({QStringLiteral("Print Pictures"), false});
        ShowPaperName();
        if (!chosen) return;
        // The dialog's own question was about the name as typed, not the file written.
        if (wholeOutput()) {
            const QString file = PagePrinter::outputFile(printer);
            const QFileInfo there(file);
            if ((there.exists() || there.isSymLink()) && !dialogs::askToReplace(dialogs::replaceFileText(file))) return;
        }
    }
    // The page is never printed over one of the pictures it shows.
    if (const QString file = PagePrinter::outputFile(printer); !file.isEmpty())
        for (int i = 0; i < List3->count(); ++i)
            if (const QString picture = List3->item(i)->text().trimmed(); pathinside::sameFile(picture, file)) {
                MsgBox(dialogs::runInputText(picture, QStringLiteral("the Printed Page")));
                return;
            }
    StorePrintPictureSettings(PRTCUR_INDEX);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrintPictsBtn->setEnabled(false);
    G().SUPPRESSEVENTS_FLG = true;
    Label4[0]->hide();
    Label4[11]->setText(QStringLiteral("Printing Pictures"));
    Label4[11]->show();
    QString outputFailure; // why the PDF file could not be written, naming it
    try {
        PagePrinter out(printer);
        try {
            out.begin();
        } catch (const KvError& e) {
            outputFailure = e.dashText();
            throw;
        }
        const double W = out.pageWidth();
        const double H = out.pageHeight();
        // One factor for both directions: separate ones would stretch every picture to the paper's shape.
        const printlayout::PaperMapping paper = printlayout::paperMapping(W, H);
        PRTSCALE_X = paper.twipsPerPixel;
        PRTSCALE_Y = paper.twipsPerPixel;

        const QFont titleFont = Text1[7]->font();
        out.setFont(titleFont.family(), titleFont.pointSizeF(), titleFont.bold(), titleFont.italic());
        out.setTextColor(fromQColor(style::textColor(Text1[7])));
        const QString title = Text1[7]->text().trimmed();
        out.CurrentX = static_cast<double>(near((W - static_cast<double>(near(out.textWidth(title)))) / 2));
        out.CurrentY = paper.offsetY + 1.5;
        out.printLine(title);

        // What the pictures' part of the page needs, taken from the tab before the work starts: the work
        // runs off the window thread and touches no widget.
        struct Placed {
            QString file;
            QRect target;
            double labelLeft = 0, labelTop = 0;
            QString font, label;
            int size = 0;
            bool bold = false, italic = false;
            VbColor color = 0;
        };
        std::vector<Placed> placed;
        const double C = 200 / PRTSCALE_Y;
        const int n = std::min(PRT_COUNT, List3->count());
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<size_t>(i);
            if (!PRT_PLACED[k]) continue; // no picture was laid out for this entry
            const double T = paper.offsetY + PRT_TOP[k] / PRTSCALE_Y + PRT_SLOTTOP[k] / PRTSCALE_Y - C;
            const double LT = paper.offsetY + PRT_LABELTOP[k] / PRTSCALE_Y + PRT_SLOTTOP[k] / PRTSCALE_Y - C;
            // Lefts are kept from the slot's inner edge: the slot's margin puts them where the preview has them.
            const double margin = paper.offsetX + printlayout::SLOT_MARGIN / 2 / PRTSCALE_X;
            double L = margin + PRT_LEFT[k] / PRTSCALE_X;
            double LL = margin + PRT_LABELLEFT[k] / PRTSCALE_X;
            if (PRTACROSS_FLG && PRT_COLUMN[k] == 1) {
                L += PRTCOL2_LEFT / PRTSCALE_X;
                LL += PRTCOL2_LEFT / PRTSCALE_X;
            }
            const int HH = static_cast<int>(std::floor(PRT_HEIGHT[k] / PRTSCALE_Y));
            const int WW = static_cast<int>(std::floor(PRT_WIDTH[k] / PRTSCALE_X));
            placed.push_back({List3->item(i)->text().trimmed(),
                              QRect(static_cast<int>(std::floor(L)), static_cast<int>(std::floor(T)), WW, HH), LL, LT,
                              PRT_LABELFONT[k], PRT_LABEL[k], PRT_LABELSIZE[k], PRT_LABELBOLD[k], PRT_LABELITALIC[k],
                              PRT_LABELCOLOR[k]});
        }
        // The decodes of big pictures take long: they run off the window thread, which keeps painting under
        // a wait box whose Cancel ends the print with nothing written (the job is discarded, a PDF file
        // replaced only at its end stays as it was). The one job is drawn on by one thread at a time.
        QApplication::restoreOverrideCursor();
        setCursor(Qt::WaitCursor);
        const bool ended = runCancellable(QStringLiteral("Printing Pictures"), this, [&] {
            for (const Placed& p : placed) {
                cancel::check();
                if (p.target.width() > 0 && p.target.height() > 0) {
                    // One picture at a time, decoded at the size it is printed.
                    const browse::ThumbnailResult picture = browse::makeThumbnail(p.file, p.target.size(), 24);
                    cancel::check();
                    if (picture.status != 0) {
                        // The picture itself is named: one gone since it was laid out says so.
                        const QFileInfo there(p.file);
                        outputFailure = !there.exists() && !there.isSymLink()
                                            ? QStringLiteral("Error - %1 - %2 - %3 - the Picture is no longer there")
                                                  .arg(int(ERR_FILE_NOT_FOUND))
                                                  .arg(errorDescription(ERR_FILE_NOT_FOUND), p.file)
                                            : QStringLiteral("Error - %1 - %2 - %3")
                                                  .arg(picture.status)
                                                  .arg(imagingErrorText(picture.status), p.file);
                        throwImagingError(picture.status);
                    }
                    out.drawImage(p.target, picture.image);
                }
                out.CurrentX = p.labelLeft;
                out.CurrentY = p.labelTop;
                out.setFont(p.font, p.size, p.bold, p.italic);
                out.setTextColor(p.color);
                out.printLine(p.label);
            }
        });
        if (!ended) {
            // Cancelled: the user asked for no page and is told nothing.
            out.abort();
            restoreAfterPrint();
            Label4[0]->show();
            Label4[11]->hide();
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            out.endDoc();
        } catch (const KvError& e) {
            outputFailure = e.dashText();
            throw;
        }
    } catch (...) {
        restoreAfterPrint();
        MsgBox(QStringLiteral("Error when Printing Image - Check Image Size and Aspect Ratio") +
               (outputFailure.isEmpty() ? QString() : QLatin1Char('\n') + outputFailure));
        Label4[0]->show();
        Label4[11]->hide();
        return;
    }
    restoreAfterPrint();
    Label4[11]->setText(QStringLiteral("Printing Complete"));
}

} // namespace kv
