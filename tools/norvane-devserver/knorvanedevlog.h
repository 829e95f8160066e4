#pragma once

#include <QLoggingCategory>

// Log lines of the development server ("norvane.devserver").
Q_DECLARE_LOGGING_CATEGORY(lcNorvaneDev)
