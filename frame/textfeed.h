// A big document into its text view in parts: the file is read, decoded (plain text) or parsed (RTF) on a
// worker thread that hands on each part as it is ready, and the window thread writes what has arrived in
// short slices (about 6 ms each) with the event loop running between them, so the first page shows before
// the rest is read and the window answers input while it arrives.
#pragma once

#include "platform/system/errors.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <functional>
#include <memory>

namespace kv {

namespace richtext {
class Writer;
}

// Where the next part of `text` that starts at `from` ends: at most `maxChars` characters on, just after
// the last line end in reach when there is one, so that a CR LF pair never splits over two parts.
qsizetype nextTextPartEnd(const QString& text, qsizetype from, qsizetype maxChars);

// How many leading bytes of `bytes` hold whole UTF-8 sequences: a sequence cut off at the end is left for
// the next read.
qsizetype wholeUtf8Length(QByteArrayView bytes);

class TextFeed : public QObject {
    Q_OBJECT
  public:
    // Writes into `doc`, which the feed empties; it never touches a widget.
    explicit TextFeed(QTextDocument* doc, QObject* parent = nullptr);
    // A reading still on its way stops after its current part.
    ~TextFeed() override;

    // Starts reading `path` (checked by the caller already) as plain text, or as RTF. Returns at once.
    void start(const QString& path);
    void startRich(const QString& path);
    bool running() const { return m_running; }

    // For tests: runs on the worker thread after each part it hands on.
    static void setPartHook(std::function<void()> hook);

    struct Part;

  signals:
    // The first part is in the document: the first page can be painted.
    void firstPart();
    // The whole text is in; `length` counts its characters as the file holds them.
    void finished(qint64 length);
    // Reading failed; nothing more arrives.
    void failed(const kv::KvError& error);

  private:
    void begin();
    void run(const QString& path);
    void partsReady();
    void writeSlice();
    void schedule();
    bool writePart(Part& part, const QDeadlineTimer& until);
    void done();

    QPointer<QTextDocument> m_doc;
    QFutureWatcher<std::shared_ptr<Part>> m_watcher;
    std::unique_ptr<richtext::Writer> m_writer;
    std::shared_ptr<Part> m_part; // being written
    int m_taken = 0;              // parts taken from the worker
    qsizetype m_pos = 0;          // in the part being written
    qint64 m_length = 0;
    bool m_rich = false;
    bool m_running = false;
    bool m_scheduled = false;
    bool m_shown = false;
    bool m_undo = true;
};

} // namespace kv
