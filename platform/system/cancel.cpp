/*
 * Keeps each thread's Cancel flag in a thread-local pointer. A Scope installs a flag and restores
 * the previous one when it ends, so scopes nest, and check throws 32755 once the flag is set.
 */
#include "platform/system/cancel.h"

#include "platform/system/errors.h"

namespace kv::cancel {

namespace {
thread_local const Flag* t_current = nullptr;
} // namespace

Scope::Scope(const Flag* flag) : m_previous(t_current) {
    t_current = flag;
}

Scope::~Scope() {
    t_current = m_previous;
}

const Flag* current() {
    return t_current;
}

bool requested() {
    return t_current && t_current->requested();
}

void stop() {
    throw KvError(ERR_DIALOG_CANCEL, QStringLiteral("Cancelled"));
}

void check() {
    if (requested()) stop();
}

} // namespace kv::cancel
