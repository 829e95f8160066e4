#include "core/handlers/knorvanehandler.h"

KNorvaneHandler::KNorvaneHandler(QObject* parent)
    : QObject(parent)
{
}

KNorvaneHandler::~KNorvaneHandler() = default;
