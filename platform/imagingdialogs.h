// The imaging dialog control's file dialogs: open (with the page to load) and save (with format, bits per
// pixel, quality factor and multi-page). They run through the dialogs layer, so tests answer them; a
// cancel raises 20150.
#pragma once

#include "platform/colors.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QSpinBox;

namespace kv {

// "name|patterns|name|patterns" (patterns joined by ";") as file-dialog name filters.
QStringList imagingNameFilters(const QString& filter);

class ImagingOpenDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ImagingOpenDialog(QWidget* parent = nullptr);

    void setFilter(const QString& filter, int index);
    int filterIndex() const;
    void setDirectory(const QString& dir);
    void setFileName(const QString& path);
    QString fileName() const { return m_fileName; }
    void setPage(int page);
    int page() const;
    // What the file under the cursor holds ("" when it is no picture).
    QString infoText() const;

    QFileDialog* browser() const { return m_browser; }

  private:
    void showInfo(const QString& path);

    QFileDialog* m_browser;
    QSpinBox* m_page;
    QLabel* m_info;
    QStringList m_filters;
    QString m_fileName;
};

class ImagingSaveDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ImagingSaveDialog(QWidget* parent = nullptr);

    void setFilter(const QString& filter, int index);
    int filterIndex() const;
    void setDirectory(const QString& dir);
    void setFileName(const QString& path);
    QString fileName() const { return m_fileName; }

    // Format number; one that cannot be written here selects the first format.
    void setFormat(int format);
    int format() const;
    // Bits per pixel among those the format holds.
    void setBits(int bits);
    int bits() const;
    QList<int> offeredBits() const;
    void setQFactor(int qfactor);
    int qfactor() const;
    void setMultiPage(bool on);
    bool multiPage() const;

    // The chosen name with the format's extension added when it has none.
    QString completedName(const QString& name) const;

    QFileDialog* browser() const { return m_browser; }

  private:
    void formatChanged();
    void filterChanged(const QString& nameFilter);
    void chosen();

    QFileDialog* m_browser;
    QComboBox* m_format;
    QComboBox* m_bits;
    QSpinBox* m_qfactor;
    QCheckBox* m_multi;
    QStringList m_filters;
    QString m_fileName;
};

// The imaging dialog control: set the options, show a dialog, read the chosen values back.
class ImagingDialogs {
  public:
    QString Filter;
    int FilterIndex = 1;
    QString DialogTitle;
    QString InitialDir;
    QString FileName;
    int PageNumber = 1;
    int SaveFormat = 10;
    int SaveBits = 24;
    int SaveQFactor = 9;
    bool SaveMulti = false;
    // The colour scheme.
    bool FontBold = false;
    VbColor BackColor = systemColor(15);
    VbColor TextColor = systemColor(18);

    // Each raises 20150 when the user cancels.
    void ShowOpenDlg(QWidget* owner = nullptr);
    void ShowSaveDlg(QWidget* owner = nullptr);

  private:
    void applyScheme(QDialog& dialog) const;
};

} // namespace kv
