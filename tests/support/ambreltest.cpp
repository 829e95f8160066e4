#include "support/ambreltest.h"

#include "support/logcapture.h"

#include "testing/platformstate.h"

namespace testsupport {

void AmbrelTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    platform::testing::setHomeFolder(m_home.path());
    clearCapturedLog();
}

void AmbrelTest::TearDown()
{
    platform::testing::setHomeFolder(QString());
}

} // namespace testsupport
