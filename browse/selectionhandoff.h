// The hand-off of a selection: every entry, in list order, to the destination that the one-letter mode
// names. The destinations are the main window's calls; tests put doubles in their place.
//
//   "O" a picture window for every picture, at most 22      "M" the open media play list, media files only
//   "S" the slide show                                       "P" the print page, at most eight pictures
//   "D" the batch list                                       "Z" the zip list      "E" the attachments
#pragma once

#include <QString>
#include <QStringList>

namespace kv {

class Kolvanex1;

// Where a hand-off puts the entries. Any of them may throw; the hand-off then ends at once.
class SelectionTargets {
  public:
    virtual ~SelectionTargets() = default;
    virtual void NewWindowFile() = 0; // opens CURFILE_PATH in a new window
    virtual void AppendPlayListEntry(const QString& path) = 0;
    virtual void AddFile(const QString& path) = 0;
    virtual void InitPrintArrays() = 0; // empties the print page (a changed one is asked about first)
    virtual void AppendPrintPicture(const QString& path) = 0;
    virtual void InitPrint() = 0;
    virtual void SetPrintCaption(const QString& caption) = 0;
    virtual void AddtoDistList(const QString& path) = 0;
    virtual void AppendZipEntry(const QString& path) = 0;
    virtual void AppendAttachment(const QString& path) = 0;
};

// The main window's destinations.
class MainWindowTargets : public SelectionTargets {
  public:
    explicit MainWindowTargets(Kolvanex1& main) : m_main(main) {}
    void NewWindowFile() override;
    void AppendPlayListEntry(const QString& path) override;
    void AddFile(const QString& path) override;
    void InitPrintArrays() override;
    void AppendPrintPicture(const QString& path) override;
    void InitPrint() override;
    void SetPrintCaption(const QString& caption) override;
    void AddtoDistList(const QString& path) override;
    void AppendZipEntry(const QString& path) override;
    void AppendAttachment(const QString& path) override;

  protected:
    Kolvanex1& m_main;
};

// Most picture windows one "O" hand-off opens.
inline constexpr int MAX_SELECT_WINDOWS = 22;
// Most pictures of the print page.
inline constexpr int MAX_SELECT_PRINT = 8;

// Hands the entries over by mode; an unknown mode hands nothing over. Throws whatever a destination throws.
void SelectionHandoff(const QString& mode, const QStringList& entries, SelectionTargets& targets);

} // namespace kv
