#include "platform/text/loadreport.h"

namespace kv {

void LoadReport::accepted(const QUrl& target) {
    m_pending = target;
    m_refusedWhilePending = false;
    m_failed.clear();
    m_awaited.clear();
}

void LoadReport::refused() {
    if (!m_pending.isEmpty()) m_refusedWhilePending = true;
}

LoadReport::Report LoadReport::finished(bool ok, const QUrl& shown) {
    // A page's own move refused while it loaded (a form sent from its onload) can end the load of the page
    // itself as failed: it is the page shown, so it is reported arrived.
    const bool shownAnyway = !ok && m_refusedWhilePending && shown == m_pending;
    const QUrl pending = m_pending;
    m_pending.clear();
    m_refusedWhilePending = false;
    if (ok || shownAnyway) {
        m_failed.clear();
        return {Report::Reached, shown.toString()};
    }
    if (!pending.isEmpty()) m_failed = pending;
    return {Report::Failed, shown.toString()};
}

LoadReport::Report LoadReport::ended(const QUrl& target, bool interrupted, const QUrl& shown) {
    if (m_failed.isEmpty() || target != m_failed) return {};
    m_failed.clear();
    if (!interrupted) return {};
    if (shown == target) return {Report::Reached, target.toString()};
    m_awaited = target;
    return {};
}

LoadReport::Report LoadReport::addressChanged(const QUrl& shown) {
    if (m_awaited.isEmpty() || shown != m_awaited) return {};
    m_awaited.clear();
    return {Report::Reached, shown.toString()};
}

} // namespace kv
