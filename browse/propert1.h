// "Image Properties": nine values of a picture (depth, colours, format, size, bytes, resolution), the size
// of any other file the program knows, read while the dialog loads. Shown modally; Enter closes it.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

namespace kv {

class GradientPanel;
class ImagingBitmap;
class StyledLabel;
class TextButton;

class ProPert1 : public QDialog {
    Q_OBJECT
  public:
    explicit ProPert1(QWidget* parent = nullptr);

    static constexpr int HELP_TOPIC = 121;
    inline static const QString UNKNOWN_TYPE_TEXT =
        QStringLiteral("Cannot determine File Properties for this type of File");

    GradientPanel* Frame1;
    std::array<StyledLabel*, 10> Label1{};
    std::array<StyledLabel*, 9> Label2{};
    TextButton* OKBtn;
    TextButton* CancelBtn;
    TextButton* HelpBtn;

    // The path described.
    QString filePath() const { return m_path; }

    void Form_Load();
    void Form_Activate();
    void HelpBtn_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showValues(const ImagingBitmap& bitmap);

    QString m_path;
};

} // namespace kv
