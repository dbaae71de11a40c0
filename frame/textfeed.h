// A big plain-text document into its text view in parts: the file is read and decoded on a worker
// thread, then appended in short slices (about 6 ms or at most 1 M characters each) with the event loop
// running between them, so the first page shows early and the window answers input while the rest arrives.
#pragma once

#include "platform/errors.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <optional>

class QTextDocument;

namespace kv {

// Where the next part of `text` that starts at `from` ends: at most `maxChars` characters on, just after
// the last line end in reach when there is one, so that a CR LF pair never splits over two parts.
qsizetype nextTextPartEnd(const QString& text, qsizetype from, qsizetype maxChars);

class TextFeed : public QObject {
    Q_OBJECT
  public:
    // Appends to `doc`, which the caller has emptied; the feed never touches a widget.
    explicit TextFeed(QTextDocument* doc, QObject* parent = nullptr);
    ~TextFeed() override;

    // Starts reading `path` (checked by the caller already). Returns at once.
    void start(const QString& path);
    bool running() const { return m_running; }

  signals:
    // The first part is in the document: the first page can be painted.
    void firstPart();
    // The whole text is in; `length` counts its characters.
    void finished(qint64 length);
    // Reading failed; nothing more arrives.
    void failed(const kv::KvError& error);

  private:
    struct Loaded {
        QString text;
        std::optional<KvError> error;
    };
    void onLoaded();
    void appendSlice();

    QTextDocument* m_doc;
    QFutureWatcher<Loaded> m_watcher;
    QString m_text;
    qsizetype m_pos = 0;
    bool m_running = false;
    bool m_undo = true;
};

} // namespace kv
