// A pane that shows the model server's address goes while the user is still typing one: the
// field stores what was typed as it goes, the server status asks again and announces it, and
// the pane, whose destructor has run by then, must no longer follow the status (the sanitizer
// build tells a call that still reaches it).
#include "AIContract/LocalModelServerSettings.h"
#include "Intelligence/Model/IntelligenceSettings.h"
#include "Intelligence/Model/LocalModelServerStatus.h"
#include "Preferences/LocalAISetupPage.h"

#include "SettingsFixture.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <memory>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class ServerAddressOnTheWayOutTest : public SettingsFixture {
protected:
    // Keys as a user types them into the focused field.
    static void type(QWidget *field, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &press);
        }
    }

    // Neither address is one the status probe sends anything to, so it answers at once.
    ScopedShared<LocalModelServerStatus> m_status{std::make_shared<LocalModelServerStatus>()};
};

} // namespace

TEST_F(ServerAddressOnTheWayOutTest, APaneThatGoesWhileTheAddressIsTypedKeepsTheTypedAddress)
{
    const struct {
        const char *name;
        std::function<QWidget *()> make;
    } panes[] = {
        {"the setup's model page", [] { return new LocalAISetupPage([] {}, [] {}); }},
        {"the Intelligence pane",
         [this] { return new IntelligenceSettings(*m_downloader, *m_discovery); }},
    };
    for (const auto &pane : panes) {
        SCOPED_TRACE(pane.name);
        localModelServerKeys::endpoint.set(QStringLiteral("ftp://before"));
        std::unique_ptr<QWidget> shown(pane.make());
        shown->resize(680, 700);
        shown->show();
        QApplication::setActiveWindow(shown.get());
        auto *address = shown->findChild<QLineEdit *>(QStringLiteral("serverAddress"));
        ASSERT_TRUE(address);
        address->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitFor([&] { return address->hasFocus(); }));
        ASSERT_FALSE(m_status->isChecking());
        address->selectAll();
        type(address, QStringLiteral("ftp://typed"));
        EXPECT_EQ(localModelServerKeys::endpoint.value(), QStringLiteral("ftp://before"));

        shown.reset();
        EXPECT_EQ(localModelServerKeys::endpoint.value(), QStringLiteral("ftp://typed"));
        EXPECT_EQ(m_status->settings().endpoint, QStringLiteral("ftp://typed"));
    }
}
