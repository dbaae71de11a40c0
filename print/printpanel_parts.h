// What the files of the print tab share: the event flag guard, the frame caption's path and a colour
// resolved to its RGB value.
#pragma once

#include "platform/widgets/colors.h"
#include "core/globals.h"

#include <QString>

namespace kv::printpanelparts {

// Raises a flag for the length of a scope, and lowers it again whatever happens.
class Raised {
  public:
    explicit Raised(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Raised() { m_flag = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

  private:
    bool& m_flag;
};

inline bool& suppressEvents() { return G().SUPPRESSEVENTS_FLG; }

inline QString framedPath(const QString& path) { return QStringLiteral("  ") + path + QStringLiteral("  "); }

// The path a frame caption holds between its two blanks on each side.
inline QString unframedPath(const QString& caption) {
    if (caption.startsWith(QLatin1String("  ")) && caption.endsWith(QLatin1String("  ")) && caption.size() >= 4)
        return caption.mid(2, caption.size() - 4);
    return caption.trimmed();
}

inline VbColor resolved(VbColor c) { return fromQColor(toQColor(c)); }

} // namespace kv::printpanelparts
