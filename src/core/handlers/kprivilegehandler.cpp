#include "core/handlers/kprivilegehandler.h"

KPrivilegeHandler::KPrivilegeHandler(QObject* parent)
    : QObject(parent)
{}

KPrivilegeHandler::~KPrivilegeHandler() = default;
