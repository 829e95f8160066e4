#pragma once

#include "ambrel/ikprivilegehandler.h"

#include <QObject>

#include <functional>

// Answers the host's synchronous AI-usage check; holds no state.
class KPrivilegeHandler : public QObject, public Ambrel::IKPrivilegeHandler
{
    Q_OBJECT

public:
    // Asks the AI-usage notice and answers exactly once, on a later turn.
    using AIPrivilegeCheck = std::function<void(const QVariantMap& params, std::function<void(bool)> answer)>;

    explicit KPrivilegeHandler(QObject* parent = nullptr);
    ~KPrivilegeHandler() override;

    bool checkAIPrivilegeForbid(const QVariantMap& params) override;
};
