// The main window's side of the batch tab's HTML pages: the run, and what the tab asks of the window
// (the zip writer, the thumbnails' worker pool).
#include "shell/kolvanex1.h"

#include "batch/distributepanel.h"
#include "browse/thumbnails.h"
#include "mail/emailpanel.h"

namespace kv {

void Kolvanex1::BatchCreateHTML() {
    distribute->BatchCreateHTML();
}

void Kolvanex1::connectHtmlPages() {
    distribute->setZipFilePath = [this](const QString& path) { email->ZipFilePath = path; };
    distribute->createZipFile = [this](const QStringList& names) { CreateZipFile(names); };
    distribute->thumbnailPool = [this] { return &thumbnailWalker(); };
}

} // namespace kv
