#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Base fixture: each test gets its own home folder and an empty log capture.
class AmbrelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString homePath() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
};

} // namespace testsupport
