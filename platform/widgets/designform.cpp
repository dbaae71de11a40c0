/*
 * Sets each tool button's icon from the file named in its "picture" property, looked up in one
 * folder.
 */
#include "platform/widgets/designform.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>

namespace kv::design {

void loadButtonPictures(QWidget* root, const QString& folder) {
    if (!root || folder.isEmpty()) return;
    for (QToolButton* b : root->findChildren<QToolButton*>()) {
        const QString name = b->property("picture").toString();
        if (name.isEmpty()) continue;
        QPixmap pm;
        const QString path = QDir(folder).filePath(name);
        // A missing or unloadable file leaves the button as it was. The icon is capped at the
        // button's size less 6 pixels each way.
        if (QFileInfo(path).isFile() && pm.load(path)) {
            b->setIcon(QIcon(pm));
            b->setIconSize(pm.size().boundedTo(b->size() - QSize(6, 6)));
        }
    }
}

} // namespace kv::design
