#include "support/ambreltest.h"

#include "support/eventloop.h"

#include "testing/platformstate.h"
#include "tuning/knob.h"

#include <QByteArray>
#include <QCoreApplication>

namespace testsupport {

void AmbrelTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());

    // Every knob of the platform and the module back to its default, what the process made once
    // forgotten and the captures emptied.
    platform::tuning::resetAll();
    platform::testing::setHomeFolder(m_home.path());
    m_applicationChildren.clear();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        for (QObject* child : app->children())
            m_applicationChildren << child;
    }
}

void AmbrelTest::TearDown()
{
    // The module's singletons end on the application's aboutToQuit.
    runQuitCycle();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QList<QPointer<QObject>> added;
        for (QObject* child : app->children()) {
            // Qt's own helpers (a gesture manager, ...) belong to the application for its life.
            const bool qtsOwn = QByteArray(child->metaObject()->className()).startsWith('Q');
            if (!qtsOwn && !m_applicationChildren.contains(child))
                added << child;
        }
        for (const QPointer<QObject>& child : added)
            delete child.data(); // null when a sibling took it along
    }
    platform::tuning::resetAll();
}

} // namespace testsupport
