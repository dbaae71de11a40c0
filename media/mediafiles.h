// Which files the media tab plays.
#pragma once

#include <QString>

namespace kv {

// True for the sound, music and video extensions and the CD ones ("DAT", "CDA"); false without an
// extension or with one longer than an extension can be.
bool IsMediaFile(const QString& path);

// What a slide show takes a path for, by its extension: a picture, music (any sound, music or video type),
// or nothing (no extension, another type). The show's lists and its run take the same entries.
enum class ShowEntry { None, Picture, Music };
ShowEntry slideShowEntry(const QString& path);

} // namespace kv
