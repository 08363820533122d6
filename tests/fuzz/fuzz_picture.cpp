// The picture loader: the size question, a load into a cell-sized box as the import and the
// previews do, and for small pictures a load at full size.

#include "fuzzsupport.h"

#include "kitbitmap.h"

#include <QSize>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::prepare();
    // No extension: the loader must tell the format by the content.
    const QString path = fuzzsupport::writeInput(QStringLiteral("PICTURE"), data, size);
    CKitFileInfo info;
    const int known = KitFileInfo(path, &info);
    CKitBitmap bitmap;
    bitmap.Load(path, 24, KitOrderRgb, nullptr, QSize(1024, 768));
    if (known == KitSuccess && qint64(info.width) * info.height <= 1024 * 1024) {
        bitmap.Load(path, 0, KitOrderBgr);
        bitmap.Load(path, 32, KitOrderRgb);
    }
    return 0;
}
