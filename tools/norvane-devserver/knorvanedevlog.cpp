/*
 * Defines the log category, with info messages on and debug messages off by default.
 */
#include "knorvanedevlog.h"

Q_LOGGING_CATEGORY(lcNorvaneDev, "norvane.devserver", QtInfoMsg)
