// Runs one step of a guarded sequence: a step that fails is skipped without a message.
#pragma once

#include <exception>

namespace kv {

template <class Step>
void guarded(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
        // The sequence goes on with its next step.
    }
}

} // namespace kv
