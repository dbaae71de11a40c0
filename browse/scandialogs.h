// The scanner's two windows of our own: the device list of Select Source, and the scan dialog (device,
// source, mode, resolution) that Acquire shows before it reads pages. Both modal through the dialogs layer.
#pragma once

#include "platform/system/scanner.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;

namespace kv {

class TextButton;

class SelectSource1 : public QDialog {
    Q_OBJECT
  public:
    // `current` is preselected; the first device when it is not listed.
    SelectSource1(const QList<scanner::Device>& devices, const QString& current, QWidget* parent = nullptr);

    QListWidget* List1;
    TextButton* OKBtn;
    TextButton* CancelBtn;

    QString chosen() const;

  private:
    QList<scanner::Device> m_devices;
};

class ScanDlg1 : public QDialog {
    Q_OBJECT
  public:
    // The source gives each device's choices while the dialog is open; it is closed again afterwards.
    ScanDlg1(scanner::ScanSource& source, const QList<scanner::Device>& devices, const QString& current,
             QWidget* parent = nullptr);

    QComboBox* CMBDEVICE;
    QComboBox* CMBSOURCE;
    QComboBox* CMBMODE;
    QSpinBox* SPINRES;
    TextButton* ScanBtn;
    TextButton* CancelBtn;

    QString device() const;
    scanner::ScanOptions options() const;
    // Selects an entry of a box by its text (case ignored); false when the box lacks it.
    static bool selectText(QComboBox* box, const QString& text);

  private:
    void deviceChanged();

    scanner::ScanSource& m_source;
    QList<scanner::Device> m_devices;
};

// The small window shown while pages are read; its Cancel stops the scan.
class ScanProgress1 : public QDialog {
    Q_OBJECT
  public:
    explicit ScanProgress1(QWidget* parent = nullptr);
    QLabel* Label1;
    TextButton* CancelBtn;
    void setPages(int pages);
};

} // namespace kv
