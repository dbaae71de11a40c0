// The picture control's underlay: another bitmap laid under the picture, inside the region when one is marked.
#include "platform/imaging/imageregion.h"
#include "platform/view/imageview.h"
#include "platform/imaging/imaging_ops.h"

namespace kv {

void ImageView::Underlay(qint64 handle, int mode) {
    if (!m_bitmap->hasBitmap()) throwImagingError(IMG_ERR_INVALID_BITMAP);
    // A copy of the other control's picture (the handle may name this control's own).
    ImagingBitmap under;
    under.setBitmap(handle);
    if (!under.hasBitmap()) throwImagingError(IMG_ERR_INVALID_BITMAP);
    const int m = mode == ops::UNDERLAY_STRETCH ? ops::UNDERLAY_STRETCH : ops::UNDERLAY_TILE;
    m_bitmap->setPage(ops::underlayPage(m_bitmap->currentPage(), under.currentPage(), m, &m_region));
}

} // namespace kv
