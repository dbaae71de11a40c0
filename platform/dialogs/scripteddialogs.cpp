// The scripted responder: every request is recorded, answers come from the queues.
#include "platform/dialogs/scripteddialogs.h"

#include "platform/dialogs/endmessages.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace kv::dialogs {

namespace {

// A real box runs a nested event loop before the user answers: events waiting at that moment (an
// activation, a queued call) are handled inside it. The loop ends once the queue has run dry; the
// bound only guards against a queue that never does.
void runPendingEvents() {
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(0);
    QObject::connect(&idle, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    idle.start();
    bound.start(2000);
    loop.exec();
}

template <typename T> bool takeFront(std::deque<T>& queue, T& out) {
    if (queue.empty()) return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

} // namespace

ScriptedResponder::ScriptedResponder() : m_previous(&installedResponder()) {
    setResponder(this);
}

ScriptedResponder::~ScriptedResponder() {
    // Responders nest: the one in force before this one comes back.
    if (&installedResponder() == this) setResponder(m_previous);
}

int ScriptedResponder::firstButtonAnswer(int style) {
    switch (style & 7) {
    case AbortRetryIgnore:
        return AnswerAbort;
    case YesNoCancel:
    case YesNo:
        return AnswerYes;
    case RetryCancel:
        return AnswerRetry;
    default:
        return AnswerOK;
    }
}

std::vector<ScriptedResponder::Event> ScriptedResponder::messages() const {
    std::vector<Event> out;
    for (const Event& e : m_events)
        if (e.kind == QLatin1String("message")) out.push_back(e);
    return out;
}

QStringList ScriptedResponder::messageTexts() const {
    QStringList out;
    for (const Event& e : m_events)
        if (e.kind == QLatin1String("message")) out << e.text;
    return out;
}

int ScriptedResponder::message(const MessageRequest& r) {
    const QWidget* owner = ownerWindow();
    m_owners << (owner ? owner->objectName() : QString());
    m_events.push_back({QStringLiteral("message"), r.title, r.text, r.style});
    const std::size_t index = m_events.size() - 1; // boxes the pending events raise come after it
    messageParents.emplace_back(owner);
    if (!messagesEnded()) runPendingEvents();
    int answer = 0;
    if (!takeFront(m_messages, answer)) answer = firstButtonAnswer(r.style);
    else if (answer == DEFAULT_KEY) answer = defaultAnswer(r.style);
    else if (answer == ESCAPE_KEY) answer = escapeAnswer(r.style);
    // The program ended the box before anyone answered it.
    if (messagesEnded()) answer = safeAnswer(r.style);
    if (index < m_events.size()) m_events[index].answer = answer;
    return answer;
}

FileAnswer ScriptedResponder::file(const FileRequest& r) {
    m_events.push_back({QStringLiteral("file"), r.title, r.fileName, static_cast<int>(r.kind)});
    fileRequests.push_back(r);
    runPendingEvents();
    FileAnswer a;
    if (!takeFront(m_files, a) || a.filterIndex < 1) a.filterIndex = r.filterIndex;
    return a;
}

ColorAnswer ScriptedResponder::color(const ColorRequest& r) {
    m_events.push_back({QStringLiteral("color"), r.title, QString(), static_cast<int>(r.color)});
    runPendingEvents();
    ColorAnswer a;
    if (!takeFront(m_colors, a)) a = {false, r.color};
    return a;
}

FontAnswer ScriptedResponder::font(const FontRequest& r) {
    m_events.push_back({QStringLiteral("font"), r.title, r.font.family(), r.effects ? 1 : 0});
    runPendingEvents();
    FontAnswer a;
    if (!takeFront(m_fonts, a)) a = {false, r.font, r.color};
    return a;
}

bool ScriptedResponder::printer(const PrinterRequest& r) {
    m_events.push_back({QStringLiteral("printer"), r.title, QString(), r.setupOnly ? 1 : 0});
    runPendingEvents();
    bool ok = false;
    return takeFront(m_printers, ok) && ok;
}

int ScriptedResponder::modal(QDialog& dialog) {
    m_events.push_back({QStringLiteral("modal"), dialog.windowTitle(), dialog.objectName(), 0});
    runPendingEvents();
    std::function<int(QDialog&)> handler;
    // Never exec(): the handler plays the user and gives the result code.
    const int result = takeFront(m_modals, handler) && handler ? handler(dialog) : int(QDialog::Rejected);
    dialog.setResult(result);
    return result;
}

QString ScriptedResponder::folder(const QString& title, const QString& startDir) {
    m_events.push_back({QStringLiteral("folder"), title, startDir, 0});
    runPendingEvents();
    QString path;
    return takeFront(m_folders, path) ? path : QString();
}

int ScriptedResponder::wait(QDialog& dialog) {
    m_events.push_back({QStringLiteral("wait"), dialog.windowTitle(), dialog.objectName(), 0});
    QEventLoop loop;
    bool over = false;
    QObject::connect(&dialog, &QDialog::finished, &loop, [&] {
        over = true;
        loop.quit();
    });
    runPendingEvents();
    // Each wait takes the next answer, also one whose work ended meanwhile: which waits end that quickly
    // is a matter of timing, and an answer left over would go to a later wait.
    std::function<int(QDialog&)> handler;
    if (takeFront(m_waits, handler) && !over && handler && handler(dialog) == QDialog::Rejected && !over)
        dialog.reject();
    if (!over) loop.exec();
    return dialog.result();
}

} // namespace kv::dialogs
