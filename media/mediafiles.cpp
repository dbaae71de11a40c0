#include "media/mediafiles.h"

#include "browse/openfile.h"
#include "core/filetypes.h"

namespace kv {

bool IsMediaFile(const QString& path) {
    const int cls = browse::fileClass(browse::GetFileExt(path));
    return (cls >= EXT_MEDIA_FIRST && cls <= EXT_MEDIA_LAST) || (cls >= EXT_CD_FIRST && cls <= EXT_CD_LAST);
}

} // namespace kv
