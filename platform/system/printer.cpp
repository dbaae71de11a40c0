/*
 * Prints pages through a QPrinter or, for PDF output, through a QPdfWriter that writes into a
 * SaveFile. The user's file is replaced only after the written PDF passes checks. begin must come
 * first: it picks the device, starts the painter and measures the page. setTextColor, printLine
 * and drawImage then draw, and endDoc or abort ends the job. For PDF, endDoc checks the work file
 * with pdfLooksWhole before committing it, while abort, also run by the destructor, throws the
 * work file away.
 */
#include "platform/system/printer.h"

#include "platform/files/savefile.h"
#include "platform/system/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace kv {

// Checks a PDF's structure cheaply. It looks at the header, the trailing %%EOF and a startxref
// offset inside the file. It also checks that each in-use xref entry points at text starting with
// its own object number.
bool pdfLooksWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    // Files under 32 bytes are rejected before any parsing.
    if (size < 32 || file.read(5) != "%PDF-") return false;
    // Only the last 1024 bytes, or the whole file if it is smaller, are searched for startxref and
    // %%EOF.
    const qint64 tailSize = std::min<qint64>(size, 1024);
    file.seek(size - tailSize);
    const QByteArray tail = file.read(tailSize);
    if (!tail.trimmed().endsWith("%%EOF")) return false;
    static const QRegularExpression startxref(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    const QRegularExpressionMatch m = startxref.match(QString::fromLatin1(tail));
    if (!m.hasMatch()) return false;
    const qint64 at = m.captured(1).toLongLong();
    // The offset must land strictly inside the file, so 0 and values at or past the end fail.
    if (at <= 0 || at >= size || !file.seek(at)) return false;
    // "xref", then sections of "<first> <count>" and 20-byte entries "<offset> <generation> n|f".
    const QByteArray table = file.read(std::min<qint64>(size - at, qint64(64) << 20));
    if (!table.startsWith("xref")) return false;
    qsizetype pos = 4;
    auto skipBlanks = [&] {
        while (pos < table.size() && QChar::isSpace(uchar(table[pos]))) ++pos;
    };
    auto number = [&](qint64& out) {
        skipBlanks();
        const qsizetype start = pos;
        while (pos < table.size() && table[pos] >= '0' && table[pos] <= '9') ++pos;
        if (pos == start) return false;
        out = table.mid(start, pos - start).toLongLong();
        return true;
    };
    int sections = 0;
    for (;;) {
        skipBlanks();
        // Sections repeat until the trailer keyword, and anything else must parse as a section
        // header.
        if (table.mid(pos, 7) == "trailer") break;
        qint64 first = 0, count = 0;
        // Example: "0 6" starts a section of six entries for objects 0 through 5.
        if (!number(first) || !number(count) || count < 0) return false;
        skipBlanks();
        for (qint64 k = 0; k < count; ++k) {
            const QByteArray entry = table.mid(pos, 20);
            // An entry shorter than 18 bytes means the table ran out.
            if (entry.size() < 18) return false;
            const QList<QByteArray> words = entry.simplified().split(' ');
            if (words.size() != 3) return false;
            // Only in-use ("n") entries are followed; free ones are stepped over.
            if (words[2] == "n") {
                const qint64 offset = words[0].toLongLong();
                // An object must start before the xref table and begin with its number and a
                // space. For example, entry 3 of a section starting at 0 must point at "3 ".
                if (offset <= 0 || offset >= at) return false;
                if (!file.seek(offset)) return false;
                const QByteArray head = file.read(32);
                if (!head.startsWith(QByteArray::number(first + k) + ' ')) return false;
            }
            pos += 20;
        }
        ++sections;
    }
    // A table with no section before its trailer does not count as whole.
    return sections > 0;
}

PagePrinter::PagePrinter(QPrinter& printer) : m_printer(printer) {}

PagePrinter::~PagePrinter() { abort(); }

bool PagePrinter::hasTarget(const QPrinter& printer) {
    // PDF output needs a file name. A printer needs a valid named printer or, failing that, a
    // system default.
    if (printer.outputFormat() == QPrinter::PdfFormat) return !outputFile(printer).isEmpty();
    if (!printer.printerName().isEmpty() && printer.isValid()) return true;
    return !QPrinterInfo::defaultPrinterName().isEmpty();
}

QString PagePrinter::outputFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

