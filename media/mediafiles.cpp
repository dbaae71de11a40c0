/*
 * Sorts paths by extension for the media tab and slide shows: IsMediaFile accepts the file classes
 * in the media and CD ranges, while slideShowEntry maps the picture range to Picture and the media
 * range to Music, so CD extensions are never show entries.
 */
#include "media/mediafiles.h"

#include "browse/openfile.h"
#include "core/filetypes.h"

namespace kv {

bool IsMediaFile(const QString& path) {
    const int cls = browse::fileClass(browse::GetFileExt(path));
    return (cls >= EXT_MEDIA_FIRST && cls <= EXT_MEDIA_LAST) || (cls >= EXT_CD_FIRST && cls <= EXT_CD_LAST);
}

ShowEntry slideShowEntry(const QString& path) {
    const QString ext = browse::GetFileExt(path);
    if (ext.isEmpty()) return ShowEntry::None;
    const int i = fileExtIndex(ext);
    if (i >= EXT_PICTURE_FIRST && i <= EXT_PICTURE_LAST) return ShowEntry::Picture;
    if (i >= EXT_MEDIA_FIRST && i <= EXT_MEDIA_LAST) return ShowEntry::Music;
    return ShowEntry::None;
}

} // namespace kv
