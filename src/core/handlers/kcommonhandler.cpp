#include "core/handlers/kcommonhandler.h"

KCommonHandler::KCommonHandler(QObject* parent)
    : QObject(parent)
{
}

KCommonHandler::~KCommonHandler() = default;
