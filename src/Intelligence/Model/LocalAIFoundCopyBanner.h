#pragma once

#include "Design/Surfaces/PeltoGlassSurface.h"

#include <functional>

namespace vintrel {

class DesignText;
class PeltoButton;

// The card saying that a complete copy of the on-device model already lies elsewhere on this
// computer, where, and offering to copy it into the program's models folder instead of
// downloading it. It only shows and forwards the click; the caller keeps `source` and `busy`
// current and runs the copy in `onCopy`.
class LocalAIFoundCopyBanner : public PeltoGlassSurface {
public:
    LocalAIFoundCopyBanner(const QString &source, bool busy, std::function<void()> onCopy,
                           QWidget *parent = nullptr);

    const QString &source() const { return m_source; }
    void setSource(const QString &source);
    // While a download or copy runs the button is dimmed and does nothing.
    void setBusy(bool busy);

    PeltoButton *copyButton() const { return m_copy; }
    // The location as shown: the home folder as "~".
    QString shownLocation() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateLocation();

    QString m_source;
    std::function<void()> m_onCopy;
    class LocationText *m_location;
    PeltoButton *m_copy;
};

} // namespace vintrel
