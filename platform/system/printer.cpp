#include "platform/system/printer.h"

#include "platform/system/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>

namespace kv {

PagePrinter::PagePrinter(QPrinter& printer) : m_printer(printer) {}

PagePrinter::~PagePrinter() { abort(); }

bool PagePrinter::hasTarget(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return !outputFile(printer).isEmpty();
    if (!printer.printerName().isEmpty() && printer.isValid()) return true;
    return !QPrinterInfo::defaultPrinterName().isEmpty();
}

QString PagePrinter::outputFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

void PagePrinter::begin() {
    m_printer.setPageOrientation(QPageLayout::Portrait);
    m_printer.setFullPage(true);
    if (m_printer.outputFormat() == QPrinter::PdfFormat) {
        m_target = m_printer.outputFileName();
        if (m_target.isEmpty()) throw KvError(ERR_BAD_FILE_NAME, errorDescription(ERR_BAD_FILE_NAME));
        m_partial = m_target + QStringLiteral(".part");
        m_printer.setOutputFileName(m_partial);
    }
    const bool ok = m_painter.begin(&m_printer);
    if (!ok) {
        if (!m_target.isEmpty()) m_printer.setOutputFileName(m_target);
        if (!m_partial.isEmpty()) QFile::remove(m_partial);
        const int n = m_target.isEmpty() ? ERR_PATH_FILE_ACCESS : ERR_PERMISSION_DENIED;
        const QString where = m_target.isEmpty() ? m_printer.printerName() : m_target;
        throw KvError(n, errorDescription(n) + QStringLiteral(" - ") + where);
    }
    m_active = true;
    m_page = m_printer.paperRect(QPrinter::DevicePixel).toRect();
    m_page.moveTo(0, 0);
    m_font = m_painter.font();
}

void PagePrinter::setFont(const QString& family, double pointSize, bool bold, bool italic) {
    QFont f(family);
    if (pointSize > 0) f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    m_font = f;
    if (m_active) m_painter.setFont(m_font);
}

void PagePrinter::setTextColor(VbColor color) {
    if (m_active) m_painter.setPen(toQColor(color));
}

double PagePrinter::textWidth(const QString& text) const {
    return QFontMetricsF(m_font, &m_printer).horizontalAdvance(text);
}

void PagePrinter::printLine(const QString& text) {
    if (!m_active) throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS));
    const QFontMetricsF metrics(m_font, &m_printer);
    m_painter.drawText(QPointF(CurrentX, CurrentY + metrics.ascent()), text);
    CurrentX = 0;
    CurrentY += metrics.height();
}

void PagePrinter::drawImage(const QRect& target, const QImage& image) {
    if (!m_active) throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS));
    m_painter.drawImage(target, image);
}

void PagePrinter::endDoc() {
    if (!m_active) throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS));
    m_active = false;
    const bool ok = m_painter.end();
    // The printer keeps naming the user's file.
    if (!m_target.isEmpty()) m_printer.setOutputFileName(m_target);
    if (m_target.isEmpty()) {
        if (!ok) throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS));
        return;
    }
    const QString partial = m_partial;
    m_partial.clear();
    if (!ok || !QFileInfo(partial).isFile()) {
        QFile::remove(partial);
        throw KvError(ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS) + QStringLiteral(" - ") + m_target);
    }
    QFile::remove(m_target);
    if (!QFile::rename(partial, m_target)) {
        QFile::remove(partial);
        throw KvError(ERR_PERMISSION_DENIED, errorDescription(ERR_PERMISSION_DENIED) + QStringLiteral(" - ") + m_target);
    }
}

void PagePrinter::abort() {
    if (m_active) {
        m_active = false;
        m_printer.abort();
        if (m_painter.isActive()) m_painter.end();
        if (!m_target.isEmpty()) m_printer.setOutputFileName(m_target);
    }
    if (!m_partial.isEmpty()) {
        QFile::remove(m_partial);
        m_partial.clear();
    }
}

} // namespace kv
