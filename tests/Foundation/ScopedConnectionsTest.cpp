#include "Foundation/ScopedConnections.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace vintrel;

namespace {

// A child that changes the followed object as it goes, as a field that stores its edit when its
// window closes does.
class ChangesAsItGoes : public QObject {
public:
    ChangesAsItGoes(QObject &followed, QObject *parent) : QObject(parent), m_followed(followed) {}
    ~ChangesAsItGoes() override { m_followed.setObjectName(QStringLiteral("changed on the way")); }

private:
    QObject &m_followed;
};

// A pane that follows an object that outlives it, and logs what reaches it.
class FollowingPane : public QWidget {
public:
    FollowingPane(QObject &followed, QStringList &log) : m_log(log)
    {
        m_followed += connect(&followed, &QObject::objectNameChanged, this,
                              [this] { m_log.append(QStringLiteral("followed")); });
        new ChangesAsItGoes(followed, this);
    }
    ~FollowingPane() override { m_log.append(QStringLiteral("destructor")); }

private:
    QStringList &m_log;
    ScopedConnections m_followed;
};

} // namespace

TEST(ScopedConnections, APaneHearsNothingOnceItsOwnDestructorHasRun)
{
    QObject followed;
    QStringList log;
    auto pane = std::make_unique<FollowingPane>(followed, log);
    followed.setObjectName(QStringLiteral("changed while the pane lives"));
    EXPECT_EQ(log, QStringList{QStringLiteral("followed")});

    log.clear();
    pane.reset();
    EXPECT_EQ(log, QStringList{QStringLiteral("destructor")});
    EXPECT_EQ(followed.objectName(), QStringLiteral("changed on the way"));
}
