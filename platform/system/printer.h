// The system printer as the program prints a page on it: a portrait sheet addressed in device pixels from
// the sheet's corner, fonts and text colour, text printed with its top at the current y, pictures drawn into
// pixel rectangles, and an end of document that sends the page. A job that is not ended is discarded; a PDF
// target then keeps no file. A PDF is written by the saving road (every write checked, the PDF's end read
// back) and only replaces the old file once it is whole.
#pragma once

#include "platform/widgets/colors.h"

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

#include <memory>

class QImage;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace kv {

namespace files {
class SaveFile;
}

// Whether the file holds a whole PDF as Qt's writer ends one: "%PDF-" first, "%%EOF" last, and the cross-
// reference table that "startxref" names listing objects that stand where it says.
bool pdfLooksWhole(const QString& path);

class PagePrinter {
  public:
    // The printer keeps its settings (printer name, paper, output file); the job sets portrait and the
    // full page.
    explicit PagePrinter(QPrinter& printer);
    ~PagePrinter(); // discards a job that was begun and not ended

    PagePrinter(const PagePrinter&) = delete;
    PagePrinter& operator=(const PagePrinter&) = delete;

    // True when there is somewhere to print: an output file, or a printer the system knows.
    static bool hasTarget(const QPrinter& printer);
    // The PDF file a job would write; "" when it goes to a printer.
    static QString outputFile(const QPrinter& printer);

    // Starts the job. Throws KvError when the printer or the output file cannot be opened.
    void begin();
    // The sheet in device pixels.
    int pageWidth() const { return m_page.width(); }
    int pageHeight() const { return m_page.height(); }

    void setFont(const QString& family, double pointSize, bool bold, bool italic);
    void setTextColor(VbColor color);
    double textWidth(const QString& text) const;
    // The current print position; a text's y is its top.
    double CurrentX = 0;
    double CurrentY = 0;
    // Prints a text at the current position and moves to the start of the next line.
    void printLine(const QString& text);
    void drawImage(const QRect& target, const QImage& image);
    // Sends the page. Throws KvError when the output could not be completed.
    void endDoc();
    // Throws away what was printed.
    void abort();

  private:
    bool greyPdf() const;

    QPrinter& m_printer;
    QPainter m_painter;
    QRect m_page;
    QFont m_font;
    QString m_target; // the PDF being written, "" for a printer
    std::unique_ptr<files::SaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_pdf;
    QPagedPaintDevice* m_device = nullptr;
    bool m_active = false;
};

} // namespace kv