void PagePrinter::begin() {
    // Full-page mode puts coordinates at the paper's corner, so drawing positions are measured
    // from the sheet edge, not from the margins.
    m_printer.setPageOrientation(QPageLayout::Portrait);
    m_printer.setFullPage(true);
    m_device = &m_printer;
    if (m_printer.outputFormat() == QPrinter::PdfFormat) {
        m_target = m_printer.outputFileName();
        if (m_target.isEmpty()) throw KvError(ERR_BAD_FILE_NAME, errorDescription(ERR_BAD_FILE_NAME));
        // Qt's PDF writer does not report a write that failed: it writes into the saving road's file,
        // which does, and which takes the user's file's name only when it is whole.
        m_file = std::make_unique<files::SaveFile>(m_target);
        if (!m_file->open()) {
            const int n = m_file->error().number();
            // The save file is dropped before throwing, so the destructor's abort finds no file to
            // cancel.
            m_file.reset();
            throw KvError(n, errorDescription(n) + QStringLiteral(" - ") + m_target);
        }
        m_pdf = std::make_unique<QPdfWriter>(m_file.get());
        // The writer copies the print dialog's resolution, page layout, PDF version, title and
        // creator, with margins zeroed to match full-page mode.
        m_pdf->setResolution(m_printer.resolution());
        m_pdf->setPageLayout(m_printer.pageLayout());
        m_pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
        m_pdf->setPdfVersion(m_printer.pdfVersion());
        m_pdf->setTitle(m_printer.docName());
        m_pdf->setCreator(m_printer.creator());
        m_device = m_pdf.get();
    }
    const bool ok = m_painter.begin(m_device);
    if (!ok) {
        m_pdf.reset();
        m_file.reset();
        // A painter that will not start is reported as 75 with the printer's name, or for PDF as
        // 70 with the file path.
        const int n = m_target.isEmpty() ? ERR_PATH_FILE_ACCESS : ERR_PERMISSION_DENIED;
        const QString where = m_target.isEmpty() ? m_printer.printerName() : m_target;
        throw KvError(n, errorDescription(n) + QStringLiteral(" - ") + where);
    }
    m_active = true;
    // For PDF the page comes from the writer's layout at its resolution, otherwise from the
    // printer's paper rectangle in device pixels. Either way it is moved to start at 0,0.
    m_page = m_pdf ? m_pdf->pageLayout().fullRectPixels(m_pdf->resolution())
                   : m_printer.paperRect(QPrinter::DevicePixel).toRect();
    m_page.moveTo(0, 0);
    // From here the painter's current font is the font used for measuring until setFont is called.
    m_font = m_painter.font();
}

void PagePrinter::setFont(const QString& family, double pointSize, bool bold, bool italic) {
    QFont f(family);
    // A size of zero or less keeps the family's default size.
    if (pointSize > 0) f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    m_font = f;
    if (m_active) m_painter.setFont(m_font);
}

// Qt's PDF writer has no grey mode of its own: a grey job chosen in the print dialog is made grey here,
// as the printer's own PDF engine does (the same weights).
bool PagePrinter::greyPdf() const {
    return m_pdf && m_printer.colorMode() == QPrinter::GrayScale;
}

void PagePrinter::setTextColor(VbColor color) {
    // Ignored before begin and after the job ends, whereas the drawing calls throw.
    if (!m_active) return;
    QColor c = toQColor(color);
    if (greyPdf()) {
        // qGray weights red, green and blue 11:16:5 over 32, so pure red (255,0,0) gives 87.
        const int g = qGray(c.rgb());
        c = QColor(g, g, g);
    }
    m_painter.setPen(c);
}

double PagePrinter::textWidth(const QString& text) const {
    // Before begin there is no device, so the printer itself supplies the metrics.
    return QFontMetricsF(m_font, m_device ? m_device : static_cast<QPaintDevice*>(&m_printer)).horizontalAdvance(text);
}

void PagePrinter::printLine(const QString& text) {
    if (!m_active) throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS));
    const QFontMetricsF metrics(m_font, m_device);
    // Text is placed by its baseline, so adding the ascent puts the line's top at CurrentY. The
    // position then moves to the start of the next line.
    m_painter.drawText(QPointF(CurrentX, CurrentY + metrics.ascent()), text);
    CurrentX = 0;
    CurrentY += metrics.height();
}

void PagePrinter::drawImage(const QRect& target, const QImage& image) {
    if (!m_active) throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS));
    if (!greyPdf()) {
        m_painter.drawImage(target, image);
        return;
    }
    // An opaque image is simply converted to 8-bit grey. One with alpha is greyed pixel by pixel
    // so its transparency is kept.
    if (!image.hasAlphaChannel()) {
        m_painter.drawImage(target, image.convertToFormat(QImage::Format_Grayscale8));
        return;
    }
    // ARGB32 is not premultiplied, so each pixel's colour and alpha can be read and rewritten
    // directly.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    m_painter.drawImage(target, grey);
}

void PagePrinter::endDoc() {
    if (!m_active) throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS));
    // Cleared first so that, if anything below throws, the destructor's abort does not end the
    // painter again.
    m_active = false;
    const bool ok = m_painter.end();
    if (!m_file) {
        if (!ok) throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS));
        return;
    }
    m_pdf.reset();
    // Moved out so the file is released however this method ends.
    const std::unique_ptr<files::SaveFile> file = std::move(m_file);
    // Whole when every write went in and the end of the PDF reads back; only then is the old one replaced.
    int n = file->errorNumber();
    // The first failure wins. A write error the save file recorded comes first. Next come a
    // painter that did not end, a closed file, or a PDF whose structure does not read back. A
    // failed commit comes last.
    if (n == 0 && (!ok || !file->isOpen() || !pdfLooksWhole(file->workPath()))) n = ERR_PATH_FILE_ACCESS;
    if (n == 0 && !file->commit()) n = file->errorNumber();
    if (n != 0) {
        // On failure the work file is cancelled, so the user's earlier file is left in place.
        file->cancel();
        throw KvError(n, errorDescription(n) + QStringLiteral(" - ") + m_target);
    }
}

void PagePrinter::abort() {
    if (m_active) {
        m_active = false;
        // Only a printer job is aborted on the printer; a PDF job was drawn on the writer.
        if (!m_file) m_printer.abort();
        if (m_painter.isActive()) m_painter.end();
    }
    // The writer is destroyed before its file is cancelled, because it writes into that file.
    m_pdf.reset();
    if (m_file) {
        m_file->cancel();
        m_file.reset();
    }
}

} // namespace kv
