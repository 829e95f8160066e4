#include "support/ambreltest.h"

#include "support/logcapture.h"

#include "testing/platformstate.h"
#include "testing/plugintesting.h"
#include "testing/widgettesting.h"

namespace testsupport {

void AmbrelTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    platform::testing::setHomeFolder(m_home.path());
    clearCapturedLog();
    platform::testing::resetWidgetControls();
    platform::testing::resetPluginControls();
}

void AmbrelTest::TearDown()
{
    platform::testing::setHomeFolder(QString());
    platform::testing::resetWidgetControls();
    platform::testing::resetPluginControls();
}

} // namespace testsupport
