// A scripted dialog responder for tests: records every request and answers from queues, so no
// test ever blocks on a dialog. An unexpected dialog is recorded and answered with a cancel. Like a real
// modal box it first lets the events waiting at that moment run, so re-entrance a box causes happens here too.
#pragma once

#include "platform/dialogs/dialogs.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

namespace kv::dialogs {

class ScriptedResponder : public Responder {
  public:
    struct Event {
        QString kind;  // "message", "file", "color", "font", "printer", "modal", "folder", "wait"
        QString title; // a modal dialog's window title
        QString text;  // message text; file: the offered file name; font: the family; modal: the object
                       // name; folder: the start folder
        int style = 0; // message style; file: FileRequest::Kind; color: the start colour; font, printer:
                       // effects, set-up only (1 or 0)
        int answer = 0; // a message's answer (0: Escape pressed on a box that stays)
    };

    ScriptedResponder();           // installs itself
    ~ScriptedResponder() override; // restores the responder that was in force before (the Qt one)

    // Queued answers, used in order; when a queue is empty the default answer is used.
    void answerMessage(int answer) { m_messages.push_back(answer); }
    // Return on the box's default button; Escape (or the close button): the answer the box gives to it, or
    // 0 when the box stays (recorded; the caller sees no Yes, the test sees the 0 in the event).
    void answerDefault() { m_messages.push_back(DEFAULT_KEY); }
    void answerEscape() { m_messages.push_back(ESCAPE_KEY); }
    // A filter index below 1 keeps the request's index, as a user who leaves the filter alone does.
    void answerFile(FileAnswer a) { m_files.push_back(std::move(a)); }
    void answerFile(const QString& path) { m_files.push_back({true, {path}, 0}); }
    void cancelFile() { m_files.push_back({}); }
    void answerColor(ColorAnswer a) { m_colors.push_back(a); }
    void answerFont(FontAnswer a) { m_fonts.push_back(std::move(a)); }
    void answerPrinter(bool ok) { m_printers.push_back(ok); }
    // The handler may fill the dialog's fields and must return its result code.
    void answerModal(std::function<int(QDialog&)> handler) { m_modals.push_back(std::move(handler)); }
    void answerFolder(const QString& path) { m_folders.push_back(path); }
    // A wait: the handler runs while the work goes on (events keep running) and returns Rejected to press
    // Cancel, Accepted to wait for the end. Unscripted waits last until the work ends.
    void answerWait(std::function<int(QDialog&)> handler) { m_waits.push_back(std::move(handler)); }

    // The first button of the box answers an unscripted message (OK, Yes, Abort, Retry).
    static int firstButtonAnswer(int style);

    const std::vector<Event>& events() const { return m_events; }
    std::vector<Event> messages() const;
    QStringList messageTexts() const;
    // For each message, the object name of the window its box would stand on.
    const QStringList& messageOwners() const { return m_owners; }
    void clear() {
        m_events.clear();
        m_owners.clear();
    }

    int message(const MessageRequest& r) override;
    FileAnswer file(const FileRequest& r) override;
    ColorAnswer color(const ColorRequest& r) override;
    FontAnswer font(const FontRequest& r) override;
    bool printer(const PrinterRequest& r) override;
    int modal(QDialog& dialog) override;
    QString folder(const QString& title, const QString& startDir) override;
    int wait(QDialog& dialog) override;

    std::vector<FileRequest> fileRequests;
    // The window each message box stood over, in order (for comparison only: it may be gone since).
    std::vector<const QWidget*> messageParents;

  private:
    static constexpr int DEFAULT_KEY = -1;
    static constexpr int ESCAPE_KEY = -2;
    Responder* m_previous = nullptr;
    std::vector<Event> m_events;
    QStringList m_owners;
    std::deque<int> m_messages;
    std::deque<FileAnswer> m_files;
    std::deque<ColorAnswer> m_colors;
    std::deque<FontAnswer> m_fonts;
    std::deque<bool> m_printers;
    std::deque<std::function<int(QDialog&)>> m_modals;
    std::deque<QString> m_folders;
    std::deque<std::function<int(QDialog&)>> m_waits;
};

} // namespace kv::dialogs
