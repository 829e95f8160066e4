#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Base fixture: each test gets its own home folder, the platform's test controls at their
// defaults (every knob, see tuning/knob.h) and an empty log capture. At its end the module ends as at the
// application's end, and what the test left under the application object goes, so the next test in the same
// process starts as a fresh one would.
class AmbrelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString homePath() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    QList<QPointer<QObject>> m_applicationChildren;
};

} // namespace testsupport
