// The scanner's two windows of our own: the device list of Select Source, and the scan dialog (device,
// source, mode, resolution) that Acquire shows before it reads pages. Both modal through the dialogs layer.
#pragma once

#include "platform/system/scanner.h"

#include <QDialog>
#include <QStringList>

#include <functional>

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

// What a device offers for the scan dialog's boxes.
struct DeviceChoices {
    QStringList sources;
    QStringList modes;
};

class ScanDlg1 : public QDialog {
    Q_OBJECT
  public:
    // `choices` are those of the device shown first (`current`, else the first); the source gives another
    // device's choices when the user picks it, and is closed again afterwards.
    ScanDlg1(scanner::ScanSource& source, const QList<scanner::Device>& devices, const QString& current,
             const DeviceChoices& choices, QWidget* parent = nullptr);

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
    // The device the dialog shows first for `current`.
    static QString firstDevice(const QList<scanner::Device>& devices, const QString& current);
    // Opens `device`, reads its choices and closes it again (any thread; the source's cancel ends it).
    static int readChoices(scanner::ScanSource& source, const QString& device, DeviceChoices& out);

  private:
    void deviceChanged();
    void showChoices(const DeviceChoices& choices);

    scanner::ScanSource& m_source;
    QList<scanner::Device> m_devices;
};

// The small window shown while the scanner works (pages are read, or it is asked for its devices or a
// device's choices); its Cancel, Escape and close button end the box unanswered (rejected).
class ScanProgress1 : public QDialog {
    Q_OBJECT
  public:
    explicit ScanProgress1(QWidget* parent = nullptr);
    ~ScanProgress1() override;
    QLabel* Label1;
    TextButton* CancelBtn;
    void setPages(int pages);
    // The box that is up, if any.
    static ScanProgress1* current();
};

// Runs `call` (the device list, opening a device) off the window's thread while a Scanning box over
// `parent` waits: the window keeps answering (a modal dialog as parent is blocked until the wait ends), and
// the box's Cancel, Escape and close button cancel `source`, which ends the call at once. Returns the call's
// result, SCAN_CANCELLED when the box was ended first.
int waitForScanner(scanner::ScanSource& source, QWidget* parent, const std::function<int()>& call);

// What a call ended by the answer bound (SCAN_NO_ANSWER) tells the user: the device that did not answer
// (`device`, by its label when `devices` lists it), or for the device list the network scanners' hosts.
QString noAnswerText(const QString& device, const QList<scanner::Device>& devices);
// Shows it (the title of the scanner's error messages).
void reportNoAnswer(const QString& device, const QList<scanner::Device>& devices);
// What any other failure of a scan tells the user: the scanner (by its label when `devices` lists it) and the
// cause (scanner::resultText); with no device, that no scanner was found. "" for SCAN_OK and a cancel.
QString scanFailureText(const QString& device, const QList<scanner::Device>& devices, int result);
// Shows it, as reportNoAnswer does; a no-answer is said by reportNoAnswer's words.
void reportScanFailure(const QString& device, const QList<scanner::Device>& devices, int result);

} // namespace kv
