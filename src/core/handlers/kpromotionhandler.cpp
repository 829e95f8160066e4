#include "core/handlers/kpromotionhandler.h"

KPromotionHandler::KPromotionHandler(QObject* parent)
    : QObject(parent)
{}

KPromotionHandler::~KPromotionHandler() = default;
