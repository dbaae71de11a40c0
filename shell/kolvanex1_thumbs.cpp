// The explorer's thumbnail view: switching it on and off, generating the thumbnails of the list's folder
// for the filter's picture types, the grid's items and their choice, and the tools that follow the run.
#include "shell/kolvanex1.h"

#include "browse/explorerpanel.h"
#include "browse/explorerrules.h"
#include "browse/thumbnailgrid.h"
#include "browse/thumbnails.h"
#include "platform/system/errors.h"
#include "platform/imaging/imaging.h"
#include "platform/widgets/secondclick.h"
#include "platform/widgets/toolbars.h"
#include "core/filetypes.h"
#include "core/globals.h"
#include "core/guard.h"
#include "core/msgbox.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSplitter>

namespace kv {

namespace {

const QString STOP_TOOL = QStringLiteral("ID_Stop");
const QString THUMB_TOOL = QStringLiteral("ID_ThumbNails");
const QString STOP_PICTURE = QStringLiteral("Stop.bmp");
const QString TOGGLE_PICTURE = QStringLiteral("ThumbToggle.Bmp");
const QString RUN_CAPTION = QStringLiteral("ThumbNails");
const QString DONE_CAPTION = QStringLiteral("Explore Files");
const QString NO_THUMBNAILS = QStringLiteral("      No Thumbnails to Display");
const QString RETRY_TEXT =
    QStringLiteral("Error in generating ThumbNails - Please Exit the Program and Retry");

// The tools at positions 26 and 27 of the tool collection (help and quick preview).
constexpr int HELP_TOOL_POSITION = 26;
constexpr int QPICT_TOOL_POSITION = 27;

// The screen's hourglass, pushed once and taken back once however often either is asked for.
bool g_screenBusy = false;

void setScreenPointer(bool busy) {
    if (busy == g_screenBusy) return;
    g_screenBusy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace

void Kolvanex1::LinkThumbnails(ExplorerPanel& panel) {
    connect(panel.ImagList1, &ThumbnailGrid::itemChosen, this, [this](int index) { ImagList1_Click(index); });
}

ThumbnailWalker& Kolvanex1::thumbnailWalker() {
    if (!Thumb1) {
        Thumb1 = new ThumbnailWalker(this);
        connect(Thumb1, &ThumbnailWalker::Thumbnail, this,
                [this](const QImage& bitmap, const QString& path, int status) {
                    Thumb1_Thumbnail(bitmap, path, status);
                });
        // A stop, an abort or a closed view ends the walk also while it waits for a picture.
        Thumb1->setStopCheck([] {
            const Globals& g = G();
            return g.ABORT_FLG || g.THUMBSTOP_FLG || !g.THUMBMODE_FLG;
        });
    }
    return *Thumb1;
}

// ------------------------------------------------------------------------------------------ the toggle

void Kolvanex1::ToggleThumbnails() {
    Globals& g = G();
    ThumbnailGrid* grid = explorer->ImagList1;
    if (g.THUMBMODE_FLG) {
        // A running walk sees the request at its next picture.
        g.THUMBSTOP_FLG = true;
        g.ABORT_FLG = false;
        guarded([&] { grid->unsetCursor(); });
        setScreenPointer(false);
        if (g.THUMBDONE_FLG) CloseThumbnailView();
        return;
    }
    // A walk still ending under a view that was closed is not started again.
    if (g.THUMBRUN_FLG) return;
    guarded([&] { HideFileTypeButtons(); });
    g.THUMBMODE_FLG = true;
    // A new start is no stop request, whatever ended the last run.
    g.THUMBSTOP_FLG = false;
    std::copy(THUMB_BITS_TABLE.begin(), THUMB_BITS_TABLE.end(), THUMBBITS_TABLE.begin());
    const QString folder = explorer->currentFolder();
    if (folder == g.LASTTHUMB_FOLDER && grid->Count() > 0) {
        // The grid still holds this folder's thumbnails.
        guarded([&] { ShowThumbnailView(); });
        guarded([&] {
            ToolBarComp1->setPicture(STOP_TOOL, TOGGLE_PICTURE);
            ToolBarComp1->setCaption(STOP_TOOL, DONE_CAPTION);
        });
        g.THUMBDONE_FLG = true;
        g.LASTTHUMB_FOLDER = folder;
    } else if (!GenerateThumbnails()) {
        return;
    }
    guarded([&] { grid->unsetCursor(); });
    setScreenPointer(false);
    if (grid->Count() >= 1) return;
    guarded([&] { grid->hide(); });
    guarded([&] { reapplyFilterRow(); });
    guarded([&] { explorer->CMBFILEFLTR->show(); });
}

void Kolvanex1::reapplyFilterRow() {
    // Through position 0 and back, as a user re-choosing the row would; the filter is applied without
    // building thumbnails again from inside the view's own switching.
    QComboBox* box = explorer->CMBFILEFLTR;
    const int row = box->currentIndex();
    {
        const QSignalBlocker block(box);
        box->setCurrentIndex(0);
        box->setCurrentIndex(row);
    }
    if (row >= 0 && row < FILTER_PATTERNS.size()) explorer->setFileMask(FILTER_PATTERNS[row].trimmed());
}

// ------------------------------------------------------------------------------------------ generating

bool Kolvanex1::GenerateThumbnails() {
    Globals& g = G();
    // One run at a time: a filter, folder or search change during a run does not clear the grid under it.
    if (g.THUMBRUN_FLG) return false;
    if (g.THUMBSTOP_FLG && g.ABORT_FLG) return false;
    ThumbnailGrid* grid = explorer->ImagList1;
    auto finish = [&] {
        guarded([&] {
            ToolBarComp1->setEnabled(ToolBarComp1->idAt(HELP_TOOL_POSITION), true);
            ToolBarComp1->setEnabled(ToolBarComp1->idAt(QPICT_TOOL_POSITION), true);
        });
        guarded([&] { grid->Finish(true); });
        guarded([&] { grid->unsetCursor(); });
        setScreenPointer(false);
    };
    try {
        g.ABORT_FLG = false;
        g.THUMBSTOP_FLG = false;
        bool result = true;
        ToolBarComp1->setEnabled(ToolBarComp1->idAt(HELP_TOOL_POSITION), false);
        ToolBarComp1->setEnabled(ToolBarComp1->idAt(QPICT_TOOL_POSITION), false);
        ToolBarComp1->setVisible(QStringLiteral("ID_Status"), false);
        grid->Clear();
        // The grid no longer shows the last folder's thumbnails.
        g.LASTTHUMB_FOLDER.clear();
        grid->setCursor(Qt::WaitCursor);
        setScreenPointer(true);
        THUMB_COUNT = 0;
        const int row = explorer->CMBFILEFLTR->currentIndex();
        if (row >= 0 && row < FILTER_PATTERNS.size()) {
            const QList<int> extensions = browse::thumbnailExtensions(FILTER_PATTERNS[row].trimmed());
            if (extensions.isEmpty()) {
                CloseThumbnailView();
            } else {
                GenerateThumbnailRange(extensions);
                if (grid->Count() > 0) {
                    guarded([&] {
                        ToolBarComp1->setPicture(STOP_TOOL, TOGGLE_PICTURE);
                        ToolBarComp1->setCaption(STOP_TOOL, DONE_CAPTION);
                    });
                    g.THUMBDONE_FLG = true;
                    g.LASTTHUMB_FOLDER = explorer->currentFolder();
                } else {
                    // The exit's stop leaves quietly; the window's close has put the explorer back.
                    if (g.ABORT_FLG) return result;
                    // An unreadable folder is no empty one.
                    const QString folder = explorer->currentFolder();
                    MsgBox(!folder.isEmpty() && !browse::folderReadable(folder) ? browse::accessDeniedText(folder)
                                                                                : NO_THUMBNAILS);
                    CloseThumbnailView();
                    result = false;
                }
            }
        }
        finish();
        return result;
    } catch (...) {
        finish();
        return false;
    }
}

void Kolvanex1::GenerateThumbnailRange(const QList<int>& extensions) {
    Globals& g = G();
    try {
        ThumbnailGrid* grid = explorer->ImagList1;
        grid->setCellSize(static_cast<float>(g.THUMB_WIDTH), static_cast<float>(g.THUMB_HEIGHT));
        ThumbnailWalker& thumb = thumbnailWalker();
        thumb.ThumbHeight = browse::thumbnailEdge(g.THUMB_HEIGHT);
        thumb.ThumbWidth = browse::thumbnailEdge(g.THUMB_WIDTH);
        const int bitsIndex = std::clamp(g.THUMBBITS_INDEX, 0, static_cast<int>(THUMBBITS_TABLE.size()) - 1);
        thumb.BitsPerPixel = THUMBBITS_TABLE[static_cast<size_t>(bitsIndex)];
        QStringList masks;
        for (int i : extensions)
            masks << g.FILE_EXT_TABLE.value(i, fileExtensionTable().value(i));
        thumb.FileMask = masks;
        g.THUMBRUN_FLG = true;
        // One walk over the folder, extension by extension in table order; a stop ends it.
        const QString folder = explorer->currentFolder().trimmed();
        if (!folder.isEmpty()) thumb.Walk(folder);
        g.THUMBRUN_FLG = false;
    } catch (const KvError& e) {
        g.THUMBRUN_FLG = false;
        if (e.number() == 20100) {
            if (!g.THUMBSTOP_FLG) g.ABORT_FLG = true;
        } else if (e.number() != IMG_ERR_FILE_NOT_FOUND) {
            MsgBox(e.dashText());
        }
    } catch (const std::exception& e) {
        g.THUMBRUN_FLG = false;
        MsgBox(QStringLiteral("Error - 0 - ") + QString::fromLocal8Bit(e.what()));
    }
}

void Kolvanex1::Thumb1_Thumbnail(const QImage& bitmap, const QString& path, int status) {
    Globals& g = G();
    try {
        if (g.THUMBMODE_FLG && status == 0) AddThumbnail(path, bitmap);
    } catch (const KvError& e) {
        if (e.number() != 20100) return;
    } catch (...) {
        return;
    }
    try {
        if (g.THUMBMODE_FLG) {
            QCoreApplication::processEvents();
            if (status == 0) ++THUMB_COUNT;
        }
        ThumbnailWalker& thumb = thumbnailWalker();
        if (!g.ABORT_FLG && g.THUMBMODE_FLG) {
            thumb.ContinueWalk = true;
            if (g.THUMBSTOP_FLG) thumb.ContinueWalk = false;
        } else {
            thumb.ContinueWalk = false;
        }
    } catch (...) {
        // The walk reads its own flag.
    }
}

void Kolvanex1::AddThumbnail(const QString& path, const QImage& bitmap) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    ThumbnailGrid* grid = explorer->ImagList1;
    grid->Insert(bitmap, name, THUMB_COUNT, path);
    if (grid->Count() == 1) ShowThumbnailView();
}

// ------------------------------------------------------------------------------------------ the view

void Kolvanex1::ShowThumbnailView() {
    Globals& g = G();
    guarded([&] { ToolBarComp1->setVisible(STOP_TOOL, true); });
    guarded([&] { ToolBarComp1->setVisible(THUMB_TOOL, false); });
    guarded([&] {
        ToolBarComp1->setPicture(STOP_TOOL, STOP_PICTURE);
        ToolBarComp1->setCaption(STOP_TOOL, RUN_CAPTION);
    });
    g.THUMBDONE_FLG = false;
    guarded([&] { ToolBarComp1->setEnabled(STOP_TOOL, true); });
    guarded([&] { ToolBarComp1->setEnabled(THUMB_TOOL, false); });
    guarded([&] { explorer->ImagList1->applyScheme(g, g.BOLDFONT_FLG); });
    guarded([&] { explorer->ImagList1->show(); });
    guarded([&] { explorer->Splitter1->hide(); });
    guarded([&] { explorer->CMBFILEFLTR->hide(); });
}

void Kolvanex1::CloseThumbnailView() {
    Globals& g = G();
    guarded([&] { ToolBarComp1->setVisible(STOP_TOOL, false); });
    guarded([&] { ToolBarComp1->setVisible(THUMB_TOOL, true); });
    guarded([&] { ToolBarComp1->setEnabled(STOP_TOOL, false); });
    guarded([&] { ToolBarComp1->setEnabled(THUMB_TOOL, true); });
    g.THUMBMODE_FLG = false;
    guarded([&] { explorer->ImagList1->hide(); });
    guarded([&] {
        explorer->Splitter1->show();
        explorer->PTxShList1->show();
    });
    guarded([&] { explorer->PTxShTree1->setFocus(); });
    guarded([&] { reapplyFilterRow(); });
    guarded([&] { explorer->CMBFILEFLTR->show(); });
    guarded([&] {
        ToolBarComp1->setEnabled(ToolBarComp1->idAt(HELP_TOOL_POSITION), true);
        ToolBarComp1->setEnabled(ToolBarComp1->idAt(QPICT_TOOL_POSITION), true);
    });
    guarded([&] {
        ToolBarComp1->setPicture(STOP_TOOL, STOP_PICTURE);
        ToolBarComp1->setCaption(STOP_TOOL, RUN_CAPTION);
    });
    guarded([&] { ShowFileTypeButtons(); });
    g.THUMBDONE_FLG = false;
    setScreenPointer(false);
}

void Kolvanex1::ImagList1_Click(int index) {
    Globals& g = G();
    // The window this click brings forward must not take the click's second half as a click in it.
    dropSecondClickOf(explorer->ImagList1->lastPress());
    QString stored;
    guarded([&] {
        stored = explorer->ImagList1->ItemStored(index);
        g.CURFILE_PATH = stored.trimmed();
        g.LOAD_PAGE = 1;
    });
    guarded([&] { DisplayImage(stored); });
    guarded([&] { AddtoCMBFILE(stored); });
    guarded([&] {
        if (!g.CURFILE_PATH.isEmpty() && g.FRAMEOPEN_FLG) FocusFrameWindow();
    });
}

} // namespace kv
