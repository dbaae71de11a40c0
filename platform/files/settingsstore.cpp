#include "platform/files/settingsstore.h"

#include <QSettings>

namespace kv::settingsstore {

namespace {
constexpr auto kSection = "Settings";
}

QString value(const QString& name) {
    QSettings s(QStringLiteral("Kolvanex"), QStringLiteral("Kolvanex"));
    s.beginGroup(QLatin1String(kSection));
    return s.value(name).toString();
}

void setValue(const QString& name, const QString& text) {
    QSettings s(QStringLiteral("Kolvanex"), QStringLiteral("Kolvanex"));
    s.beginGroup(QLatin1String(kSection));
    s.setValue(name, text);
    s.sync();
}

} // namespace kv::settingsstore
