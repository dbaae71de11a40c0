// Which files the media tab plays.
#pragma once

#include <QString>

namespace kv {

// True for the sound, music and video extensions and the CD ones ("DAT", "CDA"); false without an
// extension or with one longer than an extension can be.
bool IsMediaFile(const QString& path);

} // namespace kv
